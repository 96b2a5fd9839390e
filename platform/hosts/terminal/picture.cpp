#include "platform/hosts/terminal/picture.h"

#include <chafa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/pc/palette.h"

namespace platform::term {

namespace {

// A cell as the terminal shows it in the symbol modes: what is printed and
// its colours (0xRRGGBB, or the index of one of the 256 colours).
struct look {
  char text[8];
  int length;
  int fg, bg;
};

// Every pattern that a cell's dots can make, 2 bits a dot (the first dot in
// the lowest bits, row by row), as chafa draws it.
struct look_table {
  std::vector<look> looks;
};

// Chafa works on 8 x 8 pixels a cell. The rows of its sextants are 3, 2 and
// 3 pixels high, its half blocks 4 and 4, and each column of a sextant is 4
// pixels wide.
constexpr int sextant_row_edge[] = {0, 3, 5, 8};
constexpr int half_row_edge[] = {0, 4, 8};

ChafaCanvasConfig* symbol_config(const capabilities& caps, int cols, int rows) {
  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, cols, rows);
  chafa_canvas_config_set_canvas_mode(config, caps.truecolor ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                             : CHAFA_CANVAS_MODE_INDEXED_240);
  ChafaSymbolMap* symbols = chafa_symbol_map_new();
  // Sextants with the left and right halves (chafa's "horizontal halves"),
  // or the upper and lower halves.
  auto tags =
      caps.sextants ? CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HHALF : CHAFA_SYMBOL_TAG_VHALF;
  chafa_symbol_map_add_by_tags(symbols, static_cast<ChafaSymbolTags>(tags | CHAFA_SYMBOL_TAG_SPACE |
                                                                     CHAFA_SYMBOL_TAG_SOLID));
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
look_table make_looks(const capabilities& caps) {
  int dots = caps.sextants ? 6 : 2;
  int patterns = 1 << (2 * dots);
  int cols = caps.sextants ? 64 : 16, rows = patterns / cols;
  const int* row_edge = caps.sextants ? sextant_row_edge : half_row_edge;
  int dot_cols = caps.sextants ? 2 : 1, dot_rows = caps.sextants ? 3 : 2;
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
  look_table table;
  table.looks.resize(static_cast<std::size_t>(patterns));
  for (int p = 0; p < patterns; ++p) {
    look& l = table.looks[static_cast<std::size_t>(p)];
    gunichar c = chafa_canvas_get_char_at(canvas, p % cols, p / cols);
    l.length = g_unichar_to_utf8(c, l.text);
    if (caps.truecolor)
      chafa_canvas_get_colors_at(canvas, p % cols, p / cols, &l.fg, &l.bg);
    else
      chafa_canvas_get_raw_colors_at(canvas, p % cols, p / cols, &l.fg, &l.bg);
  }
  chafa_canvas_unref(canvas);
  return table;
}

const look_table& looks_for(const capabilities& caps) {
  static std::map<std::pair<bool, bool>, look_table> tables;
  auto key = std::pair{caps.truecolor, caps.sextants};
  auto it = tables.find(key);
  if (it == tables.end()) it = tables.emplace(key, make_looks(caps)).first;
  return it->second;
}

std::string value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const auto& entry : environment) {
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
        entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return "";
}

// The graphics protocol that chafa's terminal database knows the terminal
// by, if any.
std::optional<graphics> known_protocol(const std::vector<std::string>& environment) {
  std::vector<char*> envp;
  std::vector<std::string> copy = environment;
  for (auto& entry : copy) envp.push_back(entry.data());
  envp.push_back(nullptr);
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), envp.data());
  std::optional<graphics> found;
  if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1))
    found = graphics::kitty;
  else if (chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS))
    found = graphics::sixel;
  chafa_term_info_unref(info);
  return found;
}

int ceil_div(int a, int b) {
  return (a + b - 1) / b;
}

