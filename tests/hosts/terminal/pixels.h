// What a terminal with kitty's graphics or with sixel would show of what the
// terminal host sends it, pixel by pixel, as the PC's colour codes: a small
// model of both protocols as far as the host uses them (kitty: one image
// placed over cells, scaled to them without blending, its frame edited with
// PNG data; sixel: images drawn from the cursor's cell, "transparent"
// background, the four colour registers, runs, bands), fed whole sequences.
// A sixel terminal may also be one that keeps one image a cell, as mlterm
// does: an image replaces the picture of each cell it covers, so that where
// it is transparent the cell shows what the screen showed when last drawn,
// not what an image since then put there.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hosts/terminal/layout.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace terminal_test {

inline std::string from_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  int bits = 0, count = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;
    bits = bits << 6 | v;
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>(bits >> count & 0xFF);
    }
  }
  return out;
}

// The CGA code of an RGB colour; -1 for none of them.
inline int code_of(int r, int g, int b) {
  for (int c = 0; c < 4; ++c) {
    if (platform::cga_rgb(c) == static_cast<std::uint32_t>(r << 16 | g << 8 | b)) return c;
  }
  return -1;
}

struct pixel_screen {
  int width, height, cell_w, cell_h;
  std::vector<int> pixels; // -1: never drawn
  int col = 0, row = 0;
  // Kitty's image: its pixels (-2 transparent), where it is placed, and
  // over how many cells.
  int image_w = 0, image_h = 0;
  std::vector<int> image;
  bool placed = false;
  int place_col = 0, place_row = 0, place_c = 0, place_r = 0, offset_x = 0, offset_y = 0;
  std::string chunks, first_keys;
  int transmits = 0, edits = 0, sixels = 0;
  // Sixel images replace the cells' pictures; the screen as last drawn, and
  // the cells that an image covered since.
  bool replacing = false;
  std::vector<int> drawn;
  std::vector<bool> covered;

  explicit pixel_screen(const platform::term::layout& l)
      : width(l.size.cols * l.cell_width), height(l.size.rows * l.cell_height),
        cell_w(l.cell_width), cell_h(l.cell_height),
        pixels(static_cast<std::size_t>(width * height), -1) {}

  // The screen is drawn as it now is.
  void draw() {
    drawn = pixels;
    covered.assign(static_cast<std::size_t>(width / cell_w * (height / cell_h)), false);
  }

  // An image of `w` x `h` pixels from the cursor's cell replaces the
  // pictures of the cells it covers.
  void replace_cells(int w, int h) {
    if (drawn.empty()) draw();
    int cols = width / cell_w;
    for (int r = row; r < std::min(height / cell_h, row + (h + cell_h - 1) / cell_h); ++r) {
      for (int c = col; c < std::min(cols, col + (w + cell_w - 1) / cell_w); ++c) {
        std::size_t cell = static_cast<std::size_t>(r * cols + c);
        if (covered[cell]) {
          for (int y = r * cell_h; y < (r + 1) * cell_h; ++y) {
            std::size_t at = static_cast<std::size_t>(y * width + c * cell_w);
            std::copy(&drawn[at], &drawn[at] + cell_w, &pixels[at]);
          }
        }
        covered[cell] = true;
      }
    }
  }

  // The pixel that the screen shows: kitty's image over the rest.
  int at(int x, int y) const {
    if (placed) {
      int left = place_col * cell_w + offset_x, top = place_row * cell_h + offset_y;
      int w = place_c ? place_c * cell_w - offset_x : image_w;
      int h = place_r ? place_r * cell_h - offset_y : image_h;
      if (x >= left && x < left + w && y >= top && y < top + h) {
        int v = image[static_cast<std::size_t>((y - top) * image_h / h * image_w +
                                               (x - left) * image_w / w)];
        if (v != -2) return v;
      }
    }
    return pixels[static_cast<std::size_t>(y * width + x)];
  }

