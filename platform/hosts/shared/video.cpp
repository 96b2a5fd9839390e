#include "platform/hosts/shared/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/hosts/shared/scale.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"
#include "platform/run/numbers.h"
#include "platform/run/quote.h"

namespace platform {

struct video_file {
  std::string name;
  video_form form = video_form::mp4;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  // The colour conversion a band of rows at a time (and one for the rows
  // left below the last whole band), so that only what changed is converted.
  SwsContext* band = nullptr;
  SwsContext* rest = nullptr;
  // The frame's pixels, 0xRRGGBB, and the picture scaled into them.
  std::vector<std::uint32_t> canvas;
  scaled_picture scaled;
  // The picture that stands now, and the moment from which it stands.
  std::uint8_t held[video_size] = {};
  std::chrono::nanoseconds held_from{0};
  bool held_shown = false; // the frame holds it already
  long frames = 0;         // the frames given to the encoder
  bool failed = false;
  bool made = false; // the file was made by this run
};

namespace {

constexpr int band_rows = 16;

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

std::string cannot_write(const std::string& name, const std::string& why) {
  return "cannot write the video " + quoted_file(name) + ": " + why;
}

void tell(video_file& v, const std::string& why) {
  if (v.failed) return;
  std::fprintf(stderr, "gridfall: %s\n", cannot_write(v.name, why).c_str());
  v.failed = true;
}

// The moment of frame `n` of the video.
std::chrono::nanoseconds frame_moment(const video_file& v, long n) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(n) * 1'000'000'000 /
                                  video_rate(v.form));
}

// A frame's length in the encoder's time base: a GIF's is in hundredths.
int frame_ticks(const video_file& v) {
  return v.form == video_form::gif ? 100 / video_rate(v.form) : 1;
}

// Gives the encoder's packets to the file.
bool drain(video_file& v) {
  for (;;) {
    int got = avcodec_receive_packet(v.codec, v.packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) {
      tell(v, av_reason(got));
      return false;
    }
    if (v.packet->duration <= 0) v.packet->duration = frame_ticks(v);
    av_packet_rescale_ts(v.packet, v.codec->time_base, v.stream->time_base);
    v.packet->stream_index = v.stream->index;
    int put = av_interleaved_write_frame(v.format, v.packet);
    if (put < 0 || v.format->pb->error < 0) {
      tell(v, av_reason(put < 0 ? put : v.format->pb->error));
      return false;
    }
  }
}

// Brings the frame's pixels up to the held picture: the rectangles of the
// place that changed are scaled again, and the rows they touch converted.
bool show_held(video_file& v) {
  if (av_frame_make_writable(v.frame) < 0) {
    tell(v, "out of memory");
    return false;
  }
  auto& changed = scale_update(v.scaled, v.held, v.frames == 0);
  if (v.form == video_form::gif) {
    // Each pixel is one of the four colours: its index into the palette.
    for (const auto& r : changed) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const std::uint32_t* in = v.canvas.data() + static_cast<std::size_t>(y) * v.scaled.width;
        std::uint8_t* out =
            v.frame->data[0] + static_cast<std::ptrdiff_t>(y) * v.frame->linesize[0];
        for (int x = r.x; x < r.x + r.w; ++x) {
          std::uint32_t c = in[x];
          out[x] = c == cga_rgb(0) ? 0 : c == cga_rgb(1) ? 1 : c == cga_rgb(2) ? 2 : 3;
        }
      }
    }
    return true;
  }
  int height = v.scaled.height;
  // The first frame is converted whole, bars and all.
  std::vector<bool> bands(static_cast<std::size_t>((height + band_rows - 1) / band_rows),
                          v.frames == 0);
  for (const auto& r : changed) {
    for (int b = r.y / band_rows; b <= (r.y + r.h - 1) / band_rows; ++b)
      bands[static_cast<std::size_t>(b)] = true;
  }
  for (std::size_t b = 0; b < bands.size(); ++b) {
    if (!bands[b]) continue;
    int y = static_cast<int>(b) * band_rows;
    int rows = std::min(band_rows, height - y);
    const auto* in = reinterpret_cast<const std::uint8_t*>(
        v.canvas.data() + static_cast<std::size_t>(y) * v.scaled.width);
    const std::uint8_t* from[1] = {in};
    int from_stride[1] = {v.scaled.width * 4};
    std::uint8_t* to[3];
    for (int p = 0; p < 3; ++p) {
      int row = p == 0 ? y : y / 2;
      to[p] = v.frame->data[p] + static_cast<std::ptrdiff_t>(row) * v.frame->linesize[p];
    }
    sws_scale(rows == band_rows ? v.band : v.rest, from, from_stride, 0, rows, to,
              v.frame->linesize);
  }
  return true;
}

