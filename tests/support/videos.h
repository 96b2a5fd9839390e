// Videos read back for the tests: what ffprobe says of a file, and its frames
// decoded by ffmpeg (Debian's ffmpeg package), to set beside the pictures
// that they were made from.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/hosts/shared/scale.h"
#include "platform/pc/video.h"

namespace videos {

// What a command printed on its standard output.
inline std::string output_of(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
      text.append(chunk, got);
    ::pclose(pipe);
  }
  return text;
}

struct probed {
  int width = 0, height = 0;
  long frames = 0;
  double seconds = 0; // the length that the file gives
  std::string codec;
};

inline probed probe(const std::string& file) {
  std::string text =
      output_of("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                "stream=codec_name,width,height,nb_read_frames:format=duration -of default=nw=1 '" +
                file + "' 2>/dev/null");
  probed p;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq), value = line.substr(eq + 1);
    if (name == "width") p.width = std::atoi(value.c_str());
    if (name == "height") p.height = std::atoi(value.c_str());
    if (name == "nb_read_frames") p.frames = std::atol(value.c_str());
    if (name == "duration") p.seconds = std::atof(value.c_str());
    if (name == "codec_name") p.codec = value;
  }
  return p;
}

// The frames of a video as 8-bit RGB, each width x height x 3 bytes.
inline std::vector<std::string> frames_of(const std::string& file, int width, int height) {
  std::string bytes =
      output_of("ffmpeg -v error -i '" + file + "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null");
  std::vector<std::string> frames;
  std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    frames.push_back(bytes.substr(at, size));
  return frames;
}

// A picture (video memory's layout) as the video scales it, 8-bit RGB.
inline std::string scaled(const std::uint8_t* picture, int width, int height,
                          platform::scaling mode) {
  std::vector<std::uint32_t> canvas(static_cast<std::size_t>(width) *
                                    static_cast<std::size_t>(height));
  platform::scaled_picture s;
  platform::scale_place(s, width, height, mode, canvas.data(), static_cast<std::size_t>(width));
  platform::scale_update(s, picture, true);
  std::string rgb;
  for (auto c : canvas) {
    rgb += static_cast<char>(c >> 16 & 0xFF);
    rgb += static_cast<char>(c >> 8 & 0xFF);
    rgb += static_cast<char>(c & 0xFF);
  }
  return rgb;
}

// The mean difference of two RGB pictures, a channel of a pixel.
inline double difference(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
  return sum / static_cast<double>(a.size());
}

} // namespace videos
