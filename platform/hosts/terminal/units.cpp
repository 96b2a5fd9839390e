#include "platform/hosts/terminal/units.h"

#include <algorithm>
#include <cstring>

#include "platform/hosts/terminal/dots.h"

namespace platform::term {

unit_grid::unit_grid(const layout& where) : at_(where) {
  whole_ = at_.scale_x > 0 && at_.scale_y > 0;
  cols_ = whole_ ? screen_width : at_.picture.w;
  rows_ = whole_ ? screen_height : at_.picture.h;
  unit_w_ = whole_ ? at_.scale_x : 1;
  unit_h_ = whole_ ? at_.scale_y : 1;
  now_.assign(static_cast<std::size_t>(cols_ * rows_), 0);
  sent_.assign(now_.size(), 0xFF);
  differs_.assign(static_cast<std::size_t>(rows_), false);
}

unit_box unit_grid::update(const pc_codes& codes, const std::bitset<screen_height>& changed) {
  unit_box box{cols_, rows_, 0, 0};
  for (int y = 0; y < rows_; ++y) {
    std::uint8_t* row = &now_[static_cast<std::size_t>(y * cols_)];
    pc_rows source = whole_ ? pc_rows{y, y + 1} : rows_under(at_.picture, y);
    bool touched = false;
    for (int r = source.first; r < source.end && !touched; ++r)
      touched = changed[static_cast<std::size_t>(r)];
    if (touched) {
      if (whole_)
        std::memcpy(row, codes[y], static_cast<std::size_t>(cols_));
      else
        sample_dots(codes, at_.picture, y, row);
    }
    const std::uint8_t* was = &sent_[static_cast<std::size_t>(y * cols_)];
    int first = 0, last = cols_ - 1;
    while (first < cols_ && row[first] == was[first]) ++first;
    differs_[static_cast<std::size_t>(y)] = first < cols_;
    if (first == cols_) continue;
    while (row[last] == was[last]) --last;
    box.x0 = std::min(box.x0, first);
    box.x1 = std::max(box.x1, last + 1);
    box.y0 = std::min(box.y0, y);
    box.y1 = y + 1;
  }
  return box.empty() ? unit_box{} : box;
}

void unit_grid::sent(const unit_box& box) {
  for (int y = box.y0; y < box.y1; ++y) {
    std::size_t at = static_cast<std::size_t>(y * cols_ + box.x0);
    std::memcpy(&sent_[at], &now_[at], static_cast<std::size_t>(box.x1 - box.x0));
    const std::uint8_t* row = &now_[static_cast<std::size_t>(y * cols_)];
    const std::uint8_t* was = &sent_[static_cast<std::size_t>(y * cols_)];
    differs_[static_cast<std::size_t>(y)] = std::memcmp(row, was, static_cast<std::size_t>(cols_));
  }
}

void unit_grid::forget() {
  std::fill(sent_.begin(), sent_.end(), 0xFF);
}

std::bitset<screen_height>
unit_grid::pc_rows_from(int y, const std::bitset<screen_height>& changed) const {
  if (y >= rows_) return {};
  int first = whole_ ? y : rows_under(at_.picture, y).first;
  std::bitset<screen_height> left = changed;
  for (int r = 0; r < first; ++r) left[static_cast<std::size_t>(r)] = false;
  return left;
}

} // namespace platform::term
