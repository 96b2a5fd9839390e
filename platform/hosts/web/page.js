//# allFunctionsCalledOnLoad
"use strict";
// The page around the game, and the last of its scripts: what the page says,
// the files it saves, the games, its controls and its address, and at its
// end the start of the first game. Each game is a new instance of the program
// (createGridfall), given its command line: the web host, the emulated PC's
// speed, a recording of the keys and, to watch one, a key script, all files in
// the instance's memory. The WebAssembly is compiled once (loader.js) and
// every instance is made from it. The host (platform/hosts/web/web.cpp) draws
// on the canvas and calls opened(), keyWaitChanged() and finished() of the
// object it is given; the touch keys and controllers are touch.js's.
const canvas = $("screen"), stage = $("stage"), gameArea = $("game");
const params = new URLSearchParams(location.search);
const tracing = params.has("trace");
const defaultCpu = "1";
const offeredCpus = [...$("cpu").options].map(o => o.value);

let program = null;    // the compiled program, a promise (loadProgram)
let game = null;       // the instance of the game in progress or last ended
let shared = null;     // its Module.gridfall: what the page and the host share
let playing = false;   // a game is running
let watching = false;  // it plays a key script
let output = [];       // what the program wrote on stderr
let stopped = null;    // resolves when the game that was asked to stop has
let script = null;     // the key script watched last
let scriptName = "";   // its address or its file's name
let lastKeys = null;   // the recording of the last game that ended
let question = false;  // the note asks something while the game waits
let started = false;   // a game has been started on this page
let lastFrames = 0;    // the frames of the last game that ended
let gameCpu = defaultCpu; // the PC's speed of the last game that opened
let filming = null;    // the video being made (saveVideo)
const source = document.createElement("canvas"); // the 320 x 200 picture

// --- what the page says

function say(text) {
  if ($("status").textContent !== text) $("status").textContent = text;
}

// The pointers (fingers, mouse buttons) that went down while the note was
// up: a note's button takes a press by a pointer only from one of them. The
// tap that ends the closing screen is still down when the "Game over." note
// comes under it, and its lift must not press the button that now lies
// there. (A key held as the note comes is kept off by focusWhenKeysUp, a
// controller's button by touch.js.) A browser whose clicks name no pointer
// counts any pointer that went down.
const pressedOnNote = new Set();
addEventListener("pointerdown", e => {
  if ($("note").hidden) return;
  pressedOnNote.add(e.pointerId);
  pressedOnNote.add("any");
}, true);

function note(text, buttons = []) {
  loaded();
  pressedOnNote.clear();
  $("note").classList.remove("filming");
  $("note-text").textContent = text;
  $("note-link").hidden = true;
  $("note-buttons").replaceChildren(...buttons.map(([label, act]) => {
    const b = document.createElement("button");
    b.textContent = label;
    b.addEventListener("click", e => {
      e.stopPropagation();
      const byPointer = e.pointerType ? true : e.detail > 0;
      if (byPointer && !pressedOnNote.has(e.pointerId ?? "any")) return;
      act();
    });
    return b;
  }));
  $("note").hidden = false;
  return $("note-buttons").firstChild;
}

// The buttons of the note on show.
function noteButtons() {
  return $("note").hidden ? [] : [...$("note-buttons").children];
}

function hideNote() {
  $("note").hidden = true;
  question = false;
}

// Runs `work` once the browser has painted its next frame, so that what is
// not needed for the picture takes nothing from the picture's time.
function afterPaint(work) {
  requestAnimationFrame(() => setTimeout(work, 0));
}

// What the screen says while the game waits on it, for a screen reader: read
// from the picture after it is painted, once for each change of the wait.
let describing = false;
function describeScreen() {
  if (describing) return;
  describing = true;
  afterPaint(() => {
    describing = false;
    const waiting = playing && shared.keyWait;
    $("screen-text").textContent = waiting ? game.UTF8ToString(game._gridfall_screen_text()) : "";
  });
}

// The keys held down now: a note that comes while one is held (Enter held on
// the closing screen) takes the keyboard only once they are all let go, so
// that the held key does not press its first button.
const held = new Set();
let onAllUp = null;
addEventListener("keydown", e => held.add(e.code), true);
addEventListener("keyup", e => {
  held.delete(e.code);
  if (held.size === 0 && onAllUp) { const go = onAllUp; onAllUp = null; go(); }
}, true);
addEventListener("blur", () => held.clear());

function focusWhenKeysUp(element) {
  if (!element) return;
  if (held.size === 0) { element.focus(); return; }
  $("note").focus();
  onAllUp = () => { if (!$("note").hidden) element.focus(); };
}

// Whether the player can play now: the page is in front and the picture has
// the keyboard, or the player plays by touch or with a controller.
function canPlay() {
  if (touch || padsConnected()) return !document.hidden;
  return !document.hidden && document.hasFocus() && document.activeElement === canvas;
}