// Writes the held picture as frame `frames`.
bool write_frame(video_file& v) {
  if (!v.held_shown && !show_held(v)) return false;
  v.held_shown = true;
  v.frame->pts = v.frames++ * frame_ticks(v);
  int sent = avcodec_send_frame(v.codec, v.frame);
  if (sent < 0) {
    tell(v, av_reason(sent));
    return false;
  }
  return drain(v);
}

// Writes every frame before `moment` that is not written yet.
bool frames_until(video_file& v, std::chrono::nanoseconds moment) {
  while (!v.failed && frame_moment(v, v.frames) < moment) {
    if (!write_frame(v)) return false;
  }
  return !v.failed;
}

bool set_option(void* object, const char* name, const char* value) {
  return av_opt_set(object, name, value, AV_OPT_SEARCH_CHILDREN) >= 0;
}

// The encoder of the form, opened.
bool open_encoder(video_file& v, int width, int height, std::string& why) {
  const char* name = v.form == video_form::mp4    ? "libx264"
                     : v.form == video_form::webm ? "libvpx-vp9"
                                                  : "gif";
  const AVCodec* encoder = avcodec_find_encoder_by_name(name);
  if (!encoder) {
    why = std::string("FFmpeg's libraries have no ") + name + " encoder";
    return false;
  }
  v.codec = avcodec_alloc_context3(encoder);
  v.stream = avformat_new_stream(v.format, nullptr);
  if (!v.codec || !v.stream) {
    why = "out of memory";
    return false;
  }
  v.codec->width = width;
  v.codec->height = height;
  v.codec->sample_aspect_ratio = {1, 1};
  int rate = video_rate(v.form);
  v.codec->time_base = {1, v.form == video_form::gif ? 100 : rate};
  v.codec->framerate = {rate, 1};
  v.codec->pix_fmt = v.form == video_form::gif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
  // A key frame each two seconds, where a killed run's file may end.
  v.codec->gop_size = 2 * rate;
  if (v.format->oformat->flags & AVFMT_GLOBALHEADER) v.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (v.form == video_form::mp4) {
    // Fast, and as good as slower presets on a picture this plain.
    set_option(v.codec->priv_data, "preset", "veryfast");
    set_option(v.codec->priv_data, "tune", "animation");
    set_option(v.codec->priv_data, "crf", "20");
  } else if (v.form == video_form::webm) {
    set_option(v.codec->priv_data, "deadline", "realtime");
    set_option(v.codec->priv_data, "cpu-used", "8");
    set_option(v.codec->priv_data, "row-mt", "1");
    set_option(v.codec->priv_data, "crf", "30");
    v.codec->bit_rate = 0;
    v.codec->thread_count = 8;
  }
  int opened = avcodec_open2(v.codec, encoder, nullptr);
  if (opened < 0) {
    why = std::string("the ") + name + " encoder does not open: " + av_reason(opened);
    return false;
  }
  avcodec_parameters_from_context(v.stream->codecpar, v.codec);
  v.stream->time_base = v.codec->time_base;
  v.stream->avg_frame_rate = {rate, 1};

  v.frame = av_frame_alloc();
  v.packet = av_packet_alloc();
  if (!v.frame || !v.packet) {
    why = "out of memory";
    return false;
  }
  v.frame->format = v.codec->pix_fmt;
  v.frame->width = width;
  v.frame->height = height;
  if (av_frame_get_buffer(v.frame, 0) < 0) {
    why = "out of memory";
    return false;
  }
  if (v.form == video_form::gif) {
    auto* palette = reinterpret_cast<std::uint32_t*>(v.frame->data[1]);
    // The four colours; the other entries are left clear, for the encoder
    // to mark the pixels that a frame keeps from the one before.
    for (int c = 0; c < 256; ++c) palette[c] = c < 4 ? 0xFF000000u | cga_rgb(c) : 0;
    std::memset(v.frame->data[0], 0,
                static_cast<std::size_t>(v.frame->linesize[0]) * static_cast<std::size_t>(height));
  } else {
    auto converter = [&](int rows) {
      return sws_getContext(width, rows, AV_PIX_FMT_0RGB32, width, rows, AV_PIX_FMT_YUV420P,
                            SWS_BILINEAR, nullptr, nullptr, nullptr);
    };
    v.band = converter(band_rows);
    if (height % band_rows) v.rest = converter(height % band_rows);
    if (!v.band || (height % band_rows && !v.rest)) {
      why = "the colours cannot be converted";
      return false;
    }
  }
  // The GIF's pixels are the nearest CGA pixel's, so that its four colours
  // are the only ones.
  v.canvas.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  scale_place(v.scaled, width, height,
              v.form == video_form::gif ? scaling::nearest : scaling::sharp, v.canvas.data(),
              static_cast<std::size_t>(width));
  return true;
}

