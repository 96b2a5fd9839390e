#include "platform/hosts/shared/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hosts/shared/frames.h"
#include "platform/pc/palette.h"
#include "platform/pc/video.h"

namespace platform {

struct video_file {
  std::string name;
  video_form form = video_form::mp4;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  film_frames film; // the frames, made into the AVFrame's planes
  bool failed = false;
  int raw = -1;      // the frames are written to this descriptor as they are
  int lock = -1;     // the file, held locked while the video is written
  bool made = false; // the file was made by this run
};

namespace {

std::string av_reason(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

std::string cannot_write(const std::string& name, const std::string& why) {
  return video_fault(name, why);
}

void tell(video_file& v, const std::string& why) {
  if (v.failed) return;
  std::fprintf(stderr, "gridfall: %s\n", cannot_write(v.name, why).c_str());
  v.failed = true;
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

frame_planes planes_of(const AVFrame* frame) {
  frame_planes planes;
  for (int p = 0; p < 3; ++p) {
    planes.data[p] = frame->data[p];
    planes.pitch[p] = frame->linesize[p];
  }
  return planes;
}

// Writes the frame's planes as they are, row by row.
bool write_raw(video_file& v) {
  for (int p = 0; p < 3; ++p) {
    int rows = p == 0 ? v.frame->height : v.frame->height / 2;
    int bytes = p == 0 ? v.frame->width : v.frame->width / 2;
    for (int y = 0; y < rows; ++y) {
      const std::uint8_t* row =
          v.frame->data[p] + static_cast<std::ptrdiff_t>(y) * v.frame->linesize[p];
      for (int done = 0; done < bytes;) {
        ssize_t put = ::write(v.raw, row + done, static_cast<std::size_t>(bytes - done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          tell(v, std::strerror(put < 0 ? errno : ENOSPC));
          return false;
        }
        done += static_cast<int>(put);
      }
    }
  }
  return true;
}

// Writes the next frame: the refresh at its moment.
bool write_frame(video_file& v) {
  if (next_frame(v.film)) {
    if (av_frame_make_writable(v.frame) < 0) {
      tell(v, "out of memory");
      return false;
    }
    paint_frame(v.film, planes_of(v.frame));
  }
  if (v.raw >= 0) return write_raw(v);
  v.frame->pts = (v.film.count - 1) * frame_ticks(v);
  int sent = avcodec_send_frame(v.codec, v.frame);
  if (sent < 0) {
    tell(v, av_reason(sent));
    return false;
  }
  return drain(v);
}

// Writes every frame before `moment` that is not written yet.
bool frames_until(video_file& v, std::chrono::nanoseconds moment) {
  while (!v.failed && frame_before(v.film, moment)) {
    if (!write_frame(v)) return false;
  }
  return !v.failed;
}

bool set_option(void* object, const char* name, const char* value) {
  return av_opt_set(object, name, value, AV_OPT_SEARCH_CHILDREN) >= 0;
}

bool prepare_frame(video_file& v, int width, int height, std::string& why);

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
  if (v.form != video_form::gif) {
    v.codec->colorspace = AVCOL_SPC_BT709;
    v.codec->color_primaries = AVCOL_PRI_BT709;
    v.codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    v.codec->color_range = AVCOL_RANGE_MPEG;
  }
  int rate = video_rate(v.form);
  v.codec->time_base = {1, v.form == video_form::gif ? 100 : rate};
  v.codec->framerate = {rate, 1};
  v.codec->pix_fmt = v.form == video_form::gif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
  // A key frame each two seconds, where a killed run's file may end.
  v.codec->gop_size = 2 * rate;
  if (v.format->oformat->flags & AVFMT_GLOBALHEADER) v.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (v.form == video_form::mp4) {
    // Fast: the slower presets take half as long again for a file a fifth
    // smaller, on a picture this plain.
    set_option(v.codec->priv_data, "preset", "veryfast");
    set_option(v.codec->priv_data, "crf", "20");
    v.codec->thread_count = 8;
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

  v.packet = av_packet_alloc();
  if (!v.packet) {
    why = "out of memory";
    return false;
  }
  return prepare_frame(v, width, height, why);
}

// The frame that each picture is scaled into, and the scalers.
bool prepare_frame(video_file& v, int width, int height, std::string& why) {
  v.frame = av_frame_alloc();
  if (!v.frame) {
    why = "out of memory";
    return false;
  }
  v.frame->format = v.form == video_form::gif ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_YUV420P;
  v.frame->width = width;
  v.frame->height = height;
  if (av_frame_get_buffer(v.frame, 0) < 0) {
    why = "out of memory";
    return false;
  }
  // A GIF's palette is the four colours, the rest left clear for the
  // encoder to mark the pixels that a frame keeps from the one before.
  bool gif = v.form == video_form::gif;
  place_frames(v.film, width, height, video_rate(v.form), gif);
  if (gif) {
    auto* palette = reinterpret_cast<std::uint32_t*>(v.frame->data[1]);
    for (int c = 0; c < 256; ++c) palette[c] = c < 4 ? 0xFF000000u | cga_rgb(c) : 0;
  } else {
    bt709_colours(v.film);
  }
  // The bars around the picture's place, black.
  clear_planes(v.film, planes_of(v.frame), height);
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
  if (v->lock >= 0) ::close(v->lock);
  delete v;
}

} // namespace

void video_closer::operator()(video_file* video) const {
  free_video(video);
}

video_writer open_video(const std::string& file, int width, int height, std::string& why) {
  video_writer v(new video_file);
  v->name = file;
  auto form = video_form_of(file);
  if (!form) {
    why = cannot_write(file, "its ending is not .mp4, .webm or .gif");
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
  // The file is locked as the run's other outputs are, so that a second run
  // does not write over the first one's video.
  v->lock = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (v->lock < 0) return fail(std::strerror(errno));
  if (::fstat(v->lock, &about) == 0 && S_ISREG(about.st_mode) &&
      ::flock(v->lock, LOCK_EX | LOCK_NB) != 0) {
    v->made = false;
    return fail(errno == EWOULDBLOCK ? "another run is writing it" : std::strerror(errno));
  }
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
  if (!frames_until(v, moment)) return false;
  hold_picture(v.film, picture, moment);
  return true;
}

bool close_video(video_writer video, std::chrono::nanoseconds end) {
  video_file& v = *video;
  bool ok = frames_until(v, end);
  // The last picture is seen, for a frame at least, even one given at the
  // very end.
  if (ok && !v.film.held_written) ok = write_frame(v);
  if (v.raw >= 0) return ok;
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

void drop_video(video_writer video) {
  std::string name = video->name;
  bool made = video->made;
  video.reset();
  if (made) ::unlink(name.c_str());
}

video_writer open_raw_video(int fd, int width, int height, std::string& why) {
  video_writer v(new video_file);
  v->name = "the raw frames";
  v->raw = fd;
  if (!prepare_frame(*v, width, height, why)) return nullptr;
  return v;
}

long video_frames(const video_file& video) {
  return video.film.count;
}

} // namespace platform
