// The symbols mode: each cell's dots make a pattern, and each pattern has
// the look that chafa gives it, asked once for all of them.
#include "platform/hosts/terminal/symbols.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/hosts/terminal/dots.h"
#include "platform/hosts/terminal/painter_modes.h"
#include "platform/pc/palette.h"

namespace platform::term {

namespace {

// A cell as the terminal shows it: what is printed and its colours.
struct look {
  char text[8];
  int length;
  int fg, bg;
};

// Chafa works on 8 x 8 pixels a cell. The rows of its sextants are 3, 2 and
// 3 pixels high, those of its quadrants and half blocks 4 and 4, and each
// column of a sextant or quadrant is 4 pixels wide.
constexpr int sextant_row_edge[] = {0, 3, 5, 8};
constexpr int half_row_edge[] = {0, 4, 8};

ChafaSymbolTags tags_of(symbol_set set) {
  int tags = CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID;
  switch (set) {
  case symbol_set::sextants:
    // With the left and right halves (chafa's "horizontal halves"), which
    // the sextants' block of Unicode leaves out.
    tags |= CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HHALF;
    break;
  case symbol_set::quadrants:
    tags |= CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF;
    break;
  case symbol_set::halves:
    tags |= CHAFA_SYMBOL_TAG_VHALF;
    break;
  }
  return static_cast<ChafaSymbolTags>(tags);
}

ChafaCanvasConfig* symbol_config(const capabilities& caps, int cols, int rows) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cols, rows);
  chafa_canvas_config_set_canvas_mode(config, caps.truecolor ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                             : CHAFA_CANVAS_MODE_INDEXED_240);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  chafa_symbol_map_add_by_tags(symbols, tags_of(caps.symbols));
  chafa_canvas_config_set_symbol_map(config, symbols);
  chafa_symbol_map_unref(symbols);
  // The median keeps the colours of a cell with three of them CGA colours.
  chafa_canvas_config_set_color_extractor(config, CHAFA_COLOR_EXTRACTOR_MEDIAN);
  chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
  chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  chafa_canvas_config_set_work_factor(config, 1.0f);
  return config;
}

void put_rgba(std::uint8_t* at, int colour) {
  const rgb& c = cga_palette[static_cast<std::size_t>(colour & 3)];
  at[0] = c.r;
  at[1] = c.g;
  at[2] = c.b;
  at[3] = 0xFF;
}

// Asks chafa once for every pattern: one canvas with a cell for each.
std::vector<look> make_looks(const capabilities& caps) {
  int dot_cols = symbol_dot_cols(caps.symbols), dot_rows = symbol_dot_rows(caps.symbols);
  int patterns = 1 << (2 * dot_cols * dot_rows);
  int cols = std::min(patterns, 64), rows = patterns / cols;
  const int* row_edge = dot_rows == 3 ? sextant_row_edge : half_row_edge;
  int width = cols * 8, height = rows * 8;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
  for (int p = 0; p < patterns; ++p) {
    int cx = p % cols * 8, cy = p / cols * 8;
    for (int j = 0; j < dot_rows; ++j) {
      for (int i = 0; i < dot_cols; ++i) {
        int colour = p >> (2 * (j * dot_cols + i)) & 3;
        int x0 = i * 8 / dot_cols, x1 = (i + 1) * 8 / dot_cols;
        for (int y = row_edge[j]; y < row_edge[j + 1]; ++y) {
          for (int x = x0; x < x1; ++x)
            put_rgba(&pixels[static_cast<std::size_t>(((cy + y) * width + cx + x) * 4)], colour);
        }
      }
    }
  }
  ChafaCanvasConfig* config = symbol_config(caps, cols, rows);
  ChafaCanvas* canvas = chafa_canvas_new(config);
  chafa_canvas_config_unref(config);
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.data(), width, height,
                               width * 4);
  std::vector<look> looks(static_cast<std::size_t>(patterns));
  for (int p = 0; p < patterns; ++p) {
    look& l = looks[static_cast<std::size_t>(p)];
    gunichar c = chafa_canvas_get_char_at(canvas, p % cols, p / cols);
    l.length = g_unichar_to_utf8(c, l.text);
    if (caps.truecolor)
      chafa_canvas_get_colors_at(canvas, p % cols, p / cols, &l.fg, &l.bg);
    else
      chafa_canvas_get_raw_colors_at(canvas, p % cols, p / cols, &l.fg, &l.bg);
  }
  chafa_canvas_unref(canvas);
  return looks;
}

