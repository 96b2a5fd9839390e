#include "draw/sprites.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "draw/plotter.h"

namespace {

// A figure is drawn as a picture: one string per row of pixels, one character
// per pixel, '.' for a pixel the figure leaves alone and a letter for one it
// writes. The picture's reference point is given as its row and column; the
// rows are turned into a list of offsets from that point at compile time.
struct offset {
  std::int16_t dx, dy;
  char letter;
};

template <std::size_t rows>
using picture = std::array<std::string_view, rows>;

template <std::size_t rows>
constexpr std::size_t pixels_of(const picture<rows>& pic) {
  std::size_t n = 0;
  for (auto row : pic)
    for (char c : row)
      if (c != '.') ++n;
  return n;
}

template <std::size_t n, std::size_t rows>
constexpr std::array<offset, n> offsets(const picture<rows>& pic, int ref_row, int ref_col) {
  std::array<offset, n> list{};
  std::size_t k = 0;
  for (std::size_t r = 0; r < rows; ++r)
    for (std::size_t c = 0; c < pic[r].size(); ++c)
      if (pic[r][c] != '.')
        list[k++] = {static_cast<std::int16_t>(static_cast<int>(c) - ref_col),
                     static_cast<std::int16_t>(static_cast<int>(r) - ref_row), pic[r][c]};
  return list;
}

// Every row of a picture is as wide as the first.
template <std::size_t rows>
constexpr bool rectangular(const picture<rows>& pic) {
  for (auto row : pic)
    if (row.size() != pic[0].size()) return false;
  return true;
}

// clang-format off

// The ship: W in cw, M in cm, C in cc. Rows are dy, -4 at the top; the
// reference point is row 4, column 3 (the M in the row marked <).
constexpr picture<11> ship_picture{
  //    ^     dx -3 to +3, 0 at the ^
    "..WWW..", // -4
    ".WWWWW.", // -3
    ".WWCWW.", // -2
    ".WWWWW.", // -1
    "..WMW..", //  0 <
    "M.WWW.M", // +1
    "W.WWW.W", // +2
    "WWWWWWW", // +3
    "W.WWW.W", // +4
    "W..W..W", // +5
    "W.....W", // +6
};

// The shield outline, all C. Reference point: row 7, column 8 (marked < and
// ^), the middle of the outline, which in play lies one row below the ship's.
constexpr picture<15> shield_picture{
  //         ^         dx -8 to +8, 0 at the ^
    "......CCCCC......", // -7
    "....CC.....CC....", // -6
    "...C.........C...", // -5
    "..C...........C..", // -4
    ".C.............C.", // -3
    "C...............C", // -2
    "C...............C", // -1
    "C...............C", //  0 <
    "C...............C", // +1
    "C...............C", // +2
    ".C.............C.", // +3
    "..C...........C..", // +4
    "...C.........C...", // +5
    "....C.......C....", // +6
    ".....CCCCCCC.....", // +7
};

// The crosshair. Reference point: row 2, column 2, itself left alone.
constexpr picture<5> cross_picture{
  //   ^    dx -2 to +2, 0 at the ^
    "..C..", // -2
    ".....", // -1
    "C...C", //  0 <
    ".....", // +1
    "..C..", // +2
};

// The torpedo's two figures. Reference point: row 1, column 1, the centre.
constexpr picture<3> xtorpedo_picture{
  //  ^   dx -1 to +1, 0 at the ^
    "C.C", // -1
    ".C.", //  0 <
    "C.C", // +1
};

constexpr picture<3> plustorpedo_picture{
  //  ^   dx -1 to +1, 0 at the ^
    ".C.", // -1
    "CCC", //  0 <
    ".C.", // +1
};

// clang-format on

static_assert(rectangular(ship_picture) && rectangular(shield_picture) &&
              rectangular(cross_picture) && rectangular(xtorpedo_picture) &&
              rectangular(plustorpedo_picture));

constexpr auto ship = offsets<pixels_of(ship_picture)>(ship_picture, 4, 3);
constexpr auto shield_outline = offsets<pixels_of(shield_picture)>(shield_picture, 7, 8);
constexpr auto crosshair = offsets<pixels_of(cross_picture)>(cross_picture, 2, 2);
constexpr auto xfigure = offsets<pixels_of(xtorpedo_picture)>(xtorpedo_picture, 1, 1);
constexpr auto plusfigure = offsets<pixels_of(plustorpedo_picture)>(plustorpedo_picture, 1, 1);

static_assert(ship.size() == 48 && shield_outline.size() == 40 && crosshair.size() == 4 &&
              xfigure.size() == 5 && plusfigure.size() == 5);

// Screen arithmetic stays in 16 bits.
std::int16_t at(std::int16_t base, std::int16_t d) {
  return static_cast<std::int16_t>(base + d);
}

template <std::size_t n>
void draw(const std::array<offset, n>& figure, std::int16_t x, std::int16_t y, std::int16_t c) {
  for (const auto& p : figure) mp(at(x, p.dx), at(y, p.dy), c);
}

} // namespace

void enterprise(std::int16_t rtx, std::int16_t rty, std::int16_t cc, std::int16_t cm,
                std::int16_t cw) {
  for (const auto& p : ship) {
    std::int16_t colour = p.letter == 'C' ? cc : p.letter == 'M' ? cm : cw;
    mp(at(rtx, p.dx), at(rty, p.dy), colour);
  }
}

void shield(std::int16_t x, std::int16_t y, std::int16_t c) {
  draw(shield_outline, x, y, c);
}

void cross(std::int16_t x, std::int16_t y, std::int16_t c) {
  draw(crosshair, x, y, c);
}

void xtorpedo(std::int16_t x, std::int16_t y, std::int16_t color_code) {
  draw(xfigure, x, y, color_code);
}

void plustorpedo(std::int16_t x, std::int16_t y, std::int16_t color_code) {
  draw(plusfigure, x, y, color_code);
}

// One step of a climbing torpedo: the X at (x, y) gives way to the plus two
// rows higher.
void plustorp(std::int16_t x, std::int16_t y) {
  xtorpedo(x, y, 0);
  plustorpedo(x, at(y, -2), 2);
}

// And the plus at (x, y) to the X two rows higher.
void xtorp(std::int16_t x, std::int16_t y) {
  plustorpedo(x, y, 0);
  xtorpedo(x, at(y, -2), 2);
}

// The cube's grid, top-left corner at (x, y): 25 rows of 49 pixels, then 25
// columns of 49, two pixels apart; the crossings are written twice.
void zemm(std::int16_t x, std::int16_t y, std::int16_t c) {
  for (std::int16_t z = 0; z < 49; z += 2)
    for (std::int16_t t = 0; t < 49; ++t) mp(at(x, t), at(y, z), c);
  for (std::int16_t z = 0; z < 49; z += 2)
    for (std::int16_t t = 0; t < 49; ++t) mp(at(x, z), at(y, t), c);
}
