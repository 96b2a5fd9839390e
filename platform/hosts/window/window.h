// The window host: the game in a window of its own (SDL2), at the pace of the
// emulated PC (platform/pc/pace.h), shown as a CGA monitor would have shown
// it. Besides its entry in the table of hosts and its opener, what is
// declared here is for its tests; its options and remembered settings are in
// settings.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/hosts/window/settings.h"
#include "platform/pc/host.h"
#include "platform/run/options.h"

namespace platform {

// Opens the window with the run's options and the window's own, where it
// leaves its size, place and full screen as it closes; null, with `why`,
// when there is no display or it gives no window.
std::unique_ptr<host> open_window(const options& run, window_options& chosen, std::string& why);
// Whether a display is named, for --host auto.
bool window_suits(std::string& why);

inline constexpr host_kind window_kind{
    "window", declare_host<window_options, window_rows, open_window>, window_suits};

// What the open window shows, read back from its renderer, the black bars
// included: 0xRRGGBB a pixel, row by row.
struct window_picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};
std::optional<window_picture> window_read_back();

// SDL's id of the open window; 0 when none is open.
std::uint32_t window_id();

// What the open window's refreshes have cost so far (with none open, what the
// last one's cost): the pictures drawn whole (at the start, and after the
// window changed), the refreshes that sent what changed and those that found
// nothing to send, and for the refreshes that sent what changed, the window
// pixels scaled and the bytes sent to the window.
struct window_counts {
  std::uint64_t wholes = 0, sent = 0, idle = 0, pixels_scaled = 0, bytes_sent = 0;
  // When the last refresh that sent something was sent.
  std::chrono::steady_clock::time_point last_sent;
};
window_counts window_costs();

// The open window's title, as the title bar shows it.
std::string window_title();

// Called at each look at the events while the game is paused, for the tests
// (null: none).
void set_pause_watch(void (*watch)());

// The clock whose time of day names the screenshots (std::time's; null puts
// it back).
void set_screenshot_clock(std::time_t (*clock)());

} // namespace platform