const std::vector<look>& looks_for(const capabilities& caps) {
  static std::map<std::pair<bool, symbol_set>, std::vector<look>> tables;
  auto key = std::pair{caps.truecolor, caps.symbols};
  auto it = tables.find(key);
  if (it == tables.end()) it = tables.emplace(key, make_looks(caps)).first;
  return it->second;
}

class symbols final : public painter::mode {
public:
  symbols(const capabilities& caps, const layout& where)
      : caps_(caps), at_(where), looks_(looks_for(caps)),
        info_(chafa_term_db_get_fallback_info(chafa_term_db_get_default())) {
    sent_.assign(static_cast<std::size_t>(cells_wide() * (at_.end_row - at_.first_row)), -1);
    // The picture's rows under each row of cells.
    const area& pic = at_.picture;
    for (int row = at_.first_row; row < at_.end_row; ++row) {
      int top = std::max(row * at_.dot_rows, pic.y) - pic.y;
      int bottom = std::min((row + 1) * at_.dot_rows, pic.y + pic.h) - pic.y;
      if (bottom <= top) {
        sources_.emplace_back(0, 0);
        continue;
      }
      sources_.emplace_back(rows_under(pic, top).first, rows_under(pic, bottom - 1).end);
    }
  }
  ~symbols() override { chafa_term_info_unref(info_); }

  void forget() override {
    std::fill(sent_.begin(), sent_.end(), -1);
    cursor_x_ = cursor_y_ = fg_ = bg_ = -1;
  }

  std::bitset<screen_height> paint(const pc_codes& codes, const std::bitset<screen_height>& changed,
                                   std::string& out, std::size_t limit) override {
    int wide = dots_wide(), cells = cells_wide();
    dots_.resize(static_cast<std::size_t>(wide * at_.dot_rows));
    for (int row = at_.first_row; row < at_.end_row; ++row) {
      auto [first, end] = sources_[static_cast<std::size_t>(row - at_.first_row)];
      bool any = false;
      for (int y = first; y < end && !any; ++y) any = changed[static_cast<std::size_t>(y)];
      if (!any) continue;
      if (out.size() >= limit) return rows_from(first, changed);
      for (int j = 0; j < at_.dot_rows; ++j)
        dot_row(codes, row * at_.dot_rows + j, &dots_[static_cast<std::size_t>(j * wide)]);
      for (int cell = 0; cell < cells; ++cell) paint_cell(out, row, cell, wide);
    }
    return {};
  }

private:
  int cells_wide() const { return at_.end_col - at_.first_col; }
  int dots_wide() const { return cells_wide() * at_.dot_cols; }

  // The changed rows from `first` on.
  static std::bitset<screen_height> rows_from(int first,
                                              const std::bitset<screen_height>& changed) {
    std::bitset<screen_height> left = changed;
    for (int y = 0; y < first; ++y) left[static_cast<std::size_t>(y)] = false;
    return left;
  }

  // The dots of one row of dots across the picture's cells (black outside
  // the picture).
  void dot_row(const pc_codes& codes, int y, std::uint8_t* row) const {
    std::memset(row, 0, static_cast<std::size_t>(dots_wide()));
    const area& p = at_.picture;
    if (y < p.y || y >= p.y + p.h) return;
    sample_dots(codes, p, y - p.y, row + (p.x - at_.first_col * at_.dot_cols));
  }

