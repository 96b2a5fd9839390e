// A run as a video file, through FFmpeg's libraries: the CGA picture at the
// emulated PC's moments, made into frames at a steady rate, each frame the
// picture as it stood at its moment, scaled to its 4 : 3 place and encoded.
// The file's ending names its form:
// - .mp4: H.264 in 4:2:0, 60 frames a second, what phones and chat programs
//   play. The file is written in fragments (one each two seconds, at a key
//   frame), so that a run that is killed leaves a file that plays up to its
//   last whole fragment.
// - .webm: VP9, 60 frames a second, likewise playable as far as it was
//   written.
// - .gif: the four colours exactly, 50 frames a second (a GIF's delays are in
//   hundredths, and players show a delay under two as ten), scaled by the
//   nearest pixel, since mixed colours are not the four.
// The others are scaled sharp, as the window scales them (scale.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/run/video_file.h"

namespace platform {

struct video_file;
struct video_closer {
  void operator()(video_file* video) const;
};
using video_writer = std::unique_ptr<video_file, video_closer>;

// Makes the file and writes the head of the video; nothing, with `why`
// naming the file and the reason, when it cannot (the file made is removed).
// A file dropped without close_video() is left as far as it was written.
video_writer open_video(const std::string& file, int width, int height, std::string& why);

// The picture (video memory's layout) stands from `moment` on (the emulated
// time since the run began): every frame before that moment that is not yet
// written shows the picture given before (the first, the black screen), with
// the pixels lit by the pictures given since the frame before it, as a
// display refreshing at the frames' moments shows them (refresh.h).
// Moments never go back; one that does counts as the one before. False when
// the file could not be written: the fault is told on stderr once, and the
// video is written no more.
bool video_picture(video_file& video, const std::uint8_t* picture, std::chrono::nanoseconds moment);

// Ends the video at `end`: the frames up to it show the last picture, which
// has one frame at least (after `end` if need be), the encoder gives what it
// holds, and the file is closed.
// False when it could not be written (told on stderr, once).
bool close_video(video_writer video, std::chrono::nanoseconds end);

// For the bench: a writer that makes the same frames as an .mp4's and
// writes them to `fd` as they are, raw YUV 4:2:0 (the form that the encoder
// is given), instead of encoding them.
video_writer open_raw_video(int fd, int width, int height, std::string& why);

// Drops a video that a run that did not begin had opened: its file is
// removed when the run made it.
void drop_video(video_writer video);

// The frames given to the encoder so far.
long video_frames(const video_file& video);

} // namespace platform