// The picture's place in dots on a terminal of `cols` x `rows` cells (sixel
// images: in whole bands of 6 pixels).
area fit_dots(const layout& l, int cols, int rows, bool sixel) {
  int height = rows * l.cell_height;
  if (sixel) height = std::max(6, height / 6 * 6);
  area real = fit_picture(cols * l.cell_width, height, false);
  auto dots = [](int pixels, int per_cell, int cell) {
    return static_cast<int>(std::lround(static_cast<double>(pixels) * per_cell / cell));
  };
  area a;
  a.x = dots(real.x, l.dot_cols, l.cell_width);
  a.y = dots(real.y, l.dot_rows, l.cell_height);
  a.w = std::max(1, std::min(dots(real.w, l.dot_cols, l.cell_width), cols * l.dot_cols - a.x));
  a.h = std::max(1, std::min(dots(real.h, l.dot_rows, l.cell_height), rows * l.dot_rows - a.y));
  return a;
}

bool useful(const area& a) {
  return a.w >= least_dot_width && a.h >= least_dot_height;
}

} // namespace

std::optional<graphics> graphics_named(std::string_view name) {
  if (name == "kitty") return graphics::kitty;
  if (name == "sixel") return graphics::sixel;
  if (name == "symbols") return graphics::symbols;
  return std::nullopt;
}

capabilities terminal_capabilities(const std::vector<std::string>& environment,
                                   std::optional<graphics> forced, bool pixels_known) {
  capabilities caps;
  std::string term = value_of(environment, "TERM");
  std::string colorterm = value_of(environment, "COLORTERM");
  caps.truecolor = colorterm == "truecolor" || colorterm == "24bit" || term.ends_with("-direct");
  // The Linux console's fonts have the half blocks but no sextants.
  caps.sextants = !term.starts_with("linux");
  if (forced) {
    caps.mode = *forced;
    return caps;
  }
  // A multiplexer passes no graphics through, whatever terminal it runs in
  // (whose variables its shells inherit).
  bool multiplexed = !value_of(environment, "TMUX").empty() ||
                     !value_of(environment, "STY").empty() || term.starts_with("screen") ||
                     term.starts_with("tmux");
  if (!multiplexed && pixels_known) caps.mode = known_protocol(environment).value_or(caps.mode);
  return caps;
}

layout plan_layout(const capabilities& caps, terminal_size size) {
  layout l;
  size.cols = std::max(size.cols, 1);
  size.rows = std::max(size.rows, 1);
  l.size = size;
  bool pixels = caps.mode != graphics::symbols;
  if (size.width > 0 && size.height > 0) {
    l.cell_width = std::max(1, size.width / size.cols);
    l.cell_height = std::max(1, size.height / size.rows);
  } else if (pixels) {
    l.cell_width = 10;
    l.cell_height = 20;
  }
  if (pixels) {
    l.dot_cols = l.cell_width;
    l.dot_rows = l.cell_height;
  }
  if (caps.mode == graphics::kitty) {
    // Kitty scales an image to the cells it covers: two dots a pixel of the
    // PC keep the edges sharp, and are far fewer to send than the screen's
    // own pixels.
    area real = fit_picture(size.cols * l.cell_width, size.rows * l.cell_height, false);
    l.dot_cols = std::clamp(ceil_div(2 * screen_width * l.cell_width, real.w), 1, l.cell_width);
    l.dot_rows = std::clamp(ceil_div(2 * screen_height * l.cell_height, real.h), 1, l.cell_height);
  } else if (!pixels && !caps.sextants) {
    l.dot_cols = 1;
    l.dot_rows = 2;
  }
  // A sixel image that reaches the last row scrolls the screen.
  bool sixel = caps.mode == graphics::sixel;
  int rows = sixel ? std::max(1, size.rows - 1) : size.rows;
  l.picture = fit_dots(l, size.cols, rows, sixel);
  l.first_col = l.picture.x / l.dot_cols;
  l.end_col = ceil_div(l.picture.x + l.picture.w, l.dot_cols);
  l.first_row = l.picture.y / l.dot_rows;
  l.end_row = ceil_div(l.picture.y + l.picture.h, l.dot_rows);
  l.too_small = !useful(l.picture);
  // The least terminal that would do, for the message.
  l.need_cols = l.size.cols;
  l.need_rows = l.size.rows;
  if (!l.too_small) return l;
  l.need_cols = 1;
  while (l.need_cols < 2000 && !useful(fit_dots(l, l.need_cols, 2000, sixel))) ++l.need_cols;
  l.need_rows = 1;
  while (l.need_rows < 2000 && !useful(fit_dots(l, 2000, l.need_rows, sixel))) ++l.need_rows;
  if (sixel) ++l.need_rows;
  return l;
}

