"use strict";
// The page's video of a game (Save video, after a game and after a watched
// one): the game's keys replayed at once by an instance of the game of its
// own, headless and off screen, filmed as the native program films a
// replay (--video, film.cpp): 1440 x 1080 at 60 frames a second, each frame
// the picture that stood at its moment on the emulated PC, the key waits
// still frames of 1.5 s. The browser's own encoder (WebCodecs) makes VP9 of
// the frames (VP8 where it has no VP9), as fast as it takes them, and the
// page writes them into a WebM file (below) and saves it. A bar shows how
// far the replay has come; Stop gives it up.

// --- a WebM file

// A WebM file is EBML: elements, each its ID's bytes, its data's length as a
// variable-length number, then its data (bytes, or elements in turn). The
// file is written whole once the encoder is done, every length known: the
// header, then the segment, with its seek head (where the info, the track
// and the cues are), its info (the time scale, a millisecond, and the
// length), its one video track, the clusters of blocks (a cluster from each
// key frame on, two seconds), and the cues (each cluster's time and place),
// by which a player seeks.
const concat = parts => {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
};

// An unsigned number's bytes, big-endian: as few as hold it, or `width`.
function unsigned(value, width = 0) {
  const bytes = [];
  for (let v = value; v > 0 || bytes.length < Math.max(width, 1); v = Math.floor(v / 256))
    bytes.unshift(v % 256);
  return Uint8Array.from(bytes);
}

// A length as EBML writes it: 1 to 8 bytes, the first with as many leading
// zero bits as bytes follow it, then a one.
function length(n) {
  let bytes = 1;
  while (n >= 2 ** (7 * bytes) - 1) ++bytes;
  const out = unsigned(n, bytes);
  out[0] |= 0x80 >> (bytes - 1);
  return out;
}

const element = (id, ...parts) => {
  const data = concat(parts);
  return concat([unsigned(id), length(data.length), data]);
};
const number = (id, value, width = 0) => element(id, unsigned(value, width));
const words = (id, text) => element(id, new TextEncoder().encode(text));
function float(id, value) {
  const bytes = new Uint8Array(8);
  new DataView(bytes.buffer).setFloat64(0, value);
  return element(id, bytes);
}

const ids = {
  ebml: 0x1A45DFA3, segment: 0x18538067, seekHead: 0x114D9B74, seek: 0x4DBB, seekId: 0x53AB,
  seekPosition: 0x53AC, info: 0x1549A966, tracks: 0x1654AE6B, cluster: 0x1F43B675,
  cues: 0x1C53BB6B,
};

// A WebM file of `width` x `height` frames at `rate` a second in the codec
// that `codec` names (WebM's name: V_VP9, V_VP8). add() takes the encoded
// frames in their order, each its bytes, its frame's number and whether it
// is a key frame; a cluster is made of them at each key frame, so that only
// the file's bytes are kept meanwhile. end(frames) gives the file of
// `frames` frames.
function webmFile({ width, height, rate, codec }) {
  const ms = frame => Math.round(frame * 1000 / rate);
  const clusters = [], cuePoints = [];
  let blocks = [], time = 0, at = 0; // `at`: the clusters' length so far
  const endCluster = () => {
    if (!blocks.length) return;
    const cluster = element(ids.cluster, number(0xE7, time), ...blocks);
    cuePoints.push([time, at]);
    clusters.push(cluster);
    at += cluster.length;
    blocks = [];
  };
  const add = ({ data, frame, key }) => {
    if (key) endCluster();
    if (!blocks.length) time = ms(frame);
    const head = new Uint8Array(4);
    head[0] = 0x81; // track 1
    new DataView(head.buffer).setInt16(1, ms(frame) - time);
    head[3] = key ? 0x80 : 0;
    blocks.push(element(0xA3, head, data));
  };
  const end = frames => {
    endCluster();
    const header = element(ids.ebml, number(0x4286, 1), number(0x42F7, 1), number(0x42F2, 4),
                           number(0x42F3, 8), words(0x4282, "webm"), number(0x4287, 4),
                           number(0x4285, 2));
    const info = element(ids.info, number(0x2AD7B1, 1_000_000),
                         float(0x4489, frames * 1000 / rate), words(0x4D80, "Gridfall"),
                         words(0x5741, "Gridfall"));
    // BT.709's colours in the limited range, as the frames have them.
    const colour = element(0x55B0, number(0x55B1, 1), number(0x55B9, 1), number(0x55BA, 13),
                           number(0x55BB, 1));
    const tracks = element(ids.tracks, element(0xAE,
      number(0xD7, 1), number(0x73C5, 1), number(0x83, 1), number(0x9C, 0), words(0x86, codec),
      number(0x23E383, Math.round(1e9 / rate)),
      element(0xE0, number(0xB0, width), number(0xBA, height), colour)));
    // Every place in the segment counts from the start of its data; the
    // seek head's are of a fixed width, so that it is as long before they
    // are known.
    const seekHead = places => element(ids.seekHead, ...places.map(([id, place]) =>
      element(ids.seek, element(ids.seekId, unsigned(id)), number(ids.seekPosition, place, 8))));
    const headLength = seekHead([[ids.info, 0], [ids.tracks, 0], [ids.cues, 0]]).length;
    const before = headLength + info.length + tracks.length;
    const cues = element(ids.cues, ...cuePoints.map(([t, place]) =>
      element(0xBB, number(0xB3, t), element(0xB7, number(0xF7, 1), number(0xF1, before + place)))));
    const head = seekHead([[ids.info, headLength], [ids.tracks, headLength + info.length],
                           [ids.cues, before + at]]);
    return new Blob([header, unsigned(ids.segment), length(before + at + cues.length), head, info,
                     tracks, ...clusters, cues], { type: "video/webm" });
  };
  return { add, end };
}