void free_video(video_file* v) {
  if (v->format) {
    if (v->format->pb) avio_closep(&v->format->pb);
    avformat_free_context(v->format);
  }
  avcodec_free_context(&v->codec);
  av_frame_free(&v->frame);
  av_packet_free(&v->packet);
  sws_freeContext(v->band);
  sws_freeContext(v->rest);
  delete v;
}

// The folder of a path.
std::string folder_of(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

void video_closer::operator()(video_file* video) const {
  free_video(video);
}

std::optional<video_form> video_form_of(std::string_view file) {
  auto dot = file.rfind('.');
  if (dot == std::string_view::npos || file.find('/', dot) != std::string_view::npos)
    return std::nullopt;
  std::string ending;
  for (char c : file.substr(dot + 1))
    ending += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ending == "mp4") return video_form::mp4;
  if (ending == "webm") return video_form::webm;
  if (ending == "gif") return video_form::gif;
  return std::nullopt;
}

int video_rate(video_form form) {
  return form == video_form::gif ? 50 : 60;
}

std::optional<std::string> video_size_fault(std::string_view text, int& width, int& height) {
  auto x = text.find_first_of("xX");
  const std::string form =
      " (WIDTHxHEIGHT, even numbers from " + std::to_string(video_least_width) + "x" +
      std::to_string(video_least_height) + " to " + std::to_string(video_most_width) + "x" +
      std::to_string(video_most_height) + ")";
  if (x == std::string_view::npos) return "is not a size" + form;
  std::string why;
  auto w = whole_number(text.substr(0, x), video_least_width, video_most_width, why);
  if (!w) return "has a width that " + why + form;
  auto h = whole_number(text.substr(x + 1), video_least_height, video_most_height, why);
  if (!h) return "has a height that " + why + form;
  if (*w % 2 || *h % 2) return "is not even" + form;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return std::nullopt;
}

