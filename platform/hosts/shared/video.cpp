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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/hosts/shared/scale.h"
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
  // The picture scaled to the frame: a GIF's colour indices, or else the
  // luma at the frame's size and the two chroma bytes at half of it, in the
  // scaler's pixels (the bytes that it mixes), from which they are copied
  // into the frame's planes where they changed.
  scaled_picture luma, chroma;
  std::vector<std::uint32_t> luma_pixels, chroma_pixels;
  // The frames are what a display that refreshes at their moments shows
  // (platform/hosts/shared/refresh.h): the picture that stands then, and
  // every pixel lit since the frame before, so that a beam drawn and erased
  // between two frames is seen. `held`: the picture as it stands, since
  // `held_from`; `lit`: the last colour lit of each pixel since the last
  // frame, at whose moment the picture was `base`; `shown`: what the frame
  // last written shows.
  std::uint8_t held[video_size] = {};
  std::uint8_t lit[video_size] = {};
  std::uint8_t base[video_size] = {};
  std::uint8_t shown[video_size] = {};
  std::chrono::nanoseconds held_from{0};
  bool held_written = false; // a frame of the video shows the held picture
  long frames = 0;           // the frames given to the encoder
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

// Copies byte `shift` / 8 of the scaler's pixels in the rectangles that
// changed into a plane.
void copy_changed(const std::vector<window_rect>& changed, const std::vector<std::uint32_t>& from,
                  int width, int shift, std::uint8_t* plane, int pitch) {
  for (const auto& r : changed) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      const std::uint32_t* in = from.data() + static_cast<std::size_t>(y) * width;
      std::uint8_t* out = plane + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = r.x; x < r.x + r.w; ++x) out[x] = static_cast<std::uint8_t>(in[x] >> shift);
    }
  }
}

// Brings the frame's planes up to `shown`: what changed is scaled again and
// copied in.
bool show(video_file& v) {
  if (av_frame_make_writable(v.frame) < 0) {
    tell(v, "out of memory");
    return false;
  }
  bool whole = v.frames == 0;
  AVFrame* f = v.frame;
  copy_changed(scale_update(v.luma, v.shown, whole), v.luma_pixels, v.luma.width, 0, f->data[0],
               f->linesize[0]);
  if (v.form == video_form::gif) return true;
  auto& changed = scale_update(v.chroma, v.shown, whole);
  copy_changed(changed, v.chroma_pixels, v.chroma.width, 8, f->data[1], f->linesize[1]);
  copy_changed(changed, v.chroma_pixels, v.chroma.width, 0, f->data[2], f->linesize[2]);
  return true;
}