// The player's pause: the game's clock holds, no frame runs and the keys
// that come meanwhile are let go (the host's), until the player goes on.
// The page says so over the picture, never in it. Pause or P on the
// keyboard, the touch key Pause, a controller's Start and the bar's button
// pause and go on.
function pausedText() {
  const keys = (ownKeysPlay && chosenKeys().get("pause") || "pause, p").split(", ")
    .map(k => (k.length === 1 ? k.toUpperCase() : keyLabel(k)));
  const how = touch ? "tap Go on" : padsConnected() ? `Start, ${keys.join(" or ")} goes on` :
                                                      `${keys.join(" or ")} goes on`;
  return `Paused: ${how}.`;
}

function setPaused(on) {
  if (!playing || question || !!shared.paused === on) return;
  shared.paused = on;
  if (shared.wake) shared.wake();
  $("pause").textContent = on ? "Go on" : "Pause";
  $("pause").setAttribute("aria-pressed", String(on));
  if (!on) hideNote();
  tell();
}

const togglePause = () => setPaused(!(playing && shared.paused));

// What the status line says while a game runs, and whether the game's clock
// holds because the player cannot play.
function tell() {
  if (!playing) return;
  const able = canPlay();
  const hold = !watching && !able;
  if (shared.held !== hold) {
    shared.held = hold;
    if (shared.wake) shared.wake();
  }
  if (shared.paused && !question) {
    const text = pausedText();
    say(text);
    // Made once: a note made anew as its button takes the focus would lose
    // the click.
    if ($("note").hidden || $("note-text").textContent !== text)
      note(text, [["Go on", () => { setPaused(false); canvas.focus(); }]]);
    return;
  }
  if (watching) {
    say("Watching a key script: your keys are not used. Stop (or Esc) ends it.");
    if (!question) hideNote();
    return;
  }
  if (question) return;
  if (!able) {
    say(document.hidden ? "Paused while the page is hidden." :
                          "Paused: the game has lost the keyboard. Click the picture to play on.");
    note("Paused: click here to play on");
    return;
  }
  hideNote();
  if (touch) {
    const speed = gameArea.classList.contains("speed");
    say(speed ? "Tap a digit for the speed: 2 plays as intended." :
        shared.keyWait ? "Tap the picture to go on." :
                         "Playing by touch: the keys are around the picture.");
  } else if (padsConnected()) {
    say(document.hasFocus() && document.activeElement === canvas ?
          "Playing: the game has the keyboard and the game controller." :
          "Playing with the game controller; click the picture to play with the keyboard too.");
  } else {
    say("Playing: the game has the keyboard.");
  }
}

// --- files

