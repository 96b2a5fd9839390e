// The CGA adapter's video memory in its 320 x 200 four-colour mode: 16 KiB,
// even scan lines from offset 0, odd ones from 8192, 80 bytes a line, four
// pixels a byte with the leftmost in the top two bits. It is the one picture:
// the plotter writes it byte by byte and the graphics library draws into it.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int video_size = 16384;
inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;

// The picture as it stands now.
extern std::uint8_t video_memory[video_size];

// For a host that shows the picture as a monitor would (see
// platform/hosts/shared/refresh.h): while `video_tracking` holds, every write
// leaves in `video_lit` the last non-zero colour of each pixel that it lit,
// and marks its byte in `video_touched`, a bit a byte. A host without a
// display leaves it off and the writes do no more than write.
extern bool video_tracking;
extern std::uint8_t video_lit[video_size];
extern std::uint64_t video_touched[video_size / 64];

// Work done on video memory, in byte accesses; the pace of an emulated PC is
// charged from it.
extern std::uint64_t video_accesses;
// Of these, the ones made through the far pointer of `cga_memory()`, that is
// by the game's own plotter rather than by the graphics library's routines;
// the two run at very different speeds on the PC.
extern std::uint64_t video_far_accesses;

inline std::uint8_t video_read(unsigned index) {
  ++video_accesses;
  return video_memory[index % video_size];
}

// The two-bit pixels of a byte that are not 0, as a mask of their bits.
constexpr std::uint8_t lit_mask(unsigned value) {
  return static_cast<std::uint8_t>(((value | value >> 1) & 0x55) * 3);
}

// What the refresh would show of a byte after a write of `value`: the pixels
// that are not 0 replace what it had.
constexpr std::uint8_t lit_after(std::uint8_t lit, std::uint8_t value) {
  std::uint8_t mask = lit_mask(value);
  return static_cast<std::uint8_t>((lit & ~mask) | (value & mask));
}

// Stores a byte and the refresh tracking that its writes leave, without
// counting an access: for the graphics library's block routines, which work
// a byte at a time and charge their accesses with video_charge.
inline void video_store(unsigned index, std::uint8_t value, std::uint8_t lit) {
  video_memory[index] = value;
  if (!video_tracking) return;
  video_lit[index] = lit;
  video_touched[index / 64] |= std::uint64_t{1} << (index % 64);
}

inline void video_charge(std::uint64_t accesses) {
  video_accesses += accesses;
}

inline void video_write(unsigned index, std::uint8_t value) {
  ++video_accesses;
  index %= video_size;
  video_store(index, value, video_tracking ? lit_after(video_lit[index], value) : 0);
}

// A byte of video memory, as seen through a far pointer into segment B800.
struct video_byte {
  unsigned index;
  operator std::uint8_t() const {
    ++video_far_accesses;
    return video_read(index);
  }
  video_byte& operator=(std::uint8_t value) {
    ++video_far_accesses;
    video_write(index, value);
    return *this;
  }
};

// A far pointer to the start of the adapter's memory.
struct video_pointer {
  video_byte operator[](int index) const { return {static_cast<unsigned>(index)}; }
};

inline video_pointer cga_memory() {
  return {};
}

// Offset of the byte that holds pixel (x, y), and the colour code of pixel x
// in a picture of that layout.
constexpr unsigned video_offset(int x, int y) {
  return static_cast<unsigned>((y & 1) * 8192 + (y >> 1) * 80 + (x >> 2));
}
constexpr int pixel_in(const std::uint8_t* picture, int x, int y) {
  return picture[video_offset(x, y)] >> (2 * (3 - (x & 3))) & 3;
}
inline int pixel(int x, int y) {
  return pixel_in(video_memory, x, y);
}

// Starts a new refresh period: the lit picture becomes the current one and
// no byte counts as touched.
void video_refreshed();

// Clears the picture and the tracking (a new run).
void video_reset();

} // namespace platform