void sample_dots(const std::uint8_t (&codes)[screen_height][screen_width], const area& picture,
                 int dot_row, std::uint8_t* dots) {
  int r0 = dot_row * screen_height / picture.h;
  int r1 = std::max(r0 + 1, (dot_row + 1) * screen_height / picture.h);
  for (int d = 0; d < picture.w; ++d) {
    int c0 = d * screen_width / picture.w;
    int c1 = std::max(c0 + 1, (d + 1) * screen_width / picture.w);
    if (r1 - r0 == 1 && c1 - c0 == 1) {
      dots[d] = codes[r0][c0];
      continue;
    }
    int count[4] = {};
    for (int r = r0; r < r1; ++r) {
      for (int c = c0; c < c1; ++c) ++count[codes[r][c]];
    }
    // The rarest colour present; on a tie the lit one, the higher code.
    int best = 0;
    for (int colour = 1; colour < 4; ++colour) {
      if (count[colour] == 0) continue;
      if (count[best] == 0 || count[colour] <= count[best]) best = colour;
    }
    dots[d] = static_cast<std::uint8_t>(best);
  }
}

symbol symbol_for(const capabilities& caps, int pattern) {
  const look& l = looks_for(caps).looks.at(static_cast<std::size_t>(pattern));
  return {std::string(l.text, static_cast<std::size_t>(l.length)), l.fg, l.bg};
}

struct painter::impl {
  capabilities caps;
  layout at;
  ChafaTermInfo* info = nullptr;
  const look_table* looks = nullptr;
  // The cells or dots of the picture's cells as the terminal was last sent
  // them; -1 (or 0xFF) for not known.
  std::vector<int> sent_cells;
  std::vector<std::uint8_t> sent_dots;
  // Canvases for the graphics protocols, by their size in cells.
  std::map<std::pair<int, int>, ChafaCanvas*> canvases;
  // The picture's rows that each row of cells shows: [first, end).
  std::vector<std::pair<int, int>> sources;
  bool all = true;
  // Where the cursor is and the colours that are set; -1: not known.
  int cursor_x = -1, cursor_y = -1, fg = -1, bg = -1;
  std::uint8_t codes[screen_height][screen_width];
  std::vector<std::uint8_t> dots, rgba;

  int cells_wide() const { return at.end_col - at.first_col; }
  int cells_high() const { return at.end_row - at.first_row; }
  int dots_wide() const { return cells_wide() * at.dot_cols; }

  // The rows of cells that a protocol image covers at once: sixel images
  // are bands of 6 pixels, so each image is a whole number of them.
  int band_rows() const {
    if (caps.mode != graphics::sixel) return 1;
    int h = at.cell_height;
    for (int n = 1; n <= 6; ++n) {
      if (n * h % 6 == 0) return n;
    }
    return 6;
  }

  void emit(std::string& out, auto function, auto... arguments) {
    gchar buffer[CHAFA_TERM_SEQ_LENGTH_MAX];
    gchar* end = function(info, buffer, arguments...);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
  }