function stamp() {
  const d = new Date(), two = n => String(n).padStart(2, "0");
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}-` +
         `${two(d.getHours())}${two(d.getMinutes())}${two(d.getSeconds())}`;
}

function download(blob, name) {
  const a = document.createElement("a");
  a.href = URL.createObjectURL(blob);
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
}

function readFile(path) {
  try {
    return game ? game.FS.readFile(path, { encoding: "utf8" }) : null;
  } catch (e) {
    return null;
  }
}

const hasKeys = text => text !== null && /^at /m.test(text);

// The keys of this game, or of the last one when this one has none yet. A
// recording of a game still going ends at the frame after those played, so
// that its replay stops where the game stands.
function recordedKeys() {
  let text = readFile("/gridfall.keys");
  if (hasKeys(text) && playing) text += `end ${game._gridfall_frames_done() + 1}\n`;
  return hasKeys(text) ? text : lastKeys;
}

function saveKeys() {
  const text = recordedKeys();
  if (!hasKeys(text)) {
    say("No keys to save yet: no game has had a key.");
    return;
  }
  download(new Blob([text], { type: "text/plain" }), `gridfall-${stamp()}.keys`);
}

function saveTrace() {
  const text = readFile("/gridfall.trace");
  if (text === null) { say("No trace to save yet."); return; }
  download(new Blob([text], { type: "text/plain" }), `gridfall-${stamp()}.jsonl`);
}

function screenshot() {
  source.toBlob(blob => download(blob, `gridfall-${stamp()}.png`));
}

// --- links

// A game's link: the site's address, then "#keys=" and the key script,
// raw-deflated and in base64url without padding (the native program's
// --link makes the same, docs/scripts.md). The script a link carries is the
// recording's text with each key's frame as the frames since the key before
// ("at +N"), its end, and a last line "# crc32 XXXXXXXX": the CRC-32 of the
// text before it, by which an altered link is told from one that was made.
// The fragment never goes to the server.
const linkMark = "#keys=";
const base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
const checkWord = "# crc32 ";

let crcTable = null;
function crc32(bytes) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let crc = 0xffffffff;
  for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8);
  return (crc ^ 0xffffffff) >>> 0;
}

const checkLine = bytes => `${checkWord}${crc32(bytes).toString(16).padStart(8, "0")}\n`;

// The text that a link carries for a recording of the page's (its lines are
// "seed N", "at N key K" and "end N").
function linkText(recording) {
  let text = "", before = 0;
  for (const line of recording.split("\n")) {
    const words = line.trim().split(/\s+/);
    if (words[0] === "seed" || words[0] === "end") {
      text += `${words[0]} ${words[1]}\n`;
    } else if (words[0] === "at" && words[2] === "key") {
      text += `at +${Number(words[1]) - before} key ${words[3]}\n`;
      before = Number(words[1]);
    }
  }
  return text + checkLine(new TextEncoder().encode(text));
}

function base64url(bytes) {
  let out = "", bits = 0, held = 0;
  for (const byte of bytes) {
    bits = (bits << 8 | byte) & 0xffff;
    held += 8;
    while (held >= 6) {
      held -= 6;
      out += base64Alphabet[bits >> held & 63];
    }
  }
  if (held > 0) out += base64Alphabet[bits << (6 - held) & 63];
  return out;
}

// The bytes of base64url text, or null for a character outside the
// alphabet; `clean` when it ends where whole bytes do, as a text that was
// not cut ends.
function bytesOf(text) {
  const out = new Uint8Array(Math.floor(text.length * 3 / 4));
  let bits = 0, held = 0, at = 0;
  for (const c of text) {
    const value = base64Alphabet.indexOf(c);
    if (value < 0) return null;
    bits = (bits << 6 | value) & 0xffff;
    held += 6;
    if (held >= 8) {
      held -= 8;
      out[at++] = bits >> held & 0xff;
    }
  }
  return { bytes: out.subarray(0, at), clean: held < 6 && (bits & ((1 << held) - 1)) === 0 };
}

async function deflated(text) {
  const stream = new Blob([text]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Inflates raw deflate data that must end where the bytes do, into at most
// a key script's size: "whole" with the text's bytes, or "cut" (the data
// stops before the stream's end), "broken" or "long". The browser's
// inflater refuses broken data (or bytes after the stream's end) as it is
// written, and a stream that has not ended only when it is closed.
async function inflated(bytes) {
  const stream = new DecompressionStream("deflate-raw");
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const parts = [];
  let length = 0, long = false;
  const reading = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      length += value.byteLength;
      if (length > scriptLimit) {
        long = true;
        reader.cancel().catch(() => {});
        return;
      }
      parts.push(value);
    }
  })().catch(() => {});
  let got = "whole";
  try {
    await writer.write(bytes);
  } catch (e) {
    got = "broken";
  }
  if (got === "whole") {
    try {
      await writer.close();
    } catch (e) {
      got = "cut";
    }
  }
  await reading;
  if (long) return { got: "long" };
  if (got !== "whole") return { got };
  const text = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    text.set(part, at);
    at += part.byteLength;
  }
  return { got, text };
}

// The key script that a link's data carries, or what is wrong with the link
// in a few words, as the native program says it.
async function linkScript(data) {
  if (!data) return { error: "is cut short: it has no keys" };
  const decoded = bytesOf(data);
  let got = decoded ? await inflated(decoded.bytes) : { got: "broken" };
  if (got.got === "whole" && !decoded.clean) got = { got: "broken" };
  if (got.got === "cut") return { error: "is cut short: its keys stop before their end" };
  if (got.got === "long") return { error: "holds more than a key script may (16 MiB)" };
  if (got.got === "broken")
    return { error: "was altered or is not a game's link: its keys cannot be read" };
  const bytes = got.text;
  const end = bytes.length;
  let start = end >= 2 ? bytes.lastIndexOf(10, end - 2) + 1 : 0;
  const line = new TextDecoder().decode(bytes.subarray(start));
  if (!line.startsWith(checkWord) || bytes[end - 1] !== 10)
    return { error: "was altered or is not a game's link: its keys have no check" };
  if (line !== checkLine(bytes.subarray(0, start)))
    return { error: "was altered: its keys do not match their check" };
  try {
    return { text: new TextDecoder("utf-8", { fatal: true }).decode(bytes) };
  } catch (e) {
    return { error: "is not a game's link: its keys are not text" };
  }
}

// The site that this page is, for the links it makes: its address without
// the query and the fragment.
const siteAddress = () => location.origin + location.pathname;

async function gameLink(recording) {
  return siteAddress() + linkMark + base64url(await deflated(linkText(recording)));
}

// The link of the last game, copied, with the phone's share sheet offered
// where the browser has one; the note shows the link too, for a browser
// that would not copy it.
async function share() {
  const keys = recordedKeys();
  if (!hasKeys(keys)) {
    say("No game to share yet: no game has had a key.");
    return;
  }
  const link = await gameLink(keys);
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch (e) {
    // no clipboard for the page: the link is in the note to copy by hand
  }
  const length = link.length.toLocaleString("en");
  const text = copied ? `The game's link is copied (${length} characters).` :
                        `The game's link (${length} characters): copy it from here.`;
  say(text);
  const buttons = [];
  if (navigator.share) {
    buttons.push(["Share...", () => navigator.share({ title: "Gridfall", url: link })
                                      .catch(() => {})]);
  }
  buttons.push(["Play again", () => start()], ["Save keys", saveKeys]);
  if (script !== null) buttons.splice(1, 0, ["Watch again", () => start(script, scriptName)]);
  const first = note(text, buttons);
  const field = $("note-link");
  field.value = link;
  field.hidden = false;
  if (!copied) field.select();
  focusWhenKeysUp(first);
}

