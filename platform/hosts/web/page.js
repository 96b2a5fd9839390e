//# allFunctionsCalledOnLoad
"use strict";
// The page around the game. Each game is a new instance of the program
// (createGridfall), given its command line: the web host, the emulated PC's
// speed, a recording of the keys and, to watch one, a key script, all files in
// the instance's memory. The WebAssembly is compiled once and every instance
// is made from it. The host (platform/hosts/web/web.cpp) draws on the canvas
// and calls opened(), keyWaitChanged() and finished() of the object it is
// given; the page brings the keys of its touch keys and of game controllers
// through the functions of pads.cpp.
const $ = id => document.getElementById(id);
const canvas = $("screen"), stage = $("stage"), gameArea = $("game");
const params = new URLSearchParams(location.search);
const tracing = params.has("trace");
const defaultCpu = "1";
const offeredCpus = [...$("cpu").options].map(o => o.value);
// The page's number for its touch keys among the controllers (the browser
// numbers gamepads from 0).
const touchPad = 100;
// pad_button's numbers (platform/hosts/shared/gamepad.h).
const padButton = { a: 0, b: 1, x: 2, y: 3, back: 4, guide: 5, start: 6, leftStick: 7,
                    rightStick: 8, leftShoulder: 9, rightShoulder: 10, up: 11, down: 12,
                    left: 13, right: 14, other: 15 };

let program = null;    // the compiled program, a promise (loadProgram)
let game = null;       // the instance of the game in progress or last ended
let shared = null;     // its Module.gridfall: what the page and the host share
let playing = false;   // a game is running
let watching = false;  // it plays a key script
let output = [];       // what the program wrote on stderr
let stopped = null;    // resolves when the game that was asked to stop has
let script = null;     // the key script watched last
let lastKeys = null;   // the recording of the last game that ended
let question = false;  // the note asks something while the game waits
let touch = matchMedia("(pointer: coarse)").matches;
const source = document.createElement("canvas"); // the 320 x 200 picture

// --- what the page says

function say(text) {
  if ($("status").textContent !== text) $("status").textContent = text;
}