  void move_to(std::string& out, int x, int y) {
    if (cursor_x == x && cursor_y == y) return;
    emit(out, chafa_term_info_emit_cursor_to_pos, static_cast<guint>(x), static_cast<guint>(y));
    cursor_x = x;
    cursor_y = y;
  }

  void colours(std::string& out, int new_fg, int new_bg) {
    if (new_fg == fg && new_bg == bg) return;
    if (caps.truecolor) {
      auto c = [](int packed, int shift) { return static_cast<guint8>(packed >> shift & 0xFF); };
      emit(out, chafa_term_info_emit_set_color_fgbg_direct, c(new_fg, 16), c(new_fg, 8),
           c(new_fg, 0), c(new_bg, 16), c(new_bg, 8), c(new_bg, 0));
    } else {
      emit(out, chafa_term_info_emit_set_color_fgbg_256, static_cast<guint8>(new_fg),
           static_cast<guint8>(new_bg));
    }
    fg = new_fg;
    bg = new_bg;
  }

  // The dots of one row of dots across the picture's cells (black outside
  // the picture).
  void dot_row(int y, std::uint8_t* row) {
    std::memset(row, 0, static_cast<std::size_t>(dots_wide()));
    const area& p = at.picture;
    if (y < p.y || y >= p.y + p.h) return;
    sample_dots(codes, p, y - p.y, row + (p.x - at.first_col * at.dot_cols));
  }

  bool row_changed(int cell_row, const std::bitset<screen_height>& changed) const {
    if (all) return true;
    auto [first, end] = sources[static_cast<std::size_t>(cell_row - at.first_row)];
    for (int y = first; y < end; ++y) {
      if (changed[static_cast<std::size_t>(y)]) return true;
    }
    return false;
  }

  void paint_symbols(const std::bitset<screen_height>& changed, std::string& out) {
    int wide = dots_wide(), cells = cells_wide();
    dots.resize(static_cast<std::size_t>(wide * at.dot_rows));
    for (int row = at.first_row; row < at.end_row; ++row) {
      if (!row_changed(row, changed)) continue;
      for (int j = 0; j < at.dot_rows; ++j)
        dot_row(row * at.dot_rows + j, &dots[static_cast<std::size_t>(j * wide)]);
      for (int cell = 0; cell < cells; ++cell) {
        int pattern = 0;
        for (int j = 0; j < at.dot_rows; ++j) {
          for (int i = 0; i < at.dot_cols; ++i) {
            int code = dots[static_cast<std::size_t>(j * wide + cell * at.dot_cols + i)];
            pattern |= code << (2 * (j * at.dot_cols + i));
          }
        }
        int& sent = sent_cells[static_cast<std::size_t>((row - at.first_row) * cells + cell)];
        if (sent == pattern) continue;
        sent = pattern;
        const look& l = looks->looks[static_cast<std::size_t>(pattern)];
        int x = at.first_col + cell;
        move_to(out, x, row);
        colours(out, l.fg, l.bg);
        out.append(l.text, static_cast<std::size_t>(l.length));
        // At the right edge the cursor stays put, or wraps: not known.
        cursor_x = x + 1 < at.size.cols ? x + 1 : -1;
      }
    }
  }