// A link opened: the title, with the choice of watching the game it carries
// or playing; a link that cannot be read is said, with Play.
const linkName = "the link"; // a link's script, as the page names it

// Play, on the title that a link's note lay over.
function playOn() {
  forgetReplay();
  hideNote();
  canvas.focus();
  tell();
}

async function openLink(data) {
  const got = await linkScript(data);
  if (got.error) {
    const text = `This link ${got.error}.`;
    forgetReplay();
    if (!playing || watching) await start();
    question = true;
    say(text);
    focusWhenKeysUp(note(text, [["Play", playOn]]));
    return;
  }
  if (!playing || watching) await start();
  question = true;
  const text = "A game of Gridfall, sent as a link.";
  say(text);
  focusWhenKeysUp(note(text, [["Watch this game", () => start(got.text, linkName)],
                              ["Play", playOn]]));
}

// --- games

function over(frames) {
  playing = false;
  lastFrames = frames;
  $("pause").hidden = true;
  clearTimeout(padTimer);
  $("stop").hidden = true;
  $("trace").hidden = !tracing;
  // The recording is complete (its end line written) once the program is over.
  queueMicrotask(() => {
    const keys = readFile("/gridfall.keys");
    if (hasKeys(keys)) lastKeys = keys;
  });
  if (stopped) { const done = stopped; stopped = null; done(frames); return; }
  let text = "Game over.";
  const buttons = gameButtons();
  if (watching) {
    text = scriptName === linkName ? `The game of the link has ended (${frames} frames).` :
                                     `The key script has ended (${frames} frames).`;
    forgetReplay();
  }
  if (tracing) buttons.push(["Save trace", saveTrace]);
  say(text);
  focusWhenKeysUp(note(text, buttons));
}

// Asks the game in progress to stop; resolves with the frames it played.
function stop() {
  if (!playing) return Promise.resolve(null);
  return new Promise(resolve => {
    stopped = resolve;
    shared.stopAsked = true;
    if (shared.wake) shared.wake();
  });
}

// The program did not start: what it said (its first line; the usage that
// follows an option's fault is left out), with the key script named as the
// player knows it and the ?cpu= value as it was given, and Play with the
// default speed and no key script.
function refused() {
  let line = output.find(l => l.startsWith("gridfall: ")) || output[0];
  const link = watching && scriptName === linkName;
  if (line && watching) line = line.replaceAll("/watch.keys:", link ? "line " : scriptName + ":");
  if (line) line = line.replace(quoted(cpuArgument()), quoted($("cpu").value));
  line = line && line.replace(/^gridfall: /, "");
  const text = link ? `This link is not a game's: ${line}` :
               line ? `The game could not start: ${line}` : "The game could not start.";
  say(text);
  focusWhenKeysUp(note(text, [["Play", () => { forgetReplay(); useCpu(defaultCpu); start(); }]]));
}

// A word as the program quotes it in its messages (platform/run/quote.cpp):
// in quotes, its first 40 bytes, each byte that is not printable ASCII
// written as \xNN.
function quoted(word) {
  const bytes = new TextEncoder().encode(word);
  let shown = "";
  for (const byte of bytes.subarray(0, 40)) {
    shown += byte === 0x5c ? "\\\\" : byte >= 0x20 && byte < 0x7f ? String.fromCharCode(byte) :
             "\\x" + byte.toString(16).toUpperCase().padStart(2, "0");
  }
  return `'${shown}'` + (bytes.length > 40 ? "..." : "");
}

// The PC's speed as the program is given it: a command line has no NUL, so
// one in ?cpu= goes as another character that is no number either, and the
// program's message is given the value back (refused).
const cpuArgument = () => $("cpu").value.replaceAll("\0", "?");

// Once a new version of the site is ready (loader.js), the next game is
// played on it: the page loads again, keeping the last game's keys for Save
// keys. A key script watched again is watched on this one.
function newVersionStart(keys) {
  if (!newVersion || !started || keys !== null || playing) return false;
  try {
    if (lastKeys) sessionStorage.setItem("gridfall-last-keys", lastKeys);
  } catch (e) {
    // a browser that keeps nothing for the page: the keys go with it
  }
  say("Starting the new version...");
  location.reload();
  return true;
}

// An instance's WebAssembly, from the program compiled once.
function joinProgram(imports, receive) {
  program.then(wasm => WebAssembly.instantiate(wasm, imports)
                         .then(instance => receive(instance, wasm)))
         .catch(error => cannotLoad(error));
  return {};
}

