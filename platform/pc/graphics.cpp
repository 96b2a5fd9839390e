#include "platform/pc/graphics.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/pc/font.h"
#include "platform/pc/video.h"

namespace {

std::int16_t drawing_colour = 3;
std::int16_t fill_colour = 3;

bool on_screen(int x, int y) {
  return x >= 0 && x < platform::screen_width && y >= 0 && y < platform::screen_height;
}

int get_pixel(int x, int y) {
  unsigned index = platform::video_offset(x, y);
  return platform::video_read(index) >> (2 * (3 - (x & 3))) & 3;
}

void put_pixel(int x, int y, int colour) {
  if (!on_screen(x, y)) return;
  unsigned index = platform::video_offset(x, y);
  int shift = 2 * (3 - (x & 3));
  auto byte = platform::video_read(index);
  byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | (colour & 3) << shift);
  platform::video_write(index, byte);
}

// A saved image: its width and height, then its rows, four pixels a byte.
struct image_header {
  std::uint16_t width, height;
};

int row_bytes(int width) {
  return (width + 3) / 4;
}

} // namespace

void CGA_driver() {}

int registerbgidriver(void (*driver)()) {
  return driver == CGA_driver ? 1 : -1;
}

void initgraph(std::int16_t* driver, std::int16_t* mode, const char*) {
  if (driver) *driver = 1;
  if (mode) *mode = 1;
  drawing_colour = 3;
  fill_colour = 3;
  cleardevice();
}

void cleardevice() {
  for (unsigned i = 0; i < platform::video_size; ++i) platform::video_write(i, 0);
}

void setcolor(std::int16_t color) {
  drawing_colour = static_cast<std::int16_t>(color & 3);
}

std::int16_t getcolor() {
  return drawing_colour;
}

void outtextxy(std::int16_t x, std::int16_t y, const char* text) {
  for (int cell = 0; text[cell] != '\0'; ++cell) {
    const std::uint8_t* rows = platform::glyph(static_cast<unsigned char>(text[cell]));
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (rows[row] & (0x80 >> col)) put_pixel(x + cell * 8 + col, y + row, drawing_colour);
      }
    }
  }
}

std::uint16_t imagesize(std::int16_t left, std::int16_t top, std::int16_t right,
                        std::int16_t bottom) {
  int width = right >= left ? right - left + 1 : 0;
  int height = bottom >= top ? bottom - top + 1 : 0;
  return static_cast<std::uint16_t>(sizeof(image_header) + height * row_bytes(width));
}

void getimage(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
              void* buffer) {
  image_header header{static_cast<std::uint16_t>(right >= left ? right - left + 1 : 0),
                      static_cast<std::uint16_t>(bottom >= top ? bottom - top + 1 : 0)};
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::memcpy(bytes, &header, sizeof header);
  bytes += sizeof header;
  std::memset(bytes, 0, header.height * row_bytes(header.width));
  for (int j = 0; j < header.height; ++j) {
    std::uint8_t* row = bytes + j * row_bytes(header.width);
    for (int i = 0; i < header.width; ++i) {
      int x = left + i, y = top + j;
      int colour = on_screen(x, y) ? get_pixel(x, y) : 0;
      row[i / 4] = static_cast<std::uint8_t>(row[i / 4] | colour << (2 * (3 - i % 4)));
    }
  }
}

void putimage(std::int16_t left, std::int16_t top, const void* buffer, std::int16_t op) {
  image_header header;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::memcpy(&header, bytes, sizeof header);
  bytes += sizeof header;
  for (int j = 0; j < header.height; ++j) {
    const std::uint8_t* row = bytes + j * row_bytes(header.width);
    for (int i = 0; i < header.width; ++i) {
      int x = left + i, y = top + j;
      if (!on_screen(x, y)) continue;
      int colour = row[i / 4] >> (2 * (3 - i % 4)) & 3;
      switch (op) {
      case 1:
        colour ^= get_pixel(x, y);
        break;
      case 2:
        colour |= get_pixel(x, y);
        break;
      case 3:
        colour &= get_pixel(x, y);
        break;
      case 4:
        colour ^= 3;
        break;
      default:
        break;
      }
      put_pixel(x, y, colour);
    }
  }
}

