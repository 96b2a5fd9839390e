//# allFunctionsCalledOnLoad
"use strict";
// The touch keys and the game controllers: the keys around the picture on a
// touch screen (each held while a finger is on it, several at once), a tap on
// the picture, and the browser's gamepads, all brought to the host as the
// buttons and axes of controllers (pads.cpp), whose mapping and repeat are
// the window's. While no game runs, a controller presses the note's buttons.
// It runs before page.js, whose state (game, playing, watching) and
// functions (tell, noteButtons) it uses once the game has started.

// The page's number for its touch keys among the controllers (the browser
// numbers gamepads from 0).
const touchPad = 100;
// pad_button's numbers (platform/hosts/shared/gamepad.h).
const padButton = { a: 0, b: 1, x: 2, y: 3, back: 4, guide: 5, start: 6, leftStick: 7,
                    rightStick: 8, leftShoulder: 9, rightShoulder: 10, up: 11, down: 12,
                    left: 13, right: 14, other: 15 };

let touch = matchMedia("(pointer: coarse)").matches;

let padTimer = 0;
// The directions held on the pads that are due, and the next repeat.
function padTick() {
  clearTimeout(padTimer);
  padTimer = 0;
  if (!game || !playing || watching) return;
  const ms = game._gridfall_pad_tick();
  if (ms >= 0) padTimer = setTimeout(padTick, Math.max(1, ms));
}

// The touch keys from the first touch on (a touch screen has them from the
// start: loader.js).
function useTouch() {
  if (touch && document.body.classList.contains("touch")) return;
  touch = true;
  document.body.classList.add("touch");
  $("help").open = false;
  showDigits();
  tell();
}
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
  if (key.dataset.page === "pause") {
    if (down) togglePause();
    return;
  }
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

// The speed digits take the crosshair's place on the speed screen, the one
// screen where a digit does something (it picks the speed); the screen is
// known by its text, read from the picture.
function showDigits() {
  const speed = touch && playing && !watching && shared.keyWait &&
                game.UTF8ToString(game._gridfall_screen_text()).includes("Choose your speed");
  gameArea.classList.toggle("speed", speed);
  releaseHidden();
}

// A tap on the picture ends a key wait, as a controller's button does.
stage.addEventListener("pointerdown", e => {
  if (e.pointerType !== "touch" || !game || !playing || watching) return;
  if (!$("note").hidden && e.target.closest("#note")) return; // the note's, not the game's
  game._gridfall_pad_button(touchPad, padButton.other, true);
  game._gridfall_pad_button(touchPad, padButton.other, false);
});

// The browser's gamepads, read at every animation frame while one is
// connected: the standard mapping's buttons and axes as SDL's, whose mapping
// and repeat the host's pads follow.
// Start is the page's: it pauses and goes on (pausePad); Back ends the game,
// as Start does on the host's mapping.
const pausePad = 16;
const standardButtons = [padButton.a, padButton.b, padButton.x, padButton.y,
                         padButton.leftShoulder, padButton.rightShoulder, null, null,
                         padButton.start, pausePad, padButton.leftStick,
                         padButton.rightStick, padButton.up, padButton.down, padButton.left,
                         padButton.right, padButton.guide];
const gamepads = new Map(); // index: what the page last told the host of it
let padFrame = 0;

function padsConnected() {
  return gamepads.size > 0;
}

// The buttons (pad_button's numbers) and the stick's way across, as the
// controller had them at the last frame, to tell a press from a hold.
const padsBefore = new Map();

// Each button and axis of a controller as the host takes them: its kind
// ("b" or "a"), its number and its value.
function padValues(pad) {
  const values = [];
  const standard = pad.mapping === "standard";
  pad.buttons.forEach((b, i) => {
    if (standard && (i === 6 || i === 7)) {
      values.push(["a", i - 2, Math.round(b.value * 32767)]); // the triggers
      return;
    }
    const number = standard ? standardButtons[i] ?? padButton.other : i < 4 ? i : padButton.other;
    values.push(["b", number, b.pressed ? 1 : 0]);
  });
  pad.axes.slice(0, 4).forEach((v, i) => values.push(["a", i, Math.round(v * 32767)]));
  return values;
}

// A game that opens takes from the controllers connected then what changes
// from then on: a button held as it opens (the A that pressed Play again) is
// no press of its. (A controller connected later gives all it has: the press
// that made the browser show it.)
function padsOpened() {
  for (const pad of navigator.getGamepads()) {
    if (!pad || !gamepads.has(pad.index)) continue;
    const told = {};
    for (const [kind, number, value] of padValues(pad)) told[kind + number] = value;
    gamepads.set(pad.index, told);
  }
}

function readPads() {
  padFrame = gamepads.size ? requestAnimationFrame(readPads) : 0;
  if (document.hidden) return;
  const toGame = game && playing && !watching && !question;
  let changed = false;
  for (const pad of navigator.getGamepads()) {
    if (!pad || !gamepads.has(pad.index)) continue;
    const told = gamepads.get(pad.index);
    const before = padsBefore.get(pad.index) || { buttons: new Set(), across: 0 };
    const now = { buttons: new Set(),
                  across: Math.abs(pad.axes[0] || 0) > 0.5 ? Math.sign(pad.axes[0]) : 0 };
    for (const [kind, number, value] of padValues(pad)) {
      if (kind === "b" && value) now.buttons.add(number);
      const name = kind + number;
      if (!toGame || told[name] === value) continue;
      told[name] = value;
      if (number === pausePad && kind === "b") continue;
      changed = true;
      if (kind === "b") game._gridfall_pad_button(pad.index, number, value);
      else game._gridfall_pad_axis(pad.index, number, value);
    }
    padsBefore.set(pad.index, now);
    // Start pauses any game, one watched too; otherwise it presses a note's
    // button.
    const pausing = game && playing && !question;
    if (pausing && now.buttons.has(pausePad) && !before.buttons.has(pausePad)) togglePause();
    if (!toGame && !pausing) pressNote(before, now);
  }
  if (changed) padTick();
}

// A controller on a note's buttons: the D-pad or the stick moves from one
// to the next, A or Start presses the one it is on. Only a press that
// begins while the buttons are there counts: the button that ended the
// closing screen, still held when the note comes, presses nothing.
function pressNote(before, now) {
  const buttons = noteButtons();
  if (!buttons.length) return;
  const pressed = number => now.buttons.has(number) && !before.buttons.has(number);
  const at = buttons.indexOf(document.activeElement);
  let step = 0;
  if (pressed(padButton.left) || pressed(padButton.up) || (now.across < 0 && before.across >= 0))
    step = -1;
  if (pressed(padButton.right) || pressed(padButton.down) || (now.across > 0 && before.across <= 0))
    step = 1;
  if (!step && !pressed(padButton.a) && !pressed(pausePad)) return;
  // The button the controller is on is ringed, as the keyboard's focus is.
  document.body.classList.add("pad-focus");
  if (step) buttons[at < 0 ? 0 : (at + step + buttons.length) % buttons.length].focus();
  else (buttons[at] || buttons[0]).click();
}
addEventListener("pointerdown", () => document.body.classList.remove("pad-focus"), true);

addEventListener("gamepadconnected", e => {
  gamepads.set(e.gamepad.index, {});
  if (!padFrame) padFrame = requestAnimationFrame(readPads);
  tell();
});
addEventListener("gamepaddisconnected", e => {
  gamepads.delete(e.gamepad.index);
  padsBefore.delete(e.gamepad.index);
  if (game) game._gridfall_pad_gone(e.gamepad.index);
  tell();
});