// Starts a game; `keys` (a key script's text) to watch one, by the name
// `name` (its address, or its file's name).
async function start(keys = null, name = "") {
  giveUpFilm();
  await stop();
  if (newVersionStart(keys)) return;
  started = true;
  if (!loading) hideNote();
  script = keys;
  scriptName = name;
  watching = keys !== null;
  output = [];
  $("trace").hidden = true;
  say(loading ? "Loading Gridfall..." : "Starting...");
  program = program || loadProgram();
  if (typeof createGridfall !== "function") {
    // What failed first, said as loadProgram says it.
    try {
      await program;
    } catch (error) {
      cannotLoad(error);
    }
    return;
  }
  const cpu = cpuArgument();
  const args = ["--host", "web", "--cpu", cpu, "--record", "/gridfall.keys"];
  if (tracing) args.push("--trace", "/gridfall.trace");
  if (watching) args.push("--replay", "/watch.keys");
  shared = {
    canvas, stage, source, look: $("look").value,
    opened() {
      game = this.module;
      gameCpu = cpu;
      playing = true;
      loaded();
      padsOpened();
      $("stop").hidden = !watching;
      $("pause").hidden = false;
      $("pause").textContent = "Pause";
      $("pause").setAttribute("aria-pressed", "false");
      canvas.focus({ preventScroll: true });
      tell();
      afterPaint(registerWorker);
      afterPaint(findFilmable);
    },
    keyWaitChanged(waiting) {
      showDigits();
      describeScreen();
      tell();
    },
    finished: over,
    pauseKey: togglePause,
    keysRefused(why) {
      ownKeysPlay = false;
      $("refused").textContent = `Your keys are not used: ${why} The usual keys play.`;
      $("refused").hidden = false;
      showKeys();
    },
  };
  ownKeysPlay = true;
  $("refused").hidden = true;
  // The game's script makes its instance while the WebAssembly may still be
  // on its way; the program joins it once it is compiled. One that cannot be
  // had is said, and the game does not start.
  try {
    game = await createGridfall({
      arguments: args,
      gridfall: shared,
      instantiateWasm: joinProgram,
      preRun: [m => {
        if (keys !== null) m.FS.writeFile("/watch.keys", keys);
        m.FS.writeFile("/gridfall-keys.conf", keptKeys());
      }],
      print: text => console.log(text),
      printErr: text => { console.warn(text); output.push(text); },
    });
  } catch (error) {
    cannotLoad(error);
    return;
  }
  if (!playing && !shared.status) refused();
}

// --- the video of a game

// Whether the browser can make a video (film.js): unknown until it has said,
// which it is asked once the first game's picture is painted.
let filmable = null;
function findFilmable() {
  findEncoder().then(found => (filmable = !!found), () => (filmable = false));
}

// Saves the last game as a video: its keys replayed at once by an instance
// of the game of its own, headless, into the browser's encoder (film.js),
// with a bar of the game's frames filmed so far and Stop; the file is saved
// as the keys are.
async function saveVideo() {
  const keys = recordedKeys();
  if (!hasKeys(keys)) {
    say("No game to film yet: no game has had a key.");
    return;
  }
  giveUpFilm();
  const encoder = await findEncoder();
  if (!encoder) {
    filmable = false;
    filmEnds("This browser cannot make a video: it has no video encoder for the page.");
    return;
  }
  const frames = Math.max(1, lastFrames);
  const text = "Making the video of the game...";
  say(text);
  const film = makeFilm(encoder, done => {
    if (filming === film) $("progress").value = Math.min(done, frames);
  });
  filming = film;
  focusWhenKeysUp(note(text, [["Stop", () => {
    giveUpFilm();
    filmEnds("No video is made: it was stopped.");
  }]]));
  $("note").classList.add("filming");
  $("progress").max = frames;
  $("progress").value = 0;
  $("progress").setAttribute("aria-label", "The video's progress");
  const said = [];
  program = program || loadProgram();
  try {
    await createGridfall({
      arguments: ["--host", "headless", "--cpu", gameCpu, "--replay", "/film.keys",
                  "--video", "/film.webm"],
      gridfall: { film },
      instantiateWasm: joinProgram,
      preRun: [m => m.FS.writeFile("/film.keys", keys)],
      print: line => console.log(line),
      printErr: line => { console.warn(line); said.push(line); },
    });
    if (!film.opened) throw new Error(said.find(l => l.startsWith("gridfall: ")) || said[0]);
    const video = await film.made;
    if (filming !== film) return;
    filming = null;
    download(video, `gridfall-${stamp()}.webm`);
    const seconds = Math.round(film.frames / film.rate);
    const size = (video.size / 1e6).toFixed(1);
    filmEnds(`The video is saved (${seconds}\u00a0s, ${size}\u00a0MB).`);
  } catch (error) {
    if (filming !== film) return;
    giveUpFilm();
    filmEnds(`No video is made: ${String(error.message || error).replace(/^gridfall: /, "")}`);
  }
}

// The note after a video, made or not, with what the note after the game
// offers.
function filmEnds(text) {
  say(text);
  focusWhenKeysUp(note(text, gameButtons()));
}

// Stops the video being made, if any: its instance is dropped where it
// stands.
function giveUpFilm() {
  if (!filming) return;
  filming.cancel();
  filming = null;
}

// --- the page's controls