  ChafaCanvas* canvas(int cols, int rows) {
    auto it = canvases.find({cols, rows});
    if (it != canvases.end()) return it->second;
    ChafaCanvasConfig* config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, cols, rows);
    chafa_canvas_config_set_cell_geometry(config, at.dot_cols, at.dot_rows);
    chafa_canvas_config_set_pixel_mode(
        config, caps.mode == graphics::kitty ? CHAFA_PIXEL_MODE_KITTY : CHAFA_PIXEL_MODE_SIXELS);
    // Kitty takes the pixels as they are. A sixel image in 24-bit colour
    // makes chafa find a palette for every image, which takes it far too
    // long at 60 pictures a second; the 16 colours of the terminal's own
    // palette come close to the CGA's.
    chafa_canvas_config_set_canvas_mode(config, caps.mode == graphics::kitty
                                                    ? CHAFA_CANVAS_MODE_TRUECOLOR
                                                    : CHAFA_CANVAS_MODE_INDEXED_16);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    ChafaCanvas* made = chafa_canvas_new(config);
    chafa_canvas_config_unref(config);
    canvases[{cols, rows}] = made;
    return made;
  }

  // The images are tiles of this many cells across (and the band's rows
  // high), so that a star that moves costs one small image.
  static constexpr int tile_cells = 8;

  void paint_pixels(const std::bitset<screen_height>& changed, std::string& out) {
    int wide = dots_wide(), band = band_rows();
    std::size_t row_dots = static_cast<std::size_t>(wide * at.dot_rows);
    for (int top = at.first_row; top < at.end_row; top += band) {
      int rows = std::min(band, at.end_row - top);
      bool any = false;
      for (int row = top; row < top + rows; ++row) any = any || row_changed(row, changed);
      if (!any) continue;
      // Sixel images are cut to whole bands of 6 pixels.
      int height = rows * at.dot_rows;
      if (caps.mode == graphics::sixel) height = height / 6 * 6;
      if (height == 0) continue;
      dots.resize(static_cast<std::size_t>(height * wide));
      for (int y = 0; y < height; ++y)
        dot_row(top * at.dot_rows + y, &dots[static_cast<std::size_t>(y * wide)]);
      std::uint8_t* sent = &sent_dots[static_cast<std::size_t>(top - at.first_row) * row_dots];
      for (int first = 0; first < cells_wide(); first += tile_cells) {
        int cells = std::min(tile_cells, cells_wide() - first);
        std::size_t x0 = static_cast<std::size_t>(first * at.dot_cols);
        std::size_t w = static_cast<std::size_t>(cells * at.dot_cols);
        bool same = true;
        for (int y = 0; y < height && same; ++y) {
          std::size_t line = static_cast<std::size_t>(y * wide) + x0;
          same = std::memcmp(sent + line, &dots[line], w) == 0;
        }
        if (same) continue;
        rgba.resize(w * static_cast<std::size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
          std::size_t line = static_cast<std::size_t>(y * wide) + x0;
          std::memcpy(sent + line, &dots[line], w);
          for (std::size_t x = 0; x < w; ++x)
            put_rgba(&rgba[(static_cast<std::size_t>(y) * w + x) * 4], dots[line + x]);
        }
        ChafaCanvas* c = canvas(cells, rows);
        chafa_canvas_draw_all_pixels(c, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(),
                                     static_cast<gint>(w), height, static_cast<gint>(w * 4));
        move_to(out, at.first_col + first, top);
        if (caps.mode == graphics::kitty) {
          // Each tile's image has a number, so that the next one for the
          // tile takes its place instead of piling up in the terminal.
          unsigned id = 0x47000000u + static_cast<unsigned>(top * 256 + first / tile_cells);
          out += "\033_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\033\\";
          std::string begin =
              "\033_Ga=T,f=%1,s=%2,v=%3,c=%4,r=%5,i=" + std::to_string(id) + ",q=2,C=1,m=1\033\\";
          chafa_term_info_set_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1,
                                  begin.c_str(), nullptr);
        }
        GString* printed = chafa_canvas_print(c, info);
        out.append(printed->str, printed->len);
        g_string_free(printed, TRUE);
        // A sixel image leaves the cursor below itself.
        cursor_x = cursor_y = -1;
      }
    }
  }
};