bool video_can_be_written(const std::string& file, std::string& why) {
  auto refuse = [&](const std::string& reason) {
    why = cannot_write(file, reason);
    return false;
  };
  if (!video_form_of(file)) return refuse("its ending is not .mp4, .webm or .gif");
  struct stat about {};
  if (::stat(file.c_str(), &about) == 0) {
    if (S_ISDIR(about.st_mode)) return refuse(std::strerror(EISDIR));
    if (!S_ISREG(about.st_mode)) {
      // A device or a pipe is written into as it is.
      if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
        return refuse(std::strerror(errno));
      return true;
    }
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
      return refuse(std::strerror(errno));
  } else if (errno != ENOENT) {
    return refuse(std::strerror(errno));
  }
  std::string folder = folder_of(file);
  if (::stat(folder.c_str(), &about) != 0) return refuse(std::strerror(errno));
  if (!S_ISDIR(about.st_mode)) return refuse(std::strerror(ENOTDIR));
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return refuse(std::strerror(errno));
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_bavail == 0)
    return refuse(std::strerror(ENOSPC));
  return true;
}

video_writer open_video(const std::string& file, int width, int height, std::string& why) {
  video_writer v(new video_file);
  v->name = file;
  auto form = video_form_of(file);
  if (!form) {
    video_can_be_written(file, why);
    return nullptr;
  }
  v->form = *form;
  av_log_set_level(AV_LOG_ERROR);
  const char* muxer = v->form == video_form::mp4    ? "mp4"
                      : v->form == video_form::webm ? "webm"
                                                    : "gif";
  std::string reason;
  auto fail = [&](const std::string& r) {
    why = cannot_write(file, r);
    bool made = v->made;
    v.reset();
    if (made) ::unlink(file.c_str());
    return nullptr;
  };
  if (avformat_alloc_output_context2(&v->format, nullptr, muxer, file.c_str()) < 0)
    return fail(std::string("FFmpeg's libraries have no ") + muxer + " writer");
  if (!open_encoder(*v, width, height, reason)) return fail(reason);
  struct stat about {};
  v->made = ::stat(file.c_str(), &about) != 0;
  int opened = avio_open(&v->format->pb, file.c_str(), AVIO_FLAG_WRITE);
  if (opened < 0) return fail(av_reason(opened));
  // Every packet goes to the file as it is made.
  v->format->flags |= AVFMT_FLAG_FLUSH_PACKETS;
  AVDictionary* muxing = nullptr;
  if (v->form == video_form::mp4)
    av_dict_set(&muxing, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  if (v->form == video_form::gif) av_dict_set(&muxing, "loop", "0", 0);
  int head = avformat_write_header(v->format, &muxing);
  av_dict_free(&muxing);
  if (head >= 0) avio_flush(v->format->pb);
  if (head < 0 || v->format->pb->error < 0)
    return fail(av_reason(head < 0 ? head : v->format->pb->error));
  return v;
}

bool video_picture(video_file& v, const std::uint8_t* picture, std::chrono::nanoseconds moment) {
  if (v.failed) return false;
  moment = std::max(moment, v.held_from);
  if (!frames_until(v, moment)) return false;
  if (std::memcmp(v.held, picture, video_size) != 0) {
    std::memcpy(v.held, picture, video_size);
    v.held_shown = false;
  }
  v.held_from = moment;
  return true;
}

bool close_video(video_writer video, std::chrono::nanoseconds end) {
  video_file& v = *video;
  bool ok = frames_until(v, end);
  if (ok && v.frames == 0) ok = write_frame(v);
  if (ok) {
    int sent = avcodec_send_frame(v.codec, nullptr);
    if (sent < 0) tell(v, av_reason(sent));
    ok = sent >= 0 && drain(v);
  }
  if (ok) {
    int tail = av_write_trailer(v.format);
    if (tail >= 0) avio_flush(v.format->pb);
    if (tail < 0 || v.format->pb->error < 0)
      tell(v, av_reason(tail < 0 ? tail : v.format->pb->error));
  }
  if (v.format->pb) {
    int closed = avio_closep(&v.format->pb);
    if (closed < 0) tell(v, av_reason(closed));
  }
  return !v.failed;
}

long video_frames(const video_file& video) {
  return video.frames;
}

} // namespace platform