// The four colours in the encoder's Y, U and V, as libswscale converts them
// (each a frame of its own colour), as the luma and chroma scalers' colours:
// the scaler's mixes of them are what converting its mixes of the colours
// would give, and a chroma pixel at half the size is the mean of the four
// below it.
bool yuv_colours(video_file& v) {
  constexpr int side = 16;
  SwsContext* convert = sws_getContext(side, side, AV_PIX_FMT_0RGB32, side, side,
                                       AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
  if (!convert) return false;
  // BT.709's colours in the limited range, as the video says it has them: a
  // player left to guess takes BT.709 for a picture this size.
  const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
  sws_setColorspaceDetails(convert, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  for (int c = 0; c < 4; ++c) {
    std::uint32_t rgb[side * side];
    std::fill(std::begin(rgb), std::end(rgb), cga_rgb(c));
    std::uint8_t y[side * side], u[side * side / 4], w[side * side / 4];
    const std::uint8_t* from[1] = {reinterpret_cast<const std::uint8_t*>(rgb)};
    int from_pitch[1] = {side * 4};
    std::uint8_t* to[3] = {y, u, w};
    int to_pitch[3] = {side, side / 2, side / 2};
    sws_scale(convert, from, from_pitch, 0, side, to, to_pitch);
    v.luma.colours[c] = y[0];
    v.chroma.colours[c] = std::uint32_t{u[0]} << 8 | w[0];
  }
  sws_freeContext(convert);
  return true;
}

// What a refresh shows of one byte: the picture as it stands, and over its
// background every pixel lit since the last refresh (where the lit picture
// differs from the one at that refresh).
std::uint8_t compose(std::uint8_t now, std::uint8_t since, std::uint8_t base) {
  std::uint8_t shown_now = lit_mask(now);
  std::uint8_t drawn = lit_mask(since ^ base) & static_cast<std::uint8_t>(~shown_now);
  return static_cast<std::uint8_t>((now & shown_now) | (since & drawn));
}

// Writes the frame's planes as they are, row by row.
bool write_raw(video_file& v) {
  ++v.frames;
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

// Writes frame `frames`: the refresh at its moment.
bool write_frame(video_file& v) {
  std::uint8_t next[video_size];
  for (int i = 0; i < video_size; ++i) next[i] = compose(v.held[i], v.lit[i], v.base[i]);
  std::memcpy(v.base, v.held, video_size);
  std::memcpy(v.lit, v.held, video_size);
  if (v.frames == 0 || std::memcmp(next, v.shown, video_size) != 0) {
    std::memcpy(v.shown, next, video_size);
    if (!show(v)) return false;
  }
  v.held_written = true;
  if (v.raw >= 0) return write_raw(v);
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
  // The GIF's pixels are the nearest CGA pixel's, so that its four colours
  // are the only ones; its palette is the four, the rest left clear for the
  // encoder to mark the pixels that a frame keeps from the one before.
  auto place = [](scaled_picture& s, std::vector<std::uint32_t>& pixels, int w, int h,
                  scaling mode) {
    pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    scale_place(s, w, h, mode, pixels.data(), static_cast<std::size_t>(w));
  };
  if (v.form == video_form::gif) {
    place(v.luma, v.luma_pixels, width, height, scaling::nearest);
    for (int c = 0; c < 4; ++c) v.luma.colours[c] = static_cast<std::uint32_t>(c);
    auto* palette = reinterpret_cast<std::uint32_t*>(v.frame->data[1]);
    for (int c = 0; c < 256; ++c) palette[c] = c < 4 ? 0xFF000000u | cga_rgb(c) : 0;
  } else {
    place(v.luma, v.luma_pixels, width, height, scaling::sharp);
    place(v.chroma, v.chroma_pixels, width / 2, height / 2, scaling::sharp);
    if (!yuv_colours(v)) {
      why = "the colours cannot be converted";
      return false;
    }
  }
  // The bars around the picture's place, black.
  std::uint32_t black_luma = v.luma.colours[0], black_chroma = v.chroma.colours[0];
  for (int p = 0; p < (v.form == video_form::gif ? 1 : 3); ++p) {
    int rows = p == 0 ? height : height / 2;
    int value = p == 0 ? static_cast<int>(black_luma & 0xFF)
                       : static_cast<int>(black_chroma >> (p == 1 ? 8 : 0) & 0xFF);
    std::memset(v.frame->data[p], value,
                static_cast<std::size_t>(v.frame->linesize[p]) * static_cast<std::size_t>(rows));
  }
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
  moment = std::max(moment, v.held_from);
  if (!frames_until(v, moment)) return false;
  if (std::memcmp(v.held, picture, video_size) != 0) {
    for (int i = 0; i < video_size; ++i) v.lit[i] = lit_after(v.lit[i], picture[i]);
    std::memcpy(v.held, picture, video_size);
    v.held_written = false;
  }
  v.held_from = moment;
  return true;
}

bool close_video(video_writer video, std::chrono::nanoseconds end) {
  video_file& v = *video;
  bool ok = frames_until(v, end);
  // The last picture is seen, for a frame at least, even one given at the
  // very end.
  if (ok && !v.held_written) ok = write_frame(v);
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
  return video.frames;
}

} // namespace platform