// --- the encoder

// The video's size, as the native program's is by default.
const filmWidth = 1440, filmHeight = 1080;
// The frames each two seconds that begin with a key frame: a player seeks
// to them.
const keyEvery = 120;

// The encoder that the browser has for the video, or null: VP9, or VP8
// where it has no VP9, at a bit rate at which its frames keep as close to
// the picture as the native program's VP9 does, in a file of about the same
// size. Found once.
let encoderFound = null;
function findEncoder() {
  if (encoderFound) return encoderFound;
  const base = { width: filmWidth, height: filmHeight, framerate: 60 };
  const tries = [
    [{ ...base, codec: "vp09.00.41.08", bitrate: 2_500_000 }, "V_VP9"],
    [{ ...base, codec: "vp8", bitrate: 4_000_000 }, "V_VP8"],
  ];
  encoderFound = (async () => {
    if (typeof VideoEncoder !== "function") return null;
    for (const [config, codec] of tries) {
      try {
        if ((await VideoEncoder.isConfigSupported(config)).supported) return { config, codec };
      } catch (e) {
        // a configuration that this browser cannot even judge
      }
    }
    return null;
  })();
  return encoderFound;
}

// The film that the game's instance writes into (library.js's web_film_*):
// `encoder` is what findEncoder found; `progressed(frames)` is told of the
// game's frames replayed so far, now and then. `made` resolves with the
// file, or rejects with what went wrong.
function makeFilm(encoder, progressed) {
  const film = { opened: false, cancelled: false, frames: 0 };
  let video = null, file = null, last = null, wake = null, yielded = performance.now(), settle;
  film.made = new Promise((resolve, reject) => (settle = { resolve, reject }));
  const fail = error => {
    if (film.cancelled) return;
    film.cancel();
    settle.reject(error);
  };
  // The game goes on once the encoder has taken most of what it was given;
  // the browser has its thread back at least every 30 ms meanwhile, for the
  // bar and the page.
  const behind = () => video.encodeQueueSize > 2;
  const goOn = () => {
    if (!wake || film.cancelled || behind()) return;
    const w = wake;
    wake = null;
    yielded = performance.now();
    if (film.module) progressed(film.module._gridfall_frames_done());
    w();
  };

  film.open = (width, height, rate) => {
    if (!encoder || width !== filmWidth || height !== filmHeight) return false;
    film.rate = rate;
    film.size = width * height * 3 / 2;
    file = webmFile({ width, height, rate, codec: encoder.codec });
    try {
      video = new VideoEncoder({
        output: chunk => {
          const data = new Uint8Array(chunk.byteLength);
          chunk.copyTo(data);
          file.add({ data, frame: Math.round(chunk.timestamp * rate / 1e6),
                     key: chunk.type === "key" });
        },
        error: e => fail(e),
      });
      video.configure(encoder.config);
      video.addEventListener("dequeue", goOn);
    } catch (e) {
      return false;
    }
    film.opened = true;
    return true;
  };
  // Frame `n`'s planes (`bytes`, I420); `changed`: they differ from the
  // frame before's, which is otherwise shown again. True when the game is
  // to wait (ready) before the next.
  film.frame = (bytes, n, changed) => {
    if (film.cancelled) return true;
    const timing = { timestamp: Math.round(n * 1e6 / film.rate),
                     duration: Math.round(1e6 / film.rate) };
    try {
      const frame = changed || !last ?
        new VideoFrame(bytes, { format: "I420", codedWidth: filmWidth, codedHeight: filmHeight,
                                colorSpace: { primaries: "bt709", transfer: "iec61966-2-1",
                                              matrix: "bt709", fullRange: false },
                                ...timing }) :
        new VideoFrame(last, timing);
      if (last) last.close();
      last = frame;
      video.encode(frame, { keyFrame: n % keyEvery === 0 });
    } catch (e) {
      fail(e);
      return true;
    }
    film.frames = n + 1;
    return behind() || performance.now() - yielded > 30;
  };
  // The game waits until `wakeUp`; a film given up never wakes it, and the
  // instance is dropped where it stands.
  film.ready = wakeUp => {
    wake = wakeUp;
    const check = () => {
      if (wake !== wakeUp) return;
      goOn();
      if (wake === wakeUp) setTimeout(check, 4);
    };
    setTimeout(check, behind() ? 4 : 0);
  };
  film.close = frames => {
    if (film.cancelled) return;
    progressed(film.module._gridfall_frames_done());
    if (last) last.close();
    last = null;
    video.flush().then(() => {
      video.close();
      if (film.cancelled) return;
      film.cancelled = true; // done: nothing more comes
      settle.resolve(file.end(frames));
    }, fail);
  };
  // The run did not begin.
  film.drop = () => fail(new Error("the replay did not begin"));
  film.cancel = () => {
    film.cancelled = true;
    wake = null;
    if (last) last.close();
    last = null;
    if (video && video.state !== "closed") video.close();
  };
  return film;
}
