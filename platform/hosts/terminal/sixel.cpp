// Sixel images of what changed. Each picture is one image over the box of
// units that changed, from the top left corner of the cell where the box
// starts (a sixel image is drawn from the cursor's cell). The image is drawn
// with "transparent" background (the second parameter 1), so that a pixel
// that no colour sets stays as the terminal shows it: only the changed units
// are set, in the CGA's four colours, each row of six pixels (a sixel band)
// one colour after the other, runs of the same six pixels written once with
// their count.
//
// A picture cut short at its limit ends in the middle of a row of cells,
// which the next picture's image covers again. A terminal that keeps one
// image a cell (mlterm) takes the later image for the cell's whole picture:
// where it is transparent, the cell shows what it showed before the earlier
// image. So the image after a cut fills the rows that the cut one drew in
// that row of cells with what they show, over whole cells.
#include <algorithm>
#include <array>
#include <vector>

#include "platform/hosts/terminal/painter_modes.h"
#include "platform/hosts/terminal/units.h"
#include "platform/pc/palette.h"

namespace platform::term {

namespace {

constexpr int band = 6;

// The colour registers 0 to 3 as the CGA's colours, in sixel's percentages.
std::string colour_registers() {
  std::string text;
  for (int c = 0; c < 4; ++c) {
    const rgb& p = cga_palette[static_cast<std::size_t>(c)];
    auto percent = [](int v) { return std::to_string((v * 100 + 127) / 255); };
    text += '#';
    text += std::to_string(c) + ";2;" + percent(p.r) + ";" + percent(p.g) + ";" + percent(p.b);
  }
  return text;
}

// `count` sixels of the same six pixels.
void run(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

class sixel final : public painter::mode {
public:
  explicit sixel(const layout& where) : at_(where), grid_(where), registers_(colour_registers()) {}

  void forget() override {
    grid_.forget();
    cut_top_ = cut_end_ = 0;
  }

  std::bitset<screen_height> paint(const pc_codes& codes, const std::bitset<screen_height>& changed,
                                   std::string& out, std::size_t limit) override {
    unit_box box = grid_.update(codes, changed);
    if (box.empty()) return {};
    const area& p = at_.picture;
    int uw = grid_.unit_width(), uh = grid_.unit_height();
    int col = (p.x + box.x0 * uw) / at_.cell_width, row = (p.y + box.y0 * uh) / at_.cell_height;
    int left = col * at_.cell_width, top = row * at_.cell_height;
    int width = p.x + box.x1 * uw - left, bottom = p.y + box.y1 * uh;
    // The rows that a cut image drew in the row of cells it ended in, when
    // this image covers them again: over whole cells, as they show.
    fill_top_ = std::max(cut_top_, top);
    fill_end_ = std::min(cut_end_, bottom);
    cut_top_ = cut_end_ = 0;
    if (fill_end_ > fill_top_) {
      int right = (left + width + at_.cell_width - 1) / at_.cell_width * at_.cell_width;
      width = std::min(right, at_.size.cols * at_.cell_width) - left;
    }
    std::string bands;
    int end = bottom;
    values_.resize(static_cast<std::size_t>(band * width));
    for (int y = top; y < bottom; y += band) {
      if (y > top) bands += '-';
      paint_band(bands, box, left, y, std::min(band, bottom - y), width);
      if (out.size() + bands.size() >= limit && y + band < bottom) {
        end = y + band;
        cut_top_ = (end - 1) / at_.cell_height * at_.cell_height;
        cut_end_ = end;
        break;
      }
    }
    cursor_to(out, col, row);
    out += "\033P0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(end - top);
    out += registers_;
    out += bands;
    out += "\033\\";
    // The units whose pixels are all in the image are sent.
    int done = std::clamp((end - p.y) / uh, box.y0, box.y1);
    grid_.sent({box.x0, box.y0, box.x1, done});
    return grid_.pc_rows_from(done, changed);
  }

private:
  // The band of `height` rows of pixels from `y`, the image starting at `left`.
  void paint_band(std::string& out, const unit_box& box, int left, int y, int height, int width) {
    const area& p = at_.picture;
    int uw = grid_.unit_width(), uh = grid_.unit_height();
    bool any = false;
    std::fill(values_.begin(), values_.end(), 0);
    for (int r = 0; r < height; ++r) {
      if (y + r >= fill_top_ && y + r < fill_end_) {
        fill_row(&values_[static_cast<std::size_t>(r * width)], left, y + r, width);
        any = true;
        continue;
      }
      int uy = (y + r - p.y) / uh;
      if (y + r < p.y || uy < box.y0 || uy >= box.y1 || !grid_.row_changed(uy)) continue;
      std::uint8_t* line = &values_[static_cast<std::size_t>(r * width)];
      for (int ux = box.x0; ux < box.x1; ++ux) {
        std::uint8_t value = grid_.change(ux, uy);
        if (value == 0) continue;
        any = true;
        int x0 = p.x + ux * uw - left;
        std::fill(line + x0, line + x0 + uw, value);
      }
    }
    if (!any) return;
    // The six pixels of each column, one colour at a time.
    std::array<bool, 4> used{};
    for (std::uint8_t v : values_) {
      if (v) used[v - 1u] = true;
    }
    bool first = true;
    for (int c = 0; c < 4; ++c) {
      if (!used[static_cast<std::size_t>(c)]) continue;
      if (!first) out += '$';
      first = false;
      out += '#';
      out += std::to_string(c);
      char last = '?';
      int count = 0, blank = 0;
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int r = 0; r < height; ++r)
          bits |= (values_[static_cast<std::size_t>(r * width + x)] == c + 1) << r;
        char sixel = static_cast<char>(63 + bits);
        if (sixel == last) {
          ++count;
          continue;
        }
        // Blank sixels at the end of the line are left out.
        if (last == '?') {
          blank = count;
        } else {
          if (blank) run(out, '?', blank);
          run(out, last, count);
          blank = 0;
        }
        last = sixel;
        count = 1;
      }
      if (last != '?') {
        if (blank) run(out, '?', blank);
        run(out, last, count);
      }
    }
  }

  // A row of pixels from `left` as the screen shows it: the picture's
  // units, black around them.
  void fill_row(std::uint8_t* line, int left, int y, int width) const {
    const area& p = at_.picture;
    int uw = grid_.unit_width(), uh = grid_.unit_height();
    int uy = y >= p.y ? (y - p.y) / uh : -1;
    for (int x = 0; x < width; ++x) {
      int ux = left + x >= p.x ? (left + x - p.x) / uw : -1;
      bool inside = uy >= 0 && uy < grid_.rows() && ux >= 0 && ux < grid_.cols();
      line[x] = static_cast<std::uint8_t>(1 + (inside ? grid_.code(ux, uy) : 0));
    }
  }

  layout at_;
  unit_grid grid_;
  std::string registers_;
  // The rows of pixels that the last image, cut short, drew in the row of
  // cells it ended in; those that this image fills.
  int cut_top_ = 0, cut_end_ = 0, fill_top_ = 0, fill_end_ = 0;
  // The units' values over the pixels of one band.
  std::vector<std::uint8_t> values_;
};

} // namespace

std::unique_ptr<painter::mode> sixel_painter(const layout& where) {
  return std::make_unique<sixel>(where);
}

} // namespace platform::term