// The outline of an ellipse that looks round on the PC's screen, whose
// pixels are taller than wide (320 x 200 on a 4 : 3 tube): the vertical
// radius is five sixths of the horizontal one. The outline is 8-connected,
// which closes it to a 4-connected fill.
void circle(std::int16_t x, std::int16_t y, std::int16_t radius) {
  long rx = radius < 0 ? 0 : radius;
  long ry = (rx * 5 + 3) / 6;
  auto plot4 = [&](long dx, long dy) {
    put_pixel(static_cast<int>(x + dx), static_cast<int>(y + dy), drawing_colour);
    put_pixel(static_cast<int>(x - dx), static_cast<int>(y + dy), drawing_colour);
    put_pixel(static_cast<int>(x + dx), static_cast<int>(y - dy), drawing_colour);
    put_pixel(static_cast<int>(x - dx), static_cast<int>(y - dy), drawing_colour);
  };
  if (rx == 0 || ry == 0) {
    for (long dx = 0; dx <= rx; ++dx) plot4(dx, 0);
    return;
  }
  // The midpoint algorithm, every decision value scaled by 4 to stay whole.
  long rx2 = rx * rx, ry2 = ry * ry;
  long dx = 0, dy = ry;
  long px = 0, py = 2 * rx2 * dy;
  long p = 4 * ry2 - 4 * rx2 * ry + rx2;
  plot4(dx, dy);
  while (px < py) {
    ++dx;
    px += 2 * ry2;
    if (p < 0) {
      p += 4 * (ry2 + px);
    } else {
      --dy;
      py -= 2 * rx2;
      p += 4 * (ry2 + px - py);
    }
    plot4(dx, dy);
  }
  p = ry2 * (2 * dx + 1) * (2 * dx + 1) + 4 * rx2 * (dy - 1) * (dy - 1) - 4 * rx2 * ry2;
  while (dy > 0) {
    --dy;
    py -= 2 * rx2;
    if (p > 0) {
      p += 4 * (rx2 - py);
    } else {
      ++dx;
      px += 2 * ry2;
      p += 4 * (rx2 - py + px);
    }
    plot4(dx, dy);
  }
}

void setfillstyle(std::int16_t pattern, std::int16_t color) {
  // Only the empty and the solid pattern exist here; the empty one fills with
  // the background.
  fill_colour = static_cast<std::int16_t>(pattern == 0 ? 0 : color & 3);
}

// Paints the 4-connected region around the seed that is bounded by the border
// colour and the screen's edges, span by span from a stack of its own.
void floodfill(std::int16_t x, std::int16_t y, std::int16_t border) {
  border = static_cast<std::int16_t>(border & 3);
  if (!on_screen(x, y) || get_pixel(x, y) == border) return;
  static std::vector<bool> done;
  static std::vector<std::pair<std::int16_t, std::int16_t>> stack;
  done.assign(platform::screen_width * platform::screen_height, false);
  stack.clear();
  auto open = [&](int px, int py) {
    return !done[py * platform::screen_width + px] && get_pixel(px, py) != border;
  };
  stack.emplace_back(x, y);
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!open(sx, sy)) continue;
    int l = sx, r = sx;
    while (l > 0 && open(l - 1, sy)) --l;
    while (r < platform::screen_width - 1 && open(r + 1, sy)) ++r;
    for (int px = l; px <= r; ++px) {
      done[sy * platform::screen_width + px] = true;
      put_pixel(px, sy, fill_colour);
    }
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= platform::screen_height) continue;
      for (int px = l; px <= r; ++px) {
        if (open(px, ny) && (px == l || !open(px - 1, ny)))
          stack.emplace_back(static_cast<std::int16_t>(px), static_cast<std::int16_t>(ny));
      }
    }
  }
}
