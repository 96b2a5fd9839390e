// The three ways of painting behind the painter (painter.h): symbols, kitty
// images and sixel images. Each is given the PC's colour codes of the
// picture, decoded, and the rows that changed.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/hosts/terminal/painter.h"

namespace platform::term {

using pc_codes = std::uint8_t[screen_height][screen_width];

struct painter::mode {
  virtual ~mode() = default;
  // As painter::paint.
  virtual std::bitset<screen_height> paint(const pc_codes& codes,
                                           const std::bitset<screen_height>& changed,
                                           std::string& out, std::size_t limit) = 0;
  // The screen was cleared: nothing that was sent is on it any more.
  virtual void forget() = 0;
};

std::unique_ptr<painter::mode> symbol_painter(const capabilities& caps, const layout& where);
std::unique_ptr<painter::mode> kitty_painter(const layout& where);
std::unique_ptr<painter::mode> sixel_painter(const layout& where);

// Moves the cursor to a cell (from 0).
void cursor_to(std::string& out, int col, int row);

} // namespace platform::term