// The PC's speed: one of the menu's, or any other that ?cpu= gives (the
// program judges it; max in any case, as the program's options are).
function useCpu(value) {
  if (value.toLowerCase() === "max") value = "max";
  for (const o of [...$("cpu").options]) if (!offeredCpus.includes(o.value)) o.remove();
  if (!offeredCpus.includes(value)) $("cpu").append(new Option(`${value} times`, value));
  $("cpu").value = value;
  if (value === defaultCpu) params.delete("cpu"); else params.set("cpu", value);
  address();
}

function address() {
  const query = params.toString();
  if (location.search.slice(1) === query) return;
  history.replaceState(null, "", query ? "?" + query : location.pathname);
}

// The address no longer names the key script once it is over or stopped, so
// that a reload plays.
function forgetReplay() {
  if (location.hash.startsWith(linkMark))
    history.replaceState(null, "", location.pathname + location.search);
  if (!params.has("replay")) return;
  params.delete("replay");
  address();
}

let cpuBefore = $("cpu").value;
function cpuChanged() {
  const value = $("cpu").value, label = $("cpu").selectedOptions[0].textContent;
  const restart = () => { cpuBefore = value; useCpu(value); start(watching ? script : null); };
  // A game under way is not thrown away unasked; the title has nothing to lose.
  if (!playing || watching || (shared.keyWait && shared.status && shared.status.keyWaits <= 1)) {
    restart();
    return;
  }
  question = true;
  const asked = `Start a new game with the PC set to \u201c${label}\u201d? This game ends.`;
  say(asked);
  note(asked,
       [["New game", restart],
        ["Keep playing", () => { $("cpu").value = cpuBefore; hideNote(); canvas.focus(); tell(); }]])
    .focus();
  tell();
}

async function stopWatching() {
  if (!watching || !playing) return;
  forgetReplay();
  const frames = await stop();
  const what = scriptName === linkName ? "the game of the link" : "the key script";
  const text = `Stopped watching ${what} after ${frames} frames.`;
  say(text);
  const buttons = gameButtons();
  buttons[0][0] = "Play";
  focusWhenKeysUp(note(text, buttons));
}

// What the notes after a game offer: another game, the one watched again,
// and the game kept as a link, as keys or as a video.
function gameButtons() {
  const buttons = [["Play again", () => start()], ["Share", share], ["Save keys", saveKeys]];
  if (script !== null) buttons.splice(1, 0, ["Watch again", () => start(script, scriptName)]);
  if (filmable !== false) buttons.push(["Save video", saveVideo]);
  return buttons;
}

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else gameArea.requestFullscreen().catch(() => say("The browser refused full screen."));
  canvas.focus();
}

// After each of the bar's buttons the picture has the keyboard again, so
// that the next Space is a torpedo rather than the button once more.
//
// A press on one leaves the picture the keyboard meanwhile: otherwise the
// page would say for a moment that the game has lost it, and the status
// line, longer, could move the button from under the pointer before the
// click.
function button(id, act) {
  $(id).addEventListener("mousedown", e => { if (playing && !question) e.preventDefault(); });
  $(id).addEventListener("click", () => {
    act();
    if (playing && !question) canvas.focus();
  });
}
button("full", fullScreen);
button("shot", screenshot);
button("save", saveKeys);
button("trace", saveTrace);
button("stop", stopWatching);
button("pause", togglePause);
button("watch", () => $("pick").click());
$("more").addEventListener("click", () => {
  const open = $("bar").classList.toggle("more");
  $("more").setAttribute("aria-expanded", String(open));
});
$("pick").addEventListener("change", async () => {
  const file = $("pick").files[0];
  $("pick").value = "";
  if (!file) return;
  if (file.size > scriptLimit) {
    cannotWatch(file.name, tooLong);
    return;
  }
  watchBytes(new Uint8Array(await file.arrayBuffer()), file.name);
});
$("pick").addEventListener("cancel", () => { if (playing) canvas.focus(); });
$("cpu").addEventListener("change", cpuChanged);

// The picture's look, kept in the browser for the visits to come: sharp, or
// crt, the CGA monitor's (library.js draws it).
const lookKept = "gridfall-look";
function useLook(look) {
  $("look").value = look === "crt" ? "crt" : "sharp";
  if (shared) shared.look = $("look").value;
  if (game && playing) game._gridfall_layout();
}
$("look").addEventListener("change", () => {
  try {
    localStorage.setItem(lookKept, $("look").value);
  } catch (e) {
    // a browser that keeps nothing for the page: this visit has the look
  }
  useLook($("look").value);
  if (playing && !question) canvas.focus();
});
try {
  useLook(localStorage.getItem(lookKept));
} catch (e) {
  useLook("sharp");
}