function note(text, buttons = []) {
  $("note-text").textContent = text;
  $("note-buttons").replaceChildren(...buttons.map(([label, act]) => {
    const b = document.createElement("button");
    b.textContent = label;
    b.addEventListener("click", e => { e.stopPropagation(); act(); });
    return b;
  }));
  $("note").hidden = false;
  return $("note-buttons").firstChild;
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
    say(shared.keyWait ? "Tap the picture to go on, or a digit for the speed." :
                         "Playing by touch: the keys are around the picture.");
  } else if (padsConnected()) {
    say("Playing: the game has the keyboard and the game controller.");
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
function saveKeys() {
  let text = readFile("/gridfall.keys");
  if (hasKeys(text) && playing) text += `end ${game._gridfall_frames_done() + 1}\n`;
  if (!hasKeys(text)) text = lastKeys;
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

// --- loading

class Failure extends Error {}

// The program, compiled once for every game to come (index.html begins it).
async function loadProgram() {
  let program = null, fault = null;
  try {
    program = await gridfallProgram;
  } catch (e) {
    fault = e;
  }
  if (fault && fault.file) {
    throw new Failure("Gridfall cannot start from a file on disk: the browser does not let " +
                      "such a page load the game. Serve this folder instead, with ./play --web " +
                      "in the game's sources or python3 -m http.server here, and open " +
                      "http://127.0.0.1:8000/.");
  }
  if (typeof createGridfall !== "function") {
    throw new Failure("The game's script gridfall.js did not load from this server. The site " +
                      "is three files side by side: index.html, gridfall.js and gridfall.wasm.");
  }
  if (fault && fault.response && !fault.response.ok) {
    throw new Failure(`This server has no gridfall.wasm (${fault.response.status} ` +
                      `${fault.response.statusText}). The site is three files side by side: ` +
                      "index.html, gridfall.js and gridfall.wasm.");
  }
  if (fault && fault.response) {
    throw new Failure(`gridfall.wasm is not the game's WebAssembly (${fault.error.message}).`);
  }
  if (fault) {
    throw new Failure(`The server did not answer for gridfall.wasm (${fault.error.message}). ` +
                      "Check the connection and try again.");
  }
  return program;
}

function cannotLoad(error) {
  const text = error instanceof Failure ? error.message : `The game could not load: ${error}`;
  say(text);
  note(text, [["Try again", () => location.reload()]]);
}

// --- games

function over(frames) {
  playing = false;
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
  const buttons = [["Play again", () => start()], ["Save keys", saveKeys]];
  if (watching) {
    text = `The key script has ended (${frames} frames).`;
    buttons.splice(1, 0, ["Watch again", () => start(script)]);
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
// follows an option's fault is left out), and Play with the default speed.
function refused() {
  const line = output.find(l => l.startsWith("gridfall: ")) || output[0];
  const text = line ? `The game could not start: ${line.replace(/^gridfall: /, "")}` :
                      "The game could not start.";
  say(text);
  focusWhenKeysUp(note(text, [["Play", () => { useCpu(defaultCpu); start(); }]]));
}

// Starts a game; `keys` (a key script's text) to watch one.
async function start(keys = null) {
  await stop();
  hideNote();
  script = keys;
  watching = keys !== null;
  output = [];
  $("trace").hidden = true;
  say("Starting...");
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
  const args = ["--host", "web", "--cpu", $("cpu").value, "--record", "/gridfall.keys"];
  if (tracing) args.push("--trace", "/gridfall.trace");
  if (watching) args.push("--replay", "/watch.keys");
  shared = {
    canvas, stage, source,
    opened() {
      game = this.module;
      playing = true;
      $("stop").hidden = !watching;
      canvas.focus({ preventScroll: true });
      tell();
      afterPaint(registerWorker);
    },
    keyWaitChanged(waiting) {
      gameArea.classList.toggle("waiting", waiting);
      releaseHidden();
      describeScreen();
      tell();
    },
    finished: over,
  };
  // The game's script makes its instance while the WebAssembly may still be
  // on its way; the program joins it once it is compiled. One that cannot be
  // had is said, and the game does not start.
  try {
    game = await createGridfall({
      arguments: args,
      gridfall: shared,
      instantiateWasm(imports, receive) {
        program.then(wasm => WebAssembly.instantiate(wasm, imports)
                               .then(instance => receive(instance, wasm)))
               .catch(error => cannotLoad(error));
        return {};
      },
      preRun: [m => { if (keys !== null) m.FS.writeFile("/watch.keys", keys); }],
      print: text => console.log(text),
      printErr: text => { console.warn(text); output.push(text); },
    });
  } catch (error) {
    cannotLoad(error);
    return;
  }
  if (!playing && !shared.status) refused();
}

// --- the page's controls

// The PC's speed: one of the menu's, or any other that ?cpu= gives (the
// program judges it).
function useCpu(value) {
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
  const text = `Stopped watching the key script after ${frames} frames.`;
  say(text);
  focusWhenKeysUp(note(text, [["Play", () => start()], ["Watch again", () => start(script)],
                              ["Save keys", saveKeys]]));
}

function fullScreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else gameArea.requestFullscreen().catch(() => say("The browser refused full screen."));
  canvas.focus();
}

// After each of the bar's buttons the picture has the keyboard again, so
// that the next Space is a torpedo rather than the button once more.
function button(id, act) {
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
button("watch", () => $("pick").click());
$("more").addEventListener("click", () => {
  const open = $("bar").classList.toggle("more");
  $("more").setAttribute("aria-expanded", String(open));
});
$("pick").addEventListener("change", async () => {
  const file = $("pick").files[0];
  $("pick").value = "";
  if (file) start(await file.text());
});
$("pick").addEventListener("cancel", () => { if (playing) canvas.focus(); });
$("cpu").addEventListener("change", cpuChanged);

// The page's own keys; the game's come to the host, whose handler is added
// after this one and does not see those taken here. The Esc that leaves full
// screen is the browser's, never the game's; while a script is watched Esc
// stops it.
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
$("note").addEventListener("click", () => { if (!question) canvas.focus(); });
new ResizeObserver(() => game && game._gridfall_layout()).observe(stage);

// --- touch keys and game controllers

let padTimer = 0;
// The directions held on the pads that are due, and the next repeat.
function padTick() {
  clearTimeout(padTimer);
  padTimer = 0;
  if (!game || !playing || watching) return;
  const ms = game._gridfall_pad_tick();
  if (ms >= 0) padTimer = setTimeout(padTick, Math.max(1, ms));
}

function useTouch() {
  if (touch) return;
  touch = true;
  document.body.classList.add("touch");
  $("help").open = false;
  tell();
}
if (touch) { touch = false; useTouch(); }
addEventListener("pointerdown", e => { if (e.pointerType === "touch") useTouch(); }, true);

// Each touch key, held by one finger or more.
const touchKeys = [...document.querySelectorAll(".pad .key")];
const fingers = new Map(touchKeys.map(k => [k, new Set()]));

// The crosshair's axes, from the crosshair keys held now.
function aim() {
  const axes = { 2: 0, 3: 0 };
  for (const key of touchKeys) {
    if (key.dataset.axis && fingers.get(key).size) axes[key.dataset.axis] += Number(key.dataset.way);
  }
  for (const [axis, way] of Object.entries(axes))
    game._gridfall_pad_axis(touchPad, Number(axis), Math.sign(way) * 32767);
}

function touchKey(key, down) {
  key.classList.toggle("held", down);
  if (!game || !playing || watching) return;
  if (key.dataset.digit) {
    if (down) game._gridfall_type(key.dataset.digit.charCodeAt(0));
    return;
  }
  if (key.dataset.button) game._gridfall_pad_button(touchPad, Number(key.dataset.button), down);
  if (key.dataset.axis) {
    // Any touch key ends a key wait, the crosshair's as well.
    game._gridfall_pad_button(touchPad, padButton.other, down);
    aim();
  }
  padTick();
}

// The keys' fingers, watched from the two pads around them (a finger on a
// touch screen stays with the key it went down on).
const keyOf = e => e.target.closest && e.target.closest(".key");
for (const pad of document.querySelectorAll(".pad")) {
  pad.addEventListener("pointerdown", e => {
    const key = keyOf(e);
    if (!key) return;
    e.preventDefault(); // the picture keeps the keyboard
    const on = fingers.get(key);
    on.add(e.pointerId);
    if (on.size === 1) touchKey(key, true);
  });
  const up = e => {
    const key = keyOf(e), on = key && fingers.get(key);
    if (!on || !on.delete(e.pointerId) || on.size) return;
    touchKey(key, false);
  };
  for (const type of ["pointerup", "pointercancel", "lostpointercapture"])
    pad.addEventListener(type, up);
  pad.addEventListener("contextmenu", e => { if (keyOf(e)) e.preventDefault(); });
}

// The keys hidden when a key wait begins or ends are let go.
function releaseHidden() {
  for (const key of touchKeys) {
    const on = fingers.get(key);
    if (on.size && key.offsetParent === null) {
      on.clear();
      touchKey(key, false);
    }
  }
}

// A tap on the picture ends a key wait, as a controller's button does.
stage.addEventListener("pointerdown", e => {
  if (e.pointerType !== "touch" || !game || !playing || watching) return;
  game._gridfall_pad_button(touchPad, padButton.other, true);
  game._gridfall_pad_button(touchPad, padButton.other, false);
});

// The browser's gamepads, read at every animation frame while one is
// connected: the standard mapping's buttons and axes as SDL's, whose mapping
// and repeat the host's pads follow.
const standardButtons = [padButton.a, padButton.b, padButton.x, padButton.y,
                         padButton.leftShoulder, padButton.rightShoulder, null, null,
                         padButton.back, padButton.start, padButton.leftStick,
                         padButton.rightStick, padButton.up, padButton.down, padButton.left,
                         padButton.right, padButton.guide];
const gamepads = new Map(); // index: what the page last told the host of it
let padFrame = 0;

function padsConnected() {
  return gamepads.size > 0;
}

function readPads() {
  padFrame = gamepads.size ? requestAnimationFrame(readPads) : 0;
  if (!game || !playing || watching || document.hidden) return;
  let changed = false;
  for (const pad of navigator.getGamepads()) {
    if (!pad || !gamepads.has(pad.index)) continue;
    const told = gamepads.get(pad.index);
    const send = (kind, number, value) => {
      const name = kind + number;
      if (told[name] === value) return;
      told[name] = value;
      changed = true;
      if (kind === "b") game._gridfall_pad_button(pad.index, number, value);
      else game._gridfall_pad_axis(pad.index, number, value);
    };
    pad.buttons.forEach((b, i) => {
      const standard = pad.mapping === "standard";
      if (standard && (i === 6 || i === 7)) {
        send("a", i - 2, Math.round(b.value * 32767)); // the triggers
        return;
      }
      const number = standard ? standardButtons[i] ?? padButton.other :
                                i < 4 ? i : padButton.other;
      send("b", number, b.pressed ? 1 : 0);
    });
    pad.axes.slice(0, 4).forEach((v, i) => send("a", i, Math.round(v * 32767)));
  }
  if (changed) padTick();
}

addEventListener("gamepadconnected", e => {
  gamepads.set(e.gamepad.index, {});
  if (!padFrame) padFrame = requestAnimationFrame(readPads);
  tell();
});
addEventListener("gamepaddisconnected", e => {
  gamepads.delete(e.gamepad.index);
  if (game) game._gridfall_pad_gone(e.gamepad.index);
  tell();
});

// --- offline

// The service worker keeps the site for play with no network, once the first
// game's picture is painted (so that it takes nothing from the start).
let workerAsked = false;
function registerWorker() {
  if (workerAsked || !("serviceWorker" in navigator) || !isSecureContext) return;
  workerAsked = true;
  navigator.serviceWorker.register("sw.js").catch(e => console.warn("no offline play:", e));
}

// --- the start

// ?cpu=FACTOR: any speed that --cpu takes, beside the ones offered.
useCpu(params.get("cpu") || defaultCpu);
cpuBefore = $("cpu").value;

// ?replay=URL watches a key script from the web; one that cannot be had is
// said, and nothing starts until the player chooses.
async function watchAddress(address) {
  const cannot = why => {
    const text = `Cannot load the key script ${address}: ${why}`;
    say(text);
    focusWhenKeysUp(note(text, [["Play", () => { forgetReplay(); start(); }],
                                ["Watch keys...", () => $("pick").click()]]));
  };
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
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    cannot(`the server did not answer (${e.message}).`);
    return;
  }
  if (!response.ok) {
    cannot(`${response.status} ${response.statusText}`.trim());
    return;
  }
  start(await response.text());
}

if (params.has("replay")) watchAddress(params.get("replay"));
else start();
