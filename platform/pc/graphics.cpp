#include "platform/pc/graphics.h"

#include <algorithm>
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
  // A write of 0 a byte: nothing is lit by it.
  for (unsigned i = 0; i < platform::video_size; ++i)
    platform::video_store(i, 0, platform::video_lit[i]);
  platform::video_charge(platform::video_size);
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
  std::uint64_t reads = 0;
  for (int j = 0; j < header.height; ++j) {
    std::uint8_t* row = bytes + j * row_bytes(header.width);
    int y = top + j;
    if (y < 0 || y >= platform::screen_height) continue;
    for (int i = 0; i < header.width; ++i) {
      int x = left + i;
      if (x < 0 || x >= platform::screen_width) continue;
      int colour = platform::pixel(x, y);
      row[i / 4] = static_cast<std::uint8_t>(row[i / 4] | colour << (2 * (3 - i % 4)));
      ++reads;
    }
  }
  // A read a pixel, as the routine's pixel loop makes them.
  platform::video_charge(reads);
}

namespace {

// Mixes the image's pixels into what the screen has, as putimage's
// operation says: 0 copy, 1 xor, 2 or, 3 and, 4 the inverse.
std::uint8_t mix(std::uint8_t image, std::uint8_t old, int op) {
  switch (op) {
  case 1:
    return image ^ old;
  case 2:
    return image | old;
  case 3:
    return image & old;
  case 4:
    return static_cast<std::uint8_t>(~image);
  default:
    return image;
  }
}

// Sets the pixels `covered` of a byte of the screen from `image`, as if one
// pixel after another from the left: each write shows the byte with the
// pixels before it set, so every pixel of the byte but the first one set shows
// its old colour in one of them, and the last write shows the byte as it ends.
void set_pixels(unsigned at, std::uint8_t image, std::uint8_t covered, std::uint8_t first_pixel,
                int op) {
  std::uint8_t old = platform::video_memory[at];
  auto next = static_cast<std::uint8_t>((old & ~covered) | (mix(image, old, op) & covered));
  std::uint8_t lit = 0;
  if (platform::video_tracking) {
    lit =
        platform::lit_after(platform::lit_after(platform::video_lit[at], old & ~first_pixel), next);
  }
  platform::video_store(at, next, lit);
}

} // namespace

void putimage(std::int16_t left, std::int16_t top, const void* buffer, std::int16_t op) {
  image_header header;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  std::memcpy(&header, bytes, sizeof header);
  bytes += sizeof header;
  // The columns of the screen that the image covers.
  int from = std::max<int>(left, 0);
  int to = std::min<int>(left + header.width, platform::screen_width) - 1;
  if (from > to) return;
  const int row_size = row_bytes(header.width);
  // The screen's bytes from the one that holds the first column to the one
  // that holds the last; the image's pixel at the first byte's first pixel,
  // and how far its pixels lie from the screen's byte boundaries.
  int start = from & ~3, end = to & ~3, i = start - left, shift = 2 * (i & 3);
  auto head = static_cast<std::uint8_t>(0xFF >> 2 * (from - start));
  auto tail = static_cast<std::uint8_t>(0xFF << 2 * (end + 3 - to));
  const int first_byte = i >> 2;
  std::uint64_t pixels = 0;
  for (int j = 0; j < header.height; ++j) {
    int y = top + j;
    if (y < 0 || y >= platform::screen_height) continue;
    // The image's bytes under the screen's, 0 beyond its row, so that four
    // pixels of the image can be read at any byte of the screen.
    std::uint8_t row[82] = {};
    const std::uint8_t* source = bytes + j * row_size;
    for (int n = 0; n <= (end - start) / 4 + 1; ++n) {
      int k = first_byte + n;
      if (k >= 0 && k < row_size) row[n] = source[k];
    }
    auto four_pixels = [&](int n) {
      return static_cast<std::uint8_t>((row[n] << 8 | row[n + 1]) << shift >> 8);
    };
    unsigned at = platform::video_offset(start, y);
    int k = 0;
    if (start == end) {
      set_pixels(at, four_pixels(k), head & tail,
                 static_cast<std::uint8_t>(0xC0 >> 2 * (from - start)), op);
    } else {
      set_pixels(at, four_pixels(k), head, static_cast<std::uint8_t>(0xC0 >> 2 * (from - start)),
                 op);
      // The bytes between are covered whole: a copy with nothing to keep
      // track of is a plain store.
      if (op == 0 && !platform::video_tracking) {
        for (int x = start + 4; x < end; x += 4) platform::video_memory[++at] = four_pixels(++k);
      } else {
        for (int x = start + 4; x < end; x += 4) set_pixels(++at, four_pixels(++k), 0xFF, 0xC0, op);
      }
      set_pixels(++at, four_pixels(++k), tail, 0xC0, op);
    }
    pixels += static_cast<std::uint64_t>(to - from + 1);
  }
  // Each pixel is a read and a write of its byte, and one more read where the
  // operation mixes in what was there.
  platform::video_charge(pixels * (op >= 1 && op <= 3 ? 3 : 2));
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
