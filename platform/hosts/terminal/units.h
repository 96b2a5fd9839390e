// The picture of the graphics protocols as a grid of units: each pixel of
// the PC when the terminal shows them at whole factors, else each dot. A
// unit is a block of the screen's pixels, and the grid remembers which
// colour the terminal was last sent for each, so that an image need hold only
// the units that changed, the others left transparent.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "platform/hosts/terminal/layout.h"
#include "platform/hosts/terminal/painter_modes.h"

namespace platform::term {

// Units [x0, x1) x [y0, y1); empty when x0 == x1.
struct unit_box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

class unit_grid {
public:
  explicit unit_grid(const layout& where);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // The screen's pixels of a unit.
  int unit_width() const { return unit_w_; }
  int unit_height() const { return unit_h_; }

  // Takes the units of the rows whose PC rows changed from `codes`; gives
  // the box of the units that differ from what the terminal was sent.
  unit_box update(const pc_codes& codes, const std::bitset<screen_height>& changed);

  // For an image of what changed: 0 for a unit that the terminal shows
  // already (transparent), else 1 + its colour code.
  std::uint8_t change(int x, int y) const {
    std::size_t at = static_cast<std::size_t>(y * cols_ + x);
    return now_[at] == sent_[at] ? 0 : static_cast<std::uint8_t>(now_[at] + 1);
  }
  bool row_changed(int y) const { return differs_[static_cast<std::size_t>(y)]; }
  // A unit's colour code as it now is.
  std::uint8_t code(int x, int y) const { return now_[static_cast<std::size_t>(y * cols_ + x)]; }

  // The terminal has been sent the box's units.
  void sent(const unit_box& box);
  // It shows none of them any more.
  void forget();

  // Of `changed`, the PC's rows that units from row `y` on are made of.
  std::bitset<screen_height> pc_rows_from(int y, const std::bitset<screen_height>& changed) const;

private:
  layout at_;
  bool whole_; // units are the PC's pixels
  int cols_, rows_, unit_w_, unit_h_;
  std::vector<std::uint8_t> now_, sent_; // sent_: 0xFF for not known
  std::vector<bool> differs_;            // by row of units
};

} // namespace platform::term
