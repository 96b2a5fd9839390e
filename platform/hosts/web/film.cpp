// The page's video of a run (--video FILE.webm in the web build): the frames
// made as every video writer makes them (platform/hosts/shared/frames.h), in
// I420 at 60 frames a second, handed one at a time to the page's film
// (film.js), which encodes them with the browser's own encoder (WebCodecs)
// and keeps the file. The page offers it after a game: a headless replay of
// the game's keys, as fast as the encoder takes the frames.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hosts/shared/frames.h"
#include "platform/hosts/shared/video.h"

// The film's side, in JavaScript (library.js).
extern "C" {
int web_film_open(int width, int height, int rate);
void web_film_frame(const std::uint8_t* planes, double frame, int changed);
void web_film_close(double frames);
void web_film_drop();
}

namespace platform {

struct video_file {
  film_frames film;
  // The frame's three planes, one after the other.
  std::vector<std::uint8_t> planes;
  frame_planes parts;
};

void video_closer::operator()(video_file* video) const {
  delete video;
}

namespace {

// Hands the next frame to the page, whose encoder takes it in; a page whose
// encoder is behind gives the browser its thread meanwhile.
void write_frame(video_file& v) {
  bool changed = next_frame(v.film);
  if (changed) paint_frame(v.film, v.parts);
  web_film_frame(v.planes.data(), static_cast<double>(v.film.count - 1), changed);
}

void frames_until(video_file& v, std::chrono::nanoseconds moment) {
  while (frame_before(v.film, moment)) write_frame(v);
}

} // namespace

video_writer open_video(const std::string& file, int width, int height, std::string& why) {
  auto form = video_form_of(file);
  if (form != video_form::webm) {
    why = video_fault(file, "the page makes .webm videos only");
    return nullptr;
  }
  video_writer v(new video_file);
  int rate = video_rate(*form);
  place_frames(v->film, width, height, rate, false);
  bt709_colours(v->film);
  auto luma = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  v->planes.resize(luma + luma / 2);
  v->parts.data[0] = v->planes.data();
  v->parts.data[1] = v->planes.data() + luma;
  v->parts.data[2] = v->planes.data() + luma + luma / 4;
  v->parts.pitch[0] = width;
  v->parts.pitch[1] = v->parts.pitch[2] = width / 2;
  clear_planes(v->film, v->parts, height);
  if (!web_film_open(width, height, rate)) {
    why = video_fault(file, "the page has no video encoder");
    return nullptr;
  }
  return v;
}

bool video_picture(video_file& v, const std::uint8_t* picture, std::chrono::nanoseconds moment) {
  frames_until(v, moment);
  hold_picture(v.film, picture, moment);
  return true;
}

bool close_video(video_writer video, std::chrono::nanoseconds end) {
  video_file& v = *video;
  frames_until(v, end);
  // The last picture is seen, for a frame at least.
  if (!v.film.held_written) write_frame(v);
  web_film_close(static_cast<double>(v.film.count));
  return true;
}

void drop_video(video_writer video) {
  video.reset();
  web_film_drop();
}

long video_frames(const video_file& video) {
  return video.film.count;
}

} // namespace platform