  static std::map<std::string, int> keys_of(std::string_view text) {
    std::map<std::string, int> keys;
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find(',', at);
      if (end == std::string_view::npos) end = text.size();
      std::string_view pair = text.substr(at, end - at);
      std::size_t eq = pair.find('=');
      if (eq != std::string_view::npos) {
        std::string value(pair.substr(eq + 1));
        keys[std::string(pair.substr(0, eq))] =
            value.size() == 1 && !isdigit(value[0]) ? value[0] : std::stoi(value);
      }
      at = end + 1;
    }
    return keys;
  }

  // A PNG as codes, -2 where transparent.
  static std::optional<std::vector<int>> decode_png(const std::string& data, int& w, int& h) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) return std::nullopt;
    png.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
    w = static_cast<int>(png.width);
    h = static_cast<int>(png.height);
    std::vector<int> codes;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
      codes.push_back(rgba[i + 3] == 0 ? -2 : code_of(rgba[i], rgba[i + 1], rgba[i + 2]));
    return codes;
  }

  void kitty(std::string_view body) {
    std::size_t semi = body.find(';');
    std::string_view control = body.substr(0, semi);
    std::string_view payload = semi == std::string_view::npos ? "" : body.substr(semi + 1);
    auto keys = keys_of(control);
    if (chunks.empty() && first_keys.empty()) {
      first_keys = std::string(control);
    } else if (keys_of(first_keys)["a"] == 'f') {
      // Kitty takes a piece that does not say that it edits the frame for a
      // piece of an image, or of a new frame.
      EXPECT_TRUE(keys["a"] == 'f' && keys["r"] == 1) << "a frame's data in pieces: " << control;
    }
    chunks += payload;
    if (keys.count("m") && keys["m"] == 1) return;
    auto first = keys_of(first_keys);
    std::string data = from_base64(chunks);
    chunks.clear();
    first_keys.clear();
    int action = first.count("a") ? first["a"] : 't';
    if (action == 'd') {
      placed = false;
      return;
    }
    int w = 0, h = 0;
    auto codes = decode_png(data, w, h);
    ASSERT_TRUE(codes) << "not a PNG";
    if (action == 'T') {
      ++transmits;
      image_w = w;
      image_h = h;
      image = *codes;
      placed = true;
      place_col = col;
      place_row = row;
      place_c = first.count("c") ? first["c"] : 0;
      place_r = first.count("r") ? first["r"] : 0;
      offset_x = first.count("X") ? first["X"] : 0;
      offset_y = first.count("Y") ? first["Y"] : 0;
    } else if (action == 'f') {
      ++edits;
      int x0 = first["x"], y0 = first["y"];
      ASSERT_LE(x0 + w, image_w);
      ASSERT_LE(y0 + h, image_h);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          int v = (*codes)[static_cast<std::size_t>(y * w + x)];
          if (v != -2) image[static_cast<std::size_t>((y0 + y) * image_w + x0 + x)] = v;
        }
      }
    }
  }

  void sixel(std::string_view body) {
    ++sixels;
    std::size_t q = body.find('q');
    ASSERT_NE(q, std::string_view::npos);
    EXPECT_EQ(body.substr(0, q), "0;1;0") << "transparent background";
    std::map<int, int> registers;
    int colour = 0, x = 0, band = 0;
    int left = col * cell_w, top = row * cell_h;
    auto number = [&](std::size_t& i) {
      int n = 0;
      while (i < body.size() && isdigit(body[i])) n = n * 10 + (body[i++] - '0');
      return n;
    };
    for (std::size_t i = q + 1; i < body.size();) {
      char c = body[i];
      if (c == '"') {
        int raster[4] = {};
        for (int& v : raster) {
          ++i;
          v = number(i);
        }
        if (replacing) replace_cells(raster[2], raster[3]);
      } else if (c == '#') {
        ++i;
        int n = number(i);
        if (i < body.size() && body[i] == ';') {
          int p[4];
          for (int& v : p) {
            ++i;
            v = number(i);
          }
          // Sixel's percentages: the CGA colour they round to.
          registers[n] = -1;
          for (int code = 0; code < 4; ++code) {
            std::uint32_t rgb = platform::cga_rgb(code);
            auto percent = [&](int shift) {
              return static_cast<int>((rgb >> shift & 0xFF) * 100 + 127) / 255;
            };
            if (percent(16) == p[1] && percent(8) == p[2] && percent(0) == p[3])
              registers[n] = code;
          }
        }
        colour = n;
      } else if (c == '$') {
        x = 0;
        ++i;
      } else if (c == '-') {
        x = 0;
        ++band;
        ++i;
      } else {
        int count = 1;
        if (c == '!') {
          ++i;
          count = number(i);
          c = body[i];
        }
        ++i;
        int bits = c - 63;
        for (int k = 0; k < count; ++k, ++x) {
          for (int b = 0; b < 6; ++b) {
            if (!(bits >> b & 1)) continue;
            int px = left + x, py = top + band * 6 + b;
            ASSERT_TRUE(px < width && py < height) << px << "," << py;
            pixels[static_cast<std::size_t>(py * width + px)] = registers.at(colour);
          }
        }
      }
    }
  }

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes[i] != 0x1B) {
        ++i;
        continue;
      }
      char kind = i + 1 < bytes.size() ? bytes[i + 1] : 0;
      if (kind == '_' || kind == 'P') {
        std::size_t end = bytes.find("\x1b\\", i + 2);
        ASSERT_NE(end, std::string_view::npos);
        std::string_view body = bytes.substr(i + 2, end - i - 2);
        if (kind == '_' && body.starts_with("G")) kitty(body.substr(1));
        if (kind == 'P') sixel(body);
        i = end + 2;
      } else if (kind == '[') {
        std::size_t j = i + 2;
        while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F) ++j;
        std::string parameters(bytes.substr(i + 2, j - i - 2));
        if (j < bytes.size() && bytes[j] == 'H') {
          auto semi = parameters.find(';');
          row = std::stoi(parameters.substr(0, semi)) - 1;
          col = std::stoi(parameters.substr(semi + 1)) - 1;
        }
        if (j < bytes.size() && bytes[j] == 'J') std::fill(pixels.begin(), pixels.end(), 0);
        i = j + 1;
      } else {
        i += 2;
      }
    }
  }
};

// How many of the picture's pixels on the screen are not those of the PC's
// picture `codes` (the PC's pixels at the layout's whole factors); the first
// few are reported.
inline int
wrong_pixels(const pixel_screen& s, const platform::term::layout& l,
             const std::uint8_t (&codes)[platform::screen_height][platform::screen_width]) {
  int wrong = 0;
  for (int y = 0; y < l.picture.h; ++y) {
    for (int x = 0; x < l.picture.w; ++x) {
      int want = codes[y / l.scale_y][x / l.scale_x];
      int shown = s.at(l.picture.x + x, l.picture.y + y);
      if (shown != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << shown << " instead of " << want;
    }
  }
  return wrong;
}

} // namespace terminal_test