// The page's own keys; the game's come to the host, whose handler is added
// after this one and does not see those taken here. The Esc that leaves full
// screen is the browser's, never the game's; while a script is watched Esc
// stops it.
// The pause key is the player's key map's (web.cpp), which calls pauseKey.
canvas.addEventListener("keydown", e => {
  if (e.key === "F11") fullScreen();
  else if (e.key === "F12") { if (!e.repeat) screenshot(); }
  else if (e.key === "Escape" && watching) stopWatching();
  else if (e.key === "Escape" && document.fullscreenElement) document.exitFullscreen();
  else return;
  e.preventDefault();
  e.stopImmediatePropagation();
});
canvas.addEventListener("focus", tell);
canvas.addEventListener("blur", tell);
addEventListener("focus", tell);
addEventListener("blur", tell);
document.addEventListener("visibilitychange", tell);
$("note").addEventListener("click", e => {
  if (!question && e.target.id !== "note-link") canvas.focus();
});
// The keys' list opens and closes under the picture, which keeps the keyboard.
$("help").querySelector("summary").addEventListener("click", () => {
  if (playing && !question) requestAnimationFrame(() => canvas.focus());
});
new ResizeObserver(() => game && game._gridfall_layout()).observe(stage);

// --- the player's own keys

// Kept in the browser as the lines of a settings file ("key-torpedo =
// ctrl"), which the game's key map reads as the window's does (web.cpp): it
// refuses what it would refuse there, and a chosen key gives the game the
// code of the key it stands for. Each action's usual keys, for the legend.
const keysKept = "gridfall-keys";
const choosable = [
  ["ship-left", "Ship left", "left"], ["ship-right", "Ship right", "right"],
  ["crosshair-left", "Crosshair left", "j"], ["crosshair-right", "Crosshair right", "k"],
  ["crosshair-down", "Crosshair down", "m"], ["crosshair-up", "Crosshair up", "i"],
  ["beam", "Beam", "up"], ["torpedo", "Torpedo", "space"], ["shield", "Shield", "s"],
  ["hint", "Hint", "f1"], ["end", "End", "esc"], ["pause", "Pause", "pause, p"],
];
// What the game's `ask` (web.cpp) answers for the text `text`.
function askGame(ask, text) {
  const size = game.lengthBytesUTF8(text) + 1, asked = game._malloc(size);
  game.stringToUTF8(text, asked, size);
  const answer = game.UTF8ToString(game[ask](asked));
  game._free(asked);
  return answer;
}
let ownKeysPlay = true; // the game in progress plays with them
let choosing = null;    // the action whose key the player is to press

function keptKeys() {
  try {
    return localStorage.getItem(keysKept) || "";
  } catch (e) {
    return "";
  }
}

// Each action's chosen keys by its name, from the kept lines.
function chosenKeys(text = keptKeys()) {
  const chosen = new Map();
  for (const line of text.split("\n")) {
    const m = /^key-([a-z-]+) = (.*)$/.exec(line);
    if (m) chosen.set(m[1], m[2]);
  }
  return chosen;
}

const keyLabels = { left: "\u2190", right: "\u2192", up: "\u2191", down: "\u2193" };
const keyLabel = name => keyLabels[name] ||
  (name.length === 1 ? name : name.replace(/(^|[+-])([a-z])/g, (_, a, b) => a + b.toUpperCase()));

// The legend and the chooser's buttons show the player's keys where they
// differ from the usual ones.
function showKeys() {
  const chosen = ownKeysPlay ? chosenKeys() : new Map();
  const keysOf = name => chosen.get(name) ?? choosable.find(a => a[0] === name)[2];
  for (const dt of document.querySelectorAll("#keys dt[data-keys]")) {
    if (!dt.usual) dt.usual = dt.innerHTML;
    const names = dt.dataset.keys.split(" ");
    if (!names.some(n => chosen.has(n))) { dt.innerHTML = dt.usual; continue; }
    dt.replaceChildren(...names.flatMap(n => keysOf(n).split(", ")).flatMap((k, i) => {
      const kbd = document.createElement("kbd");
      kbd.textContent = keyLabel(k);
      return i ? [" ", kbd] : [kbd];
    }));
  }
  $("choices").replaceChildren(...choosable.map(([name, label]) => {
    const b = document.createElement("button");
    b.dataset.action = name;
    b.textContent = choosing === name ? `${label}: press a key` :
                    `${label}: ${keysOf(name).split(", ").map(keyLabel).join(" ")}`;
    b.addEventListener("click", () => {
      choosing = choosing === name ? null : name;
      $("chosen").textContent = choosing ? `Press the key for: ${label}.` : "";
      showKeys();
    });
    return b;
  }));
}

function keepKeys(text, said) {
  try {
    if (text) localStorage.setItem(keysKept, text); else localStorage.removeItem(keysKept);
  } catch (e) {
    $("chosen").textContent = "This browser keeps nothing for the page: the usual keys play.";
    return;
  }
  // The game at its title starts again with them; one under way keeps its keys.
  const title = playing && !watching && shared.keyWait && shared.status &&
                shared.status.keyWaits <= 1;
  $("chosen").textContent = said + (title || !playing ? "" : " They play from the next game.");
  if (title) start();
}