painter::painter(const capabilities& caps, const layout& where) : impl_(std::make_unique<impl>()) {
  chafa_set_n_threads(1);
  impl& p = *impl_;
  p.caps = caps;
  p.at = where;
  p.info = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  int cells = p.cells_wide() * p.cells_high();
  if (caps.mode == graphics::symbols) {
    p.looks = &looks_for(caps);
    p.sent_cells.assign(static_cast<std::size_t>(cells), -1);
  } else {
    p.sent_dots.assign(static_cast<std::size_t>(cells) * where.dot_cols * where.dot_rows, 0xFF);
  }
  // The picture's rows under each row of cells.
  const area& pic = where.picture;
  for (int row = where.first_row; row < where.end_row; ++row) {
    int top = std::max(row * where.dot_rows, pic.y) - pic.y;
    int bottom = std::min((row + 1) * where.dot_rows, pic.y + pic.h) - pic.y;
    if (bottom <= top) {
      p.sources.emplace_back(0, 0);
      continue;
    }
    int first = top * screen_height / pic.h;
    int end = std::max((bottom - 1) * screen_height / pic.h + 1, bottom * screen_height / pic.h);
    p.sources.emplace_back(first, std::min(end, screen_height));
  }
}

painter::~painter() {
  for (auto& [rows, canvas] : impl_->canvases) chafa_canvas_unref(canvas);
  chafa_term_info_unref(impl_->info);
}

void painter::forget(std::string& out) {
  impl& p = *impl_;
  out += leaving_sequence(p.caps.mode);
  p.emit(out, chafa_term_info_emit_reset_attributes);
  if (p.caps.truecolor)
    p.emit(out, chafa_term_info_emit_set_color_bg_direct, guint8{0}, guint8{0}, guint8{0});
  else
    p.emit(out, chafa_term_info_emit_set_color_bg_256, guint8{16});
  p.emit(out, chafa_term_info_emit_clear);
  p.cursor_x = p.cursor_y = p.fg = p.bg = -1;
  std::fill(p.sent_cells.begin(), p.sent_cells.end(), -1);
  std::fill(p.sent_dots.begin(), p.sent_dots.end(), 0xFF);
  p.all = true;
}

void painter::paint(const std::uint8_t* picture, const std::bitset<screen_height>& changed,
                    std::string& out) {
  impl& p = *impl_;
  if (p.at.too_small || p.cells_wide() <= 0 || p.cells_high() <= 0) return;
  for (int y = 0; y < screen_height; ++y) {
    if (p.all || changed[static_cast<std::size_t>(y)]) decode_row(picture, y, p.codes[y]);
  }
  if (p.caps.mode == graphics::symbols)
    p.paint_symbols(changed, out);
  else
    p.paint_pixels(changed, out);
  p.all = false;
}

std::string too_small_screen(const layout& where) {
  std::string message =
      "Gridfall needs a bigger terminal: at least " + std::to_string(where.need_cols) + " x " +
      std::to_string(where.need_rows) + " (this one is " + std::to_string(where.size.cols) + " x " +
      std::to_string(where.size.rows) + "). Enlarge the window or make the font smaller.";
  // The words in lines that fit, each line centred.
  std::vector<std::string> lines;
  std::size_t width = static_cast<std::size_t>(where.size.cols);
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = std::min(message.size(), at + width);
    if (end < message.size()) {
      std::size_t space = message.rfind(' ', end);
      if (space != std::string::npos && space > at) end = space;
    }
    lines.push_back(message.substr(at, end - at));
    at = end;
    while (at < message.size() && message[at] == ' ') ++at;
  }
  std::string out = "\033[0m\033[2J";
  int n = static_cast<int>(lines.size());
  int top = std::max(0, (where.size.rows - n) / 2);
  for (int i = 0; i < n && top + i < where.size.rows; ++i) {
    const std::string& text = lines[static_cast<std::size_t>(i)];
    int left = std::max(0, (where.size.cols - static_cast<int>(text.size())) / 2);
    out += "\033[" + std::to_string(top + i + 1) + ";" + std::to_string(left + 1) + "H" + text;
  }
  return out;
}

std::string_view leaving_sequence(graphics mode) {
  return mode == graphics::kitty ? "\033_Ga=d,d=A,q=2\033\\" : "";
}

} // namespace platform::term