  void paint_cell(std::string& out, int row, int cell, int wide) {
    int pattern = 0;
    for (int j = 0; j < at_.dot_rows; ++j) {
      for (int i = 0; i < at_.dot_cols; ++i) {
        int code = dots_[static_cast<std::size_t>(j * wide + cell * at_.dot_cols + i)];
        pattern |= code << (2 * (j * at_.dot_cols + i));
      }
    }
    int& sent = sent_[static_cast<std::size_t>((row - at_.first_row) * cells_wide() + cell)];
    if (sent == pattern) return;
    sent = pattern;
    const look& l = looks_[static_cast<std::size_t>(pattern)];
    int x = at_.first_col + cell;
    if (cursor_x_ != x || cursor_y_ != row) cursor_to(out, x, row);
    colours(out, l.fg, l.bg);
    out.append(l.text, static_cast<std::size_t>(l.length));
    // At the right edge the cursor stays put, or wraps: not known.
    cursor_x_ = x + 1 < at_.size.cols ? x + 1 : -1;
    cursor_y_ = row;
  }

  void emit(std::string& out, auto function, auto... arguments) {
    gchar buffer[CHAFA_TERM_SEQ_LENGTH_MAX];
    gchar* end = function(info_, buffer, arguments...);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
  }

  // Sets the colours that differ from those set.
  void colours(std::string& out, int fg, int bg) {
    auto c = [](int packed, int shift) { return static_cast<guint8>(packed >> shift & 0xFF); };
    auto index = [](int colour) { return static_cast<guint8>(colour); };
    if (fg != fg_ && bg != bg_) {
      if (caps_.truecolor)
        emit(out, chafa_term_info_emit_set_color_fgbg_direct, c(fg, 16), c(fg, 8), c(fg, 0),
             c(bg, 16), c(bg, 8), c(bg, 0));
      else
        emit(out, chafa_term_info_emit_set_color_fgbg_256, index(fg), index(bg));
    } else if (fg != fg_) {
      if (caps_.truecolor)
        emit(out, chafa_term_info_emit_set_color_fg_direct, c(fg, 16), c(fg, 8), c(fg, 0));
      else
        emit(out, chafa_term_info_emit_set_color_fg_256, index(fg));
    } else if (bg != bg_) {
      if (caps_.truecolor)
        emit(out, chafa_term_info_emit_set_color_bg_direct, c(bg, 16), c(bg, 8), c(bg, 0));
      else
        emit(out, chafa_term_info_emit_set_color_bg_256, index(bg));
    }
    fg_ = fg;
    bg_ = bg;
  }

  capabilities caps_;
  layout at_;
  const std::vector<look>& looks_;
  ChafaTermInfo* info_;
  // The pattern of each of the picture's cells as the terminal was last
  // sent it; -1 for not known.
  std::vector<int> sent_;
  // The PC's rows that each row of cells shows: [first, end).
  std::vector<std::pair<int, int>> sources_;
  std::vector<std::uint8_t> dots_;
  // Where the cursor is and the colours that are set; -1: not known.
  int cursor_x_ = -1, cursor_y_ = -1, fg_ = -1, bg_ = -1;
};

} // namespace

int symbol_dot_cols(symbol_set set) {
  return set == symbol_set::halves ? 1 : 2;
}

int symbol_dot_rows(symbol_set set) {
  return set == symbol_set::sextants ? 3 : 2;
}

symbol symbol_for(const capabilities& caps, int pattern) {
  const look& l = looks_for(caps).at(static_cast<std::size_t>(pattern));
  return {std::string(l.text, static_cast<std::size_t>(l.length)), l.fg, l.bg};
}

std::unique_ptr<painter::mode> symbol_painter(const capabilities& caps, const layout& where) {
  return std::make_unique<symbols>(caps, where);
}

} // namespace platform::term