// The key pressed while choosing: the map's name of it, with Ctrl or Alt.
addEventListener("keydown", e => {
  if (!choosing) return;
  e.preventDefault();
  e.stopImmediatePropagation();
  const action = choosing;
  choosing = null;
  let name = game ? askGame("_gridfall_key_name", e.code) : "";
  if (name && !["ctrl", "alt", "shift"].includes(name)) {
    if (e.altKey) name = "alt+" + name;
    if (e.ctrlKey) name = "ctrl+" + name;
  }
  const label = choosable.find(a => a[0] === action)[1];
  if (!name) {
    $("chosen").textContent = `That key is not one that can be chosen: ${label} keeps its keys.`;
    showKeys();
    return;
  }
  const chosen = chosenKeys();
  chosen.set(action, name);
  const text = [...chosen].map(([a, k]) => `key-${a} = ${k}\n`).join("");
  const why = askGame("_gridfall_check_keys", text);
  if (why) $("chosen").textContent = `Not kept: ${why}`;
  else keepKeys(text, `${label}: ${keyLabel(name)}.`);
  showKeys();
}, true);

$("choose").addEventListener("click", () => {
  const open = $("chooser").hidden;
  $("chooser").hidden = !open;
  $("choose").setAttribute("aria-expanded", String(open));
  choosing = null;
  $("chosen").textContent = "";
  showKeys();
});
$("usual").addEventListener("click", () => {
  choosing = null;
  keepKeys("", "The usual keys.");
  showKeys();
});
showKeys();

// --- the start

// A key script to watch, as its bytes: at most what the program takes, text
// (the program names a fault by its line, and shows a line of bytes that are
// not text as escapes, which tells the player nothing), and a byte-order mark
// before it is passed over, as an editor may write one.
const scriptLimit = 16 << 20;
const tooLong = "it is longer than 16 MiB, the most a key script may hold.";

function cannotWatch(name, why) {
  const text = `Cannot load the key script ${name}: ${why}`;
  say(text);
  focusWhenKeysUp(note(text, [["Play", () => { forgetReplay(); start(); }],
                              ["Watch keys...", () => $("pick").click()]]));
}

function watchBytes(bytes, name) {
  let text = null;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (e) {
    // not UTF-8
  }
  if (text === null || /[\0-\x08\x0e-\x1f\x7f]/.test(text)) {
    cannotWatch(name, "it is not a key script (its bytes are not text).");
    return;
  }
  start(text, name);
}

// ?replay=URL watches a key script from the web; one that cannot be had is
// said, and nothing starts until the player chooses. A server that sends
// nothing for a while is given up on; the body is read no further than the
// most a key script may hold.
const replayPatience = 20_000;

async function watchAddress(address) {
  const cannot = why => cannotWatch(address, why);
  let url;
  try {
    url = new URL(address, location.href);
  } catch (e) {
    cannot("it is not an address.");
    return;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") {
    cannot("only http and https addresses are read.");
    return;
  }
  const patience = window.gridfallReplayPatience || replayPatience;
  const abort = new AbortController();
  let timer = 0;
  const wait = () => {
    clearTimeout(timer);
    timer = setTimeout(() => abort.abort(), patience);
  };
  const silent = `the server sent nothing for ${patience / 1000} s.`;
  let response;
  try {
    wait();
    response = await fetch(url, { signal: abort.signal });
  } catch (e) {
    clearTimeout(timer);
    cannot(abort.signal.aborted ? silent : `the server did not answer (${e.message}).`);
    return;
  }
  if (!response.ok) {
    clearTimeout(timer);
    abort.abort();
    cannot(`${response.status} ${response.statusText}`.trim());
    return;
  }
  const parts = [];
  let length = 0;
  try {
    const reader = response.body.getReader();
    for (;;) {
      wait();
      const { done, value } = await reader.read();
      if (done) break;
      length += value.byteLength;
      if (length > scriptLimit) {
        reader.cancel();
        clearTimeout(timer);
        cannot(tooLong);
        return;
      }
      parts.push(value);
    }
  } catch (e) {
    clearTimeout(timer);
    cannot(abort.signal.aborted ? silent : `the server stopped sending it (${e.message}).`);
    return;
  }
  clearTimeout(timer);
  const bytes = new Uint8Array(length);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.byteLength;
  }
  watchBytes(bytes, address);
}

// ?cpu=FACTOR: any speed that --cpu takes, beside the ones offered.
useCpu(params.get("cpu") || defaultCpu);
cpuBefore = $("cpu").value;
// The last game's keys, kept over the load of a new version.
try {
  lastKeys = sessionStorage.getItem("gridfall-last-keys");
  sessionStorage.removeItem("gridfall-last-keys");
} catch (e) {
  // a browser that keeps nothing for the page
}

// A link opened in a page already open changes only its fragment.
addEventListener("hashchange", () => {
  if (location.hash.startsWith(linkMark)) openLink(location.hash.slice(linkMark.length));
});

if (location.hash.startsWith(linkMark)) openLink(location.hash.slice(linkMark.length));
else if (params.has("replay")) watchAddress(params.get("replay"));
else start();
