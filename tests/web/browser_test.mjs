// The web build in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol (puppeteer-core, which uses the installed browser).
// The site (build/web) is served on 127.0.0.1; the native program
// (build/release/gridfall) is the reference that the page must agree with.
// Nothing here waits for a fixed time: every wait is for something the page
// shows or the host reports (its key tests count the game's frames), or for
// the browser's own animation frames.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

import { PNG } from "pngjs";
import puppeteer, { KnownDevices } from "puppeteer-core";

const axeScript = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

const root = fileURLToPath(new URL("../..", import.meta.url));
const site = process.env.GRIDFALL_SITE || path.join(root, "build/web");
const exe = process.env.GRIDFALL_EXE || path.join(root, "build/release/gridfall");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "gridfall-web-"));
const files = path.join(work, "files"); // served under /files/
const copy = path.join(work, "copy"); // a copy of the site, served under /copy/
const downloads = path.join(work, "downloads");

const palette = [
  [0x00, 0x00, 0x00],
  [0x55, 0xff, 0xff],
  [0xff, 0x55, 0xff],
  [0xff, 0xff, 0xff],
];

let server, base, browser, cdp;

// --- the site, the browser and its downloads

// The network between the browser and the server, while it is cut: no
// request is answered.
let cut = false;

// The bytes that /files/endless.keys has sent, a key script's lines without
// end, as fast as the browser reads them, until the browser stops reading.
let endlessSent = 0;
function endless(response) {
  endlessSent = 0;
  response.writeHead(200, { "Content-Type": "text/plain" });
  const lines = Buffer.from("at 1 key x\n".repeat(6000));
  const more = () => {
    while (!response.destroyed && endlessSent < 1 << 30) {
      endlessSent += lines.length;
      if (!response.write(lines)) {
        response.once("drain", more);
        return;
      }
    }
  };
  response.on("close", () => response.destroy());
  more();
}

// The site at /, the test's files at /files/, a copy of the site at /copy/,
// and at /bare/ the site without its WebAssembly; /files/silent.keys is
// never answered.
function serve() {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
                  ".wasm": "application/wasm", ".keys": "text/plain", ".png": "image/png",
                  ".webmanifest": "application/manifest+json" };
  server = http.createServer((request, response) => {
    if (cut) {
      request.socket.destroy();
      return;
    }
    const url = new URL(request.url, "http://127.0.0.1");
    if (url.pathname === "/files/silent.keys") return; // never answered
    if (url.pathname === "/files/endless.keys") {
      endless(response);
      return;
    }
    let [folder, rest] = url.pathname.startsWith("/files/") ? [files, url.pathname.slice(7)] :
                         url.pathname.startsWith("/copy/") ? [copy, url.pathname.slice(6)] :
                                                             [site, url.pathname.slice(1)];
    const bare = rest.startsWith("bare/");
    if (bare) rest = rest.slice(5);
    const file = path.join(folder, decodeURIComponent(rest) || "index.html");
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(folder) || (bare && rest === "gridfall.wasm")) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "text/plain",
                                "Content-Length": data.length });
      response.end(data);
    });
  });
  return new Promise(resolve => server.listen(0, "127.0.0.1", () => {
    base = `http://127.0.0.1:${server.address().port}`;
    resolve();
  }));
}

before(async () => {
  for (const [what, file] of [["the web build", path.join(site, "gridfall.wasm")],
                              ["the native build", exe], ["Chromium", chromium]]) {
    assert.ok(fs.existsSync(file), `${what} is missing: ${file}`);
  }
  fs.mkdirSync(files);
  fs.mkdirSync(downloads);
  await serve();
  // As root in CI, with no display: Chromium's own sandbox cannot be had.
  browser = await puppeteer.launch({ executablePath: chromium, headless: true, protocolTimeout: 120_000,
                                     args: ["--headless=new", "--no-sandbox"] });
  cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior",
                 { behavior: "allowAndName", downloadPath: downloads, eventsEnabled: true });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The file that `action` makes the page download: its suggested name and
// where it is.
function download(what, action) {
  return new Promise((resolve, reject) => {
    let guid = null, name = null;
    const done = (fault, value) => {
      clearTimeout(timer);
      cdp.off("Browser.downloadWillBegin", begins);
      cdp.off("Browser.downloadProgress", goes);
      fault ? reject(fault) : resolve(value);
    };
    const begins = e => { guid = e.guid; name = e.suggestedFilename; };
    const goes = e => {
      if (e.guid !== guid) return;
      if (e.state === "completed") done(null, { name, file: path.join(downloads, guid) });
      if (e.state === "canceled") done(new Error(`the download of ${what} was cancelled`));
    };
    const timer = setTimeout(() => done(new Error(`${what}: no download came`)), 30_000);
    cdp.on("Browser.downloadWillBegin", begins);
    cdp.on("Browser.downloadProgress", goes);
    action().catch(done);
  });
}

// --- the page

// The page at `query`, in a window of `view` (a size, or a device that
// puppeteer knows), once its game has started unless `started` is false.
async function open(query = "", view = { width: 1100, height: 820 },
                    { started = true, context = browser, init = null } = {}) {
  const page = await context.newPage();
  if (init) await page.evaluateOnNewDocument(init);
  const errors = [];
  page.on("pageerror", e => errors.push(e.message));
  page.on("console", m => { if (m.type() === "error") errors.push(m.text()); });
  page.errors = errors;
  if (view.viewport) await page.emulate(view);
  else await page.setViewport(view);
  await page.goto(query.includes("://") ? query : `${base}/${query}`);
  if (started) await until(page, "the game to start", () => typeof shared !== "undefined" &&
                                                          shared && shared.status);
  return page;
}

// What the page says and what the host reports, for a failure's message.
function state(page) {
  return page.evaluate(() => ({
    host: typeof shared !== "undefined" && shared && shared.status,
    status: document.getElementById("status").textContent,
    note: document.getElementById("note").hidden ? "" : document.getElementById("note-text").textContent,
    focus: `${document.hasFocus() ? "" : "not "}focused, on ${document.activeElement && document.activeElement.id}`,
  }));
}

async function until(page, what, condition, arg) {
  try {
    await page.waitForFunction(condition, { timeout: 60_000, polling: 50 }, arg);
  } catch (error) {
    const s = await state(page).catch(() => ({}));
    const errors = page.errors && page.errors.length ? `; page errors: ${page.errors.join(" | ")}` : "";
    throw new Error(`gave up waiting for ${what}: the status line says "${s.status}"` +
                    (s.note ? `, the note "${s.note}"` : "") + ` (the page ${s.focus})` +
                    `; the host reports ${JSON.stringify(s.host)}${errors}`);
  }
}

const host = page => page.evaluate(() => shared.status);

// Lets the game play `n` more frames (key tests).
async function frames(page, n) {
  const from = (await host(page)).keyTests;
  await until(page, `${n} more frames`, target => shared.status.keyTests >= target, from + n);
}

// Presses `key` when the game has begun its next key wait (the hint page,
// the closing screen), or at once when it waits already.
async function atKeyWait(page, waits, key) {
  await until(page, `key wait ${waits}`, n => shared.status.keyWaits >= n, waits);
  await page.keyboard.press(key);
}

// The picture that the game drew, as colour codes, 320 x 200.
async function canvasCodes(page) {
  const rgba = await page.evaluate(() => Array.from(
    shared.source.getContext("2d").getImageData(0, 0, 320, 200).data));
  return codesOf(Uint8Array.from(rgba), 320, 200, "the picture");
}

// Waits for `n` of the browser's animation frames.
const animationFrames = (page, n) => page.evaluate(n => new Promise(resolve => {
  const next = left => (left ? requestAnimationFrame(() => next(left - 1)) : resolve());
  next(n);
}), n);

const noteText = page => page.evaluate(() =>
  document.getElementById("note").hidden ? "" : document.getElementById("note-text").textContent);

// The note's button named `label`.
async function noteButton(page, label) {
  const buttons = await page.$$("#note-buttons button");
  for (const b of buttons) {
    if (await b.evaluate(e => e.textContent) === label) return b;
  }
  throw new Error(`the note has no button "${label}": it says "${await noteText(page)}"`);
}

function pngCodes(file) {
  const png = PNG.sync.read(fs.readFileSync(file));
  return codesOf(png.data, png.width, png.height, file);
}

function codesOf(rgba, width, height, what) {
  assert.deepEqual([width, height], [320, 200], `${what} is not 320 x 200`);
  const codes = new Uint8Array(width * height);
  for (let i = 0; i < codes.length; ++i) {
    const [r, g, b] = rgba.subarray(4 * i, 4 * i + 3);
    const code = palette.findIndex(c => c[0] === r && c[1] === g && c[2] === b);
    assert.ok(code >= 0, `${what}: pixel (${i % width}, ${Math.floor(i / width)}) is ` +
                         `rgb(${r}, ${g}, ${b}), not a CGA colour`);
    codes[i] = code;
  }
  return codes;
}

function samePicture(actual, expected, what) {
  let differ = 0, first = -1;
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] === expected[i]) continue;
    if (first < 0) first = i;
    ++differ;
  }
  assert.equal(differ, 0, `${what}: ${differ} pixels differ, the first at ` +
               `(${first % 320}, ${Math.floor(first / 320)}): colour ${actual[first]} ` +
               `where ${expected[first]} was expected`);
}

// --- the native program

// Runs the native program; what it wrote on stderr.
function gridfall(...args) {
  const run = spawnSync(exe, args, { encoding: "utf8", timeout: 120_000 });
  assert.equal(run.status, 0, `gridfall ${args.join(" ")} failed (${run.status}): ${run.stderr}`);
  return run.stderr;
}

function sameTrace(actual, expected, what) {
  const a = fs.readFileSync(actual, "utf8").split("\n");
  const e = fs.readFileSync(expected, "utf8").split("\n");
  const at = e.findIndex((line, i) => a[i] !== line);
  assert.ok(e.length > 50, `${what}: the reference trace has only ${e.length} lines`);
  assert.equal(at < 0 && a.length === e.length, true,
               at < 0 ? `${what}: ${a.length} lines where ${e.length} were expected`
                      : `${what}: line ${at + 1} differs:\n  page:     ${a[at]}\n` +
                        `  headless: ${e[at]}`);
}

function keysOf(script) {
  return fs.readFileSync(script, "utf8").split("\n").filter(l => l.startsWith("at "))
    .map(l => l.split(" ")[3]);
}

// --- the tests

const typed = path.join(files, "typed.keys"); // the recording of the typed game
const typedTrace = path.join(work, "typed.trace");

test("a game in the browser: the title as headless, keys as on the PC, a recording that replays",
     async () => {
  const page = await open("?trace=1");

  // The title screen, once it waits for a key with nothing left to show, is
  // the picture that the headless run has on entering the same wait.
  await until(page, "the title screen to wait for a key", () => shared.status.idle);
  const empty = path.join(work, "empty.keys");
  fs.writeFileSync(empty, "seed 0\n");
  const title = path.join(work, "title.png");
  gridfall("--host", "headless", "--replay", empty, `--shot`, `wait:1=${title}`);
  samePicture(await canvasCodes(page), pngCodes(title), "the title screen");
  const s = await host(page);
  assert.equal(s.keyWaits, 1, "the title is the first key wait");
  assert.deepEqual(await page.evaluate(() => [shared.sleeping, shared.frameAsked]), [-1, false],
                   "on the title the game is to sleep with no timer and no animation frame asked");
  // A screen reader has the screen's text, read back from the picture once
  // it is painted.
  await until(page, "the screen's text", () => document.getElementById("screen-text").textContent);
  const told = await page.evaluate(() => document.getElementById("screen-text").textContent);
  for (const line of ["* * *  GRIDFALL  * * *", "Esc quits the game.", "Press any key to start"])
    assert.ok(told.includes(line + "\n"), `the screen's text lacks "${line}": ${told}`);

  // Which keys the page keeps from the browser.
  await page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener("keydown", e => keysSeen.push([e.key, e.defaultPrevented]));
  });

  // A game, typed.
  await page.click("#screen");
  await page.keyboard.press("Space"); // the title
  await page.keyboard.press("0");     // the speed: the cube comes after 200 frames
  await frames(page, 210);
  await page.keyboard.press("ArrowLeft");
  await frames(page, 20);
  await page.keyboard.press("ArrowUp");
  await frames(page, 10);
  await page.keyboard.press("Space");
  await frames(page, 10);
  await page.keyboard.press("s");
  await frames(page, 5);
  await page.keyboard.down("Shift");
  await page.keyboard.press("KeyS"); // S: the shield again, by its capital
  await page.keyboard.up("Shift");
  await frames(page, 5);
  for (let i = 0; i < 3; ++i) await page.keyboard.down("j"); // held: the key repeats
  await page.keyboard.up("j");
  await frames(page, 5);
  const waits = (await host(page)).keyWaits;
  await page.keyboard.press("F1");
  await atKeyWait(page, waits + 1, "x"); // the hint page
  await frames(page, 10);
  await page.keyboard.press("Escape");
  await atKeyWait(page, waits + 2, "x"); // the closing screen
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");

  const seen = await page.evaluate(() => keysSeen);
  for (const key of [" ", "ArrowLeft", "ArrowUp", "F1", "Escape", "s", "j"]) {
    const presses = seen.filter(([k]) => k === key);
    assert.ok(presses.length > 0 && presses.every(([, taken]) => taken),
              `the browser was left to act on the key ${JSON.stringify(key)}`);
  }

  // The recording has every key as it came, and the game it records replays
  // headless to the very trace that the page wrote.
  const keys = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  assert.match(keys.name, /^gridfall-\d{8}-\d{6}\.keys$/);
  fs.copyFileSync(keys.file, typed);
  assert.deepEqual(keysOf(typed),
                   ["space", "0", "left", "up", "space", "s", "S", "j", "j", "j", "f1", "x", "esc",
                    "x"], "the recorded keys");
  const trace = await download("the trace", () => page.click("#trace"));
  fs.copyFileSync(trace.file, typedTrace);
  const lines = fs.readFileSync(typedTrace, "utf8").trim().split("\n").map(l => JSON.parse(l));
  for (const [what, field] of [["the cube", "zemmy"], ["a torpedo", "photon"],
                               ["the shield", "sheilds"], ["the ship moving", "deltax"]]) {
    assert.ok(lines.some(f => f[field] !== undefined && f[field] !== 0),
              `the page's trace never shows ${what} (${field})`);
  }
  const replayed = path.join(work, "replayed.trace");
  gridfall("--host", "headless", "--replay", typed, "--trace", replayed);
  sameTrace(typedTrace, replayed, "the game typed in the browser, replayed headless");

  // Play again: a new game from its title.
  await (await noteButton(page, "Play again")).click();
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("?replay=URL watches a key script to the same trace, and live keys do nothing", async () => {
  assert.ok(fs.existsSync(typed), "the first test made no recording");
  const page = await open("?trace=1&cpu=3&replay=files/typed.keys");
  await until(page, "the page to say that it watches",
              () => document.getElementById("status").textContent.startsWith("Watching"));
  await frames(page, 20);
  await page.click("#screen");
  for (const key of ["ArrowRight", "Space", "i", "Enter"]) await page.keyboard.press(key);
  assert.match((await state(page)).status, /^Watching/, "the script ended before the keys came");
  await until(page, "the end of the script", () => document.getElementById("note-text")
    .textContent.startsWith("The key script has ended"));
  const trace = await download("the trace", () => page.click("#trace"));
  sameTrace(trace.file, typedTrace, "the key script watched in the browser");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the file picker watches a key script", async () => {
  const page = await open("?cpu=max");
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#watch")]);
  await chooser.accept([typed]);
  await until(page, "the end of the script", () => document.getElementById("note-text")
    .textContent.startsWith("The key script has ended"));
  const keys = await download("the recording", () => page.click("#save"));
  assert.deepEqual(keysOf(keys.file), keysOf(typed), "the keys seen while watching");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- the pause

// The game stands paused, saying `says` in its note and its status line:
// no frame runs and nothing of the picture changes over a dozen animation
// frames (once the display has shown the last frame), while `meanwhile`
// presses keys that are let go.
async function heldStill(page, says, meanwhile) {
  await until(page, "the pause's note", text => !document.getElementById("note").hidden &&
    document.getElementById("note-text").textContent === text &&
    document.getElementById("status").textContent === text, says);
  // The display's last refresh shows what the game drew before the pause.
  await animationFrames(page, 3);
  const before = await host(page), picture = await canvasCodes(page);
  const keys = () => page.evaluate(() => game.FS.readFile("/gridfall.keys", { encoding: "utf8" }));
  const recorded = await keys();
  await meanwhile();
  await animationFrames(page, 12);
  assert.equal((await host(page)).keyTests, before.keyTests, `${says}: frames ran`);
  assert.equal(await keys(), recorded, `${says}: keys reached the game`);
  samePicture(await canvasCodes(page), picture, `${says}: the picture`);
}

test("the pause by Pause, P and the bar: the game stands, and replays as if unpaused", async () => {
  const page = await open("?trace=1");
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("0");
  await frames(page, 30);
  const typed = ["space", "0"];
  for (const [how, on, off] of [
    ["the Pause key", () => page.keyboard.press("Pause"), () => page.keyboard.press("Pause")],
    ["P", () => page.keyboard.press("p"), () => page.keyboard.press("P")],
    ["the bar's button", () => page.click("#pause"), async () => (await noteButton(page, "Go on")).click()],
  ]) {
    await on();
    await heldStill(page, "Paused: Pause or P goes on.", async () => {
      for (const key of ["ArrowLeft", "Space", "s", "j"]) await page.keyboard.press(key);
    });
    assert.equal(await page.$eval("#pause", b => b.textContent), "Go on", how);
    await off();
    await until(page, `play after ${how}`, () => document.getElementById("note").hidden &&
      document.getElementById("status").textContent === "Playing: the game has the keyboard.");
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen", how);
    await frames(page, 15);
    await page.keyboard.press("k");
    typed.push("k");
    await frames(page, 10);
  }
  const waits = (await host(page)).keyWaits;
  await page.keyboard.press("Escape");
  await atKeyWait(page, waits + 1, "x");
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  const keys = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  assert.deepEqual(keysOf(keys.file), [...typed, "esc", "x"]);
  const trace = await download("the trace", () => page.click("#trace"));
  const replayed = path.join(work, "paused.trace");
  gridfall("--host", "headless", "--replay", keys.file, "--trace", replayed);
  sameTrace(trace.file, replayed, "the game paused three times, replayed headless");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- the player's own keys

// Chooses `key` for the action whose button under "Your keys" starts with
// `label`; what the chooser then says.
async function chooseKey(page, label, key) {
  const chosen = await page.$$("#choices button");
  let found = null;
  for (const b of chosen) if ((await b.evaluate(e => e.textContent)).startsWith(label + ":")) found = b;
  assert.ok(found, `no button for ${label}`);
  await found.click();
  await page.keyboard.press(key);
  return page.$eval("#chosen", p => p.textContent);
}

// Plays a short game: the title's key, speed 0, the ship left, the pause and
// on, the end; the recording's keys.
async function ownKeysGame(page, keys, paused) {
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#screen");
  await page.keyboard.press(keys.torpedo);
  await page.keyboard.press("0");
  await frames(page, 20);
  await page.keyboard.press(keys.left);
  // A usual key whose action went to another key does nothing.
  if (keys.torpedo !== "Space") await page.keyboard.press("Space");
  await frames(page, 10);
  await page.keyboard.press(keys.pause);
  await until(page, "the pause", said => document.getElementById("status").textContent === said,
              paused);
  await page.keyboard.press(keys.pause);
  await until(page, "play after the pause", () => !shared.paused);
  await frames(page, 10);
  const waits = (await host(page)).keyWaits;
  await page.keyboard.press(keys.end);
  await atKeyWait(page, waits + 1, "y");
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  const keysFile = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  return keysOf(keysFile.file);
}

test("keys of one's own: chosen, kept over a reload, the same script; a refused one says why",
     async () => {
  const usual = ["space", "0", "left", "esc", "y"];
  let page = await open();
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#choose");
  for (const [label, key, said] of [["Torpedo", "x", "Torpedo: x."], ["Ship left", "a", "Ship left: a."],
                                    ["Pause", "q", "Pause: q."], ["End", "Control", "End: Ctrl."]])
    assert.equal(await chooseKey(page, label, key), said, label);
  // Refused, in the key map's words, and nothing kept.
  for (const [label, key, said] of [
    ["Beam", "x", "Not kept: key-beam: x is the torpedo's key too: passed over."],
    ["Shield", "5", "Not kept: key-shield: names the digit 5, which picks the speed."],
  ])
    assert.equal(await chooseKey(page, label, key), said, label);
  const kept = await page.evaluate(() => localStorage.getItem("gridfall-keys"));
  assert.equal(kept, "key-torpedo = x\nkey-ship-left = a\nkey-pause = q\nkey-end = ctrl\n");
  await page.close();

  // Kept for the next visit: the legend shows them, and the game plays with
  // them to the script of the usual keys.
  page = await open();
  const legend = await page.$$eval("#keys dt", dts => dts.map(d => d.textContent));
  for (const shown of ["a \u2192", "x", "q", "Ctrl"]) assert.ok(legend.includes(shown), `legend ${legend}`);
  assert.deepEqual(await ownKeysGame(page, { torpedo: "x", left: "a", pause: "q", end: "Control" },
                                     "Paused: Q goes on."), usual);
  assert.deepEqual(page.errors, []);
  await page.close();

  // Kept keys that the map refuses are said, and the usual keys play.
  page = await open("", undefined, { init: () => {
    if (!sessionStorage.getItem("seeded")) {
      sessionStorage.setItem("seeded", "1");
      localStorage.setItem("gridfall-keys", "key-torpedo = nokey\n");
    }
  } });
  assert.match(await page.$eval("#refused", p => p.textContent),
               /^Your keys are not used: key-torpedo: names nokey, which is no key\. The usual keys play\.$/);
  assert.deepEqual(await ownKeysGame(page, { torpedo: "Space", left: "ArrowLeft", pause: "p", end: "Escape" },
                                     "Paused: Pause or P goes on."), usual);
  // The usual keys again, for good.
  await page.click("#choose");
  await page.click("#usual");
  assert.equal(await page.evaluate(() => localStorage.getItem("gridfall-keys")), null);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- links

// The link of a script by the native program, to the site `site`.
function nativeLink(script, site) {
  const run = spawnSync(exe, ["--site", site, "--link", script], { encoding: "utf8" });
  assert.equal(run.status, 0, `gridfall --link ${script}: ${run.stderr}`);
  return run.stdout.trim();
}

// The text that a link carries.
function linkedText(link) {
  const data = link.slice(link.indexOf("#keys=") + 6);
  return zlib.inflateRawSync(Buffer.from(data, "base64url")).toString("utf8");
}

const linkQuestion = "A game of Gridfall, sent as a link.";
const linkEnded = () => document.getElementById("note-text").textContent
  .startsWith("The game of the link has ended");

test("a link from gridfall --link is watched to the same trace, and its keys replay headless",
     async () => {
  assert.ok(fs.existsSync(typed), "the first test made no recording");
  const link = nativeLink(typed, `${base}/?trace=1&cpu=max`);
  assert.match(link, /#keys=[A-Za-z0-9_-]+$/);
  const page = await open(link);
  // The title, and the question over it.
  await until(page, "the link's question", text => document.getElementById("note-text")
    .textContent === text && shared.status.keyWaits === 1, linkQuestion);
  await (await noteButton(page, "Watch this game")).click();
  await until(page, "the end of the link's game", linkEnded);
  assert.match(await noteText(page), /^The game of the link has ended \(\d+ frames\)\.$/);
  const trace = await download("the trace", () => page.click("#trace"));
  sameTrace(trace.file, typedTrace, "the link watched in the browser");
  const keys = await download("the keys", async () => (await noteButton(page, "Save keys")).click());
  const replayed = path.join(work, "link-replayed.trace");
  gridfall("--host", "headless", "--replay", keys.file, "--trace", replayed);
  sameTrace(replayed, typedTrace, "the keys of the link, saved and replayed headless");
  assert.equal(await page.evaluate(() => location.hash), "", "a reload would watch again");
  // Watch again watches the same game.
  await (await noteButton(page, "Watch again")).click();
  await until(page, "the end of the link's game once more", linkEnded);
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- videos

// What ffprobe says of a video's stream, its frames' times and its length.
function probeVideo(file) {
  const run = spawnSync("ffprobe", ["-v", "error", "-count_frames", "-select_streams", "v:0",
                                    "-show_entries", "stream=codec_name,width,height,nb_read_frames," +
                                    "color_space:format=duration", "-of", "json", file],
                        { encoding: "utf8" });
  assert.equal(run.status, 0, `ffprobe ${file}: ${run.stderr}`);
  const about = JSON.parse(run.stdout);
  const s = about.streams[0];
  const times = spawnSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "packet=pts", "-of", "csv=p=0", file], { encoding: "utf8" });
  return { codec: s.codec_name, width: s.width, height: s.height, frames: Number(s.nb_read_frames),
           colours: s.color_space, seconds: Number(about.format.duration),
           times: times.stdout.trim().split("\n").map(Number).sort((a, b) => a - b) };
}

// Frame `n` of a video as RGB bytes.
function videoFrame(file, n) {
  const run = spawnSync("ffmpeg", ["-v", "error", "-i", file, "-vf", `select=eq(n\\,${n})`,
                                   "-vframes", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                        { maxBuffer: 64 << 20 });
  assert.equal(run.status, 0, `ffmpeg ${file}: ${run.stderr}`);
  return run.stdout;
}

test("Save video films the game watched as the native program films its keys", async () => {
  assert.ok(fs.existsSync(typed), "the first test made no recording");
  const page = await open(nativeLink(typed, `${base}/?cpu=max`));
  await until(page, "the link's question", text =>
    document.getElementById("note-text").textContent === text, linkQuestion);
  await (await noteButton(page, "Watch this game")).click();
  await until(page, "the end of the link's game", linkEnded);
  // The bar's values, as the page sets them.
  await page.evaluate(() => {
    window.progressed = [];
    new MutationObserver(() => progressed.push(document.getElementById("progress").value))
      .observe(document.getElementById("progress"), { attributes: true, attributeFilter: ["value"] });
  });
  const made = await download("the video", async () => {
    await (await noteButton(page, "Save video")).click();
    await until(page, "the video's bar", () => document.getElementById("note-text").textContent ===
      "Making the video of the game..." && getComputedStyle(document.getElementById("progress"))
      .display === "block");
    assert.deepEqual(await page.$$eval("#note-buttons button", b => b.map(e => e.textContent)),
                     ["Stop"]);
  });
  assert.match(made.name, /^gridfall-\d{8}-\d{6}\.webm$/);
  await until(page, "the note after the video", () =>
    document.getElementById("note-text").textContent.startsWith("The video is saved"));
  const bar = await page.evaluate(() => [progressed, document.getElementById("progress").max]);
  assert.ok(bar[0].length > 1 && bar[0].every((v, i) => i === 0 || v >= bar[0][i - 1]) &&
            bar[0].at(-1) >= 0.9 * bar[1], `the bar went ${bar[0].join(", ")} of ${bar[1]}`);

  // The same frames as the native program's video of the same keys, at the
  // same moments, within what the two encoders lose: hardly a pixel in ten
  // thousand more than 80 levels apart (a frame one frame late has some
  // thousands, as its stars have moved), however much the edges blur.
  const native = path.join(work, "native.webm");
  gridfall("--host", "headless", "--cpu", "max", "--replay", typed, "--video", native);
  const ours = probeVideo(made.file), theirs = probeVideo(native);
  assert.deepEqual({ ...ours, seconds: 0 }, { ...theirs, seconds: 0 });
  assert.deepEqual([ours.codec, ours.width, ours.height, ours.colours], ["vp9", 1440, 1080, "bt709"]);
  assert.ok(Math.abs(ours.seconds - theirs.seconds) < 0.005, `${ours.seconds} s, not ${theirs.seconds}`);
  const seconds = Math.round(ours.frames / 60), megabytes = (fs.statSync(made.file).size / 1e6).toFixed(1);
  assert.equal(await noteText(page), `The video is saved (${seconds}\u00a0s, ${megabytes}\u00a0MB).`);
  for (const n of [0, 1, ...[1, 2, 3, 4, 5].map(k => Math.floor(ours.frames * k / 6)), ours.frames - 1]) {
    const a = videoFrame(made.file, n), b = videoFrame(native, n);
    assert.equal(a.length, b.length);
    let apart = 0;
    for (let i = 0; i < a.length; i += 3) {
      if ([0, 1, 2].some(c => Math.abs(a[i + c] - b[i + c]) > 80)) ++apart;
    }
    assert.ok(apart <= a.length / 3 / 10_000, `frame ${n}: ${apart} pixels far apart`);
  }

  // Stop gives the video up, and the page plays on.
  await (await noteButton(page, "Save video")).click();
  await until(page, "the video's bar", () => document.getElementById("note-text").textContent ===
    "Making the video of the game...");
  await (await noteButton(page, "Stop")).click();
  assert.equal(await noteText(page), "No video is made: it was stopped.");
  await (await noteButton(page, "Play again")).click();
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  assert.deepEqual(page.errors, []);
  await page.close();

  // A browser without an encoder for the page offers no video.
  const bare = await open(nativeLink(typed, `${base}/?cpu=max`), undefined,
                          { init: () => { delete window.VideoEncoder; } });
  await (await noteButton(bare, "Watch this game")).click();
  await until(bare, "the end of the link's game", linkEnded);
  assert.ok(!(await bare.$$eval("#note-buttons button", b => b.map(e => e.textContent)))
              .includes("Save video"), "a video is offered with no encoder to make it");
  await bare.close();
});

test("a link cut short, altered or not a game's says so, and the page plays", async () => {
  const fixed = path.join(work, "fixed.keys");
  fs.writeFileSync(fixed, "seed 7\nat 0 key space\nat 1 key 2\nat 30 key left\nat 31 key left\n" +
                          "at 60 key space\nat 90 key s\nat 95 key esc\nat 96 key x\nend 97\n");
  const good = nativeLink(fixed, `${base}/`);
  const data = good.slice(good.indexOf("#keys=") + 6);
  const middle = Math.floor(data.length / 2);
  const altered = data.slice(0, middle) + (data[middle] === "A" ? "B" : "A") + data.slice(middle + 1);
  const deflate = text => zlib.deflateRawSync(Buffer.from(text)).toString("base64url");
  const checked = text => text + `# crc32 ${zlib.crc32(Buffer.from(text)).toString(16).padStart(8, "0")}\n`;
  for (const [what, keys, message] of [
    ["cut short", data.slice(0, -12), /^This link is cut short: its keys stop before their end\.$/],
    ["empty", "", /^This link is cut short: it has no keys\.$/],
    ["altered", altered, /^This link was altered/],
    ["not base64url", data.slice(0, 8) + "*" + data.slice(9), /^This link was altered or is not a game's link: its keys cannot be read\.$/],
    ["bytes after its end", data + "AAAA", /^This link was altered or is not a game's link: its keys cannot be read\.$/],
    ["without a check", deflate("seed 1\nat 5 key x\n"), /^This link was altered or is not a game's link: its keys have no check\.$/],
  ]) {
    const page = await open(`#keys=${keys}`);
    await saysAndPlays(page, what, message);
    assert.equal(await page.evaluate(() => location.hash), "", `${what}: a reload would try it again`);
    await page.click("#screen");
    await page.keyboard.press("Space");
    await until(page, `the speed screen (${what})`, () => shared.status.keyWaits === 2);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
  // A text with its check that is no key script: said by the game's reader.
  const page = await open(`#keys=${deflate(checked("seed 1\nhello there\n"))}`);
  await until(page, "the link's question", text =>
    document.getElementById("note-text").textContent === text, linkQuestion);
  await (await noteButton(page, "Watch this game")).click();
  await saysAndPlays(page, "not a key script", /^This link is not a game's: line 2: unknown line 'hello'/);
  await page.close();
});

test("Share copies the link of the game just played, which --link makes the same", async () => {
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(base, ["clipboard-read", "clipboard-write",
                                           "clipboard-sanitized-write"]);
  try {
    await shareGame(context);
  } finally {
    await context.clearPermissionOverrides();
  }
});

async function shareGame(context) {
  const page = await open("?cpu=3", undefined, {
    context, init: () => { navigator.share = data => { window.shared_ = data; return Promise.resolve(); }; } });
  await toClosingScreen(page);
  await page.keyboard.press("x");
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  await (await noteButton(page, "Share")).click();
  await until(page, "the link's note", () => document.getElementById("note-text")
    .textContent.startsWith("The game's link"));
  const link = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(link.startsWith(`${base}/#keys=`), `the link is to another site: ${link}`);
  assert.equal(await noteText(page), `The game's link is copied (${link.length} characters).`);
  assert.equal(await page.$eval("#note-link", e => e.value), link, "the link on show");
  await (await noteButton(page, "Share...")).click();
  assert.deepEqual(await page.evaluate(() => window.shared_), { title: "Gridfall", url: link });
  const keys = await download("the keys", async () => (await noteButton(page, "Save keys")).click());
  assert.equal(linkedText(link), linkedText(nativeLink(keys.file, `${base}/`)),
               "the page's link and --link's carry different scripts");
  const a = path.join(work, "shared-keys.trace"), b = path.join(work, "shared-link.trace");
  gridfall("--host", "headless", "--replay", keys.file, "--trace", a);
  gridfall("--host", "headless", "--replay", link, "--trace", b);
  assert.equal(fs.readFileSync(b, "utf8"), fs.readFileSync(a, "utf8"),
               "the shared link replayed headless");

  // The shared link, opened, watches that game; after it, Share gives the same link.
  const watch = await open(link.replace(`${base}/`, `${base}/?cpu=max`), undefined, { context });
  await until(watch, "the link's question", text =>
    document.getElementById("note-text").textContent === text, linkQuestion);
  await (await noteButton(watch, "Watch this game")).click();
  await until(watch, "the end of the shared game", linkEnded);
  await (await noteButton(watch, "Share")).click();
  await until(watch, "the link's note", () => document.getElementById("note-text")
    .textContent.startsWith("The game's link"));
  assert.equal(linkedText(await watch.$eval("#note-link", e => e.value)), linkedText(link));
  assert.deepEqual([...page.errors, ...watch.errors], []);
  await page.close();
  await watch.close();
}

const statusText = page => page.evaluate(() => document.getElementById("status").textContent);

test("the page's own keys and buttons: focus, full screen, screenshots", async () => {
  const page = await open();
  await until(page, "the title screen", () => shared.status.idle);

  // The keyboard goes with the focus, and the page says so.
  await page.click("#status");
  await until(page, "the page to say that the game lost the keyboard",
              () => document.getElementById("status").textContent.includes("lost the keyboard"));
  assert.equal((await state(page)).note, "Paused: click here to play on");
  await page.keyboard.press("Space");
  assert.equal((await host(page)).keyWaits, 1, "a key reached the game without the focus");
  await page.click("#note");
  await until(page, "the game to have the keyboard again",
              () => document.activeElement.id === "screen" && document.getElementById("note").hidden);

  // The browser's own keys stay the browser's: the page neither keeps them
  // from it nor gives them to the game (the title would end). Each is kept
  // from the browser here once the page has had it, so that nothing reloads.
  await page.evaluate(() => {
    window.keysSeen = [];
    addEventListener("keydown", e => {
      keysSeen.push([e.key, e.defaultPrevented]);
      if (e.key !== "Tab") e.preventDefault();
    });
  });
  for (const [key, mod] of [["F3"], ["F5"], ["F6"], ["F7"], ["F10"], ["d", "Alt"], ["f", "Alt"],
                            ["ArrowLeft", "Alt"], ["r", "Control"]]) {
    if (mod) await page.keyboard.down(mod);
    await page.keyboard.press(key);
    if (mod) await page.keyboard.up(mod);
  }
  const browserKeys = await page.evaluate(() => keysSeen.filter(([k]) => !["Alt", "Control"].includes(k)));
  assert.deepEqual(browserKeys.filter(([, taken]) => taken), [], "keys kept from the browser");
  assert.equal(browserKeys.length, 9);
  assert.equal((await host(page)).keyWaits, 1, "a key of the browser's reached the game");
  // Tab and Shift+Tab move the focus to the page's buttons and back.
  await page.keyboard.press("Tab");
  assert.notEqual(await page.evaluate(() => document.activeElement.id), "screen",
                  "Tab was kept on the picture");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen");
  assert.equal((await host(page)).keyWaits, 1, "Tab reached the game");

  // F12 and the button both save the picture as a PNG; after the button the
  // picture has the keyboard again, so that the next Space goes to the game.
  const canvas = await canvasCodes(page);
  for (const [what, act] of [["F12", () => page.keyboard.press("F12")],
                             ["the screenshot button", () => page.click("#shot")]]) {
    const shot = await download(what, act);
    assert.match(shot.name, /^gridfall-\d{8}-\d{6}\.png$/);
    samePicture(pngCodes(shot.file), canvas, `the screenshot by ${what}`);
    assert.equal(await page.evaluate(() => document.activeElement.id), "screen",
                 `the keyboard stayed elsewhere after ${what}`);
  }
  assert.equal((await host(page)).keyWaits, 1, "F12 reached the game");
  // A cancelled file dialog gives the keyboard back too.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#watch")]);
  await chooser.cancel();
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen",
               "the keyboard stayed on Watch keys");

  // F11: the game fills the screen, the picture the largest 4 : 3 in it. The
  // Esc that leaves full screen never reaches the game.
  for (const leave of ["F11", "Escape"]) {
    await page.keyboard.press("F11");
    await until(page, "full screen", () => document.fullscreenElement === document.getElementById("game"));
    await until(page, "the picture to fill the screen", () => {
      const s = document.getElementById("stage"), c = s.firstElementChild.getBoundingClientRect();
      const w = Math.min(s.clientWidth, s.clientHeight * 4 / 3);
      return s.clientWidth === innerWidth && Math.abs(c.width - w) <= 1 &&
             Math.abs(c.width * 3 - c.height * 4) <= 4;
    });
    await page.keyboard.press(leave);
    await until(page, `the end of full screen by ${leave}`, () => !document.fullscreenElement);
    assert.equal((await host(page)).keyWaits, 1, `${leave} reached the game`);
  }

  // The keys' list under the picture opens and closes, and the picture keeps
  // the keyboard: the next Space goes to the game.
  await page.click("#help summary");
  assert.equal(await page.evaluate(() => document.getElementById("help").open), false);
  await until(page, "the picture to keep the keyboard", () => document.activeElement.id === "screen");

  // In play, the game holds while the page has lost the keyboard, and goes on
  // once it has it again.
  await page.keyboard.press("Space");
  await page.keyboard.press("2");
  await frames(page, 10);
  await page.click("#status");
  await until(page, "the game to hold", () => shared.status.hidden);
  const held = (await host(page)).keyTests;
  await animationFrames(page, 20);
  assert.equal((await host(page)).keyTests, held, "the game ran on without the keyboard");
  assert.match(await statusText(page), /^Paused/);
  await page.click("#screen");
  await frames(page, 5);
  assert.match(await statusText(page), /^Playing/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a hidden tab holds the game's clock", async () => {
  const page = await open();
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("3"); // a pause in every frame
  await frames(page, 20);
  const other = await browser.newPage();
  await other.bringToFront();
  await until(page, "the host to see the hidden tab", () => shared.status.hidden);
  const held = (await host(page)).keyTests;
  assert.match(await statusText(page), /^Paused while the page is hidden/);
  await other.close();
  await page.bringToFront();
  await frames(page, 5);
  const back = await host(page);
  assert.ok(!back.hidden && back.keyTests > held, "the game did not go on once shown again");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- the picture's size and sharpness

// The heights of the runs of lit display pixels along one line across
// `stripes` (one value a display pixel, 0 to 1): a display pixel that mixes a
// lit CGA row with a dark one counts for its share.
function runs(values) {
  const found = [];
  let run = 0;
  for (const v of values) {
    if (v > 0.004) {
      run += v;
    } else if (run > 0) {
      found.push(run);
      run = 0;
    }
  }
  if (run > 0) found.push(run);
  return found;
}

test("the picture fills the largest 4 : 3, every CGA row and column the same size", async () => {
  for (const size of [{ width: 1024, height: 640 }, { width: 1280, height: 900 },
                      { width: 1366, height: 768 }, { width: 2560, height: 1440 }]) {
    const what = `${size.width} x ${size.height}`;
    const page = await open("", size);
    await until(page, "the title screen", () => shared.status.idle);
    const place = await page.evaluate(() => {
      const c = document.getElementById("screen").getBoundingClientRect();
      const s = document.getElementById("stage").getBoundingClientRect();
      return { x: c.left, y: c.top, w: c.width, h: c.height, left: c.left - s.left,
               right: s.right - c.right, stageW: s.width, stageH: s.height };
    });
    const largest = Math.min(place.stageW, place.stageH * 4 / 3);
    assert.ok(place.w >= 0.95 * largest && place.w <= place.stageW && place.h <= place.stageH,
              `${what}: the picture is ${place.w} x ${place.h} in a stage of ` +
              `${place.stageW} x ${place.stageH}`);
    assert.ok(Math.abs(place.w * 3 - place.h * 4) <= 4, `${what}: the picture is not 4 : 3`);
    assert.ok(Math.abs(place.left - place.right) <= 1, `${what}: the picture is not centred`);

    // Stripes a CGA pixel wide, across and down, as the display shows them.
    for (const across of [false, true]) {
      await page.evaluate(across => {
        const image = new ImageData(320, 200);
        for (let y = 0; y < 200; ++y) {
          for (let x = 0; x < 320; ++x) {
            const lit = (across ? x : y) % 2 === 1 ? 255 : 0;
            image.data.set([lit, lit, lit, 255], 4 * (y * 320 + x));
          }
        }
        shared.sourceContext.putImageData(image, 0, 0);
        shared.present(0, 200);
      }, across);
      await animationFrames(page, 2);
      const shot = PNG.sync.read(await page.screenshot({
        clip: { x: place.x, y: place.y, width: place.w, height: place.h }, type: "png" }));
      const line = [];
      const n = across ? shot.width : shot.height;
      for (let i = 0; i < n; ++i) {
        const [x, y] = across ? [i, Math.floor(shot.height / 2)] : [Math.floor(shot.width / 2), i];
        line.push(shot.data[4 * (y * shot.width + x)] / 255);
      }
      const sizes = runs(line);
      const each = n / (across ? 320 : 200);
      assert.equal(sizes.length, across ? 160 : 100, `${what}: the lit ${across ? "columns" : "rows"}`);
      const worst = Math.max(...sizes.map(v => Math.abs(v - each)));
      assert.ok(worst < 0.2, `${what}: a CGA ${across ? "column" : "row"} is ` +
                             `${(each + worst).toFixed(2)} or ${(each - worst).toFixed(2)} ` +
                             `display pixels where each is ${each.toFixed(2)}`);
    }
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});

test("the crt look: every CGA row the same whole number of rows, a scan line its last; kept",
     async () => {
  for (const size of [{ width: 1024, height: 640 }, { width: 1280, height: 900 },
                      { width: 2560, height: 1440 }, { width: 800, height: 500 }]) {
    const what = `crt at ${size.width} x ${size.height}`;
    const page = await open("", size);
    await until(page, "the title screen", () => shared.status.idle);
    await page.select("#look", "crt");
    const place = await page.evaluate(() => {
      const c = document.getElementById("screen"), r = c.getBoundingClientRect();
      const s = document.getElementById("stage").getBoundingClientRect();
      return { x: r.left, y: r.top, w: r.width, h: r.height, canvasW: c.width, canvasH: c.height,
               stageW: s.width, stageH: s.height };
    });
    const rows = Math.max(1, Math.floor(place.stageH / 200));
    assert.deepEqual([place.h, place.canvasH, place.canvasW], [200 * rows, 200 * rows, place.w],
                     `${what}: the canvas is not the device's own pixels, ${rows} rows a CGA row`);
    assert.ok(place.w >= 0.95 * Math.min(place.stageW, place.stageH * 4 / 3), `${what}: too small`);
    // A picture all lit: each CGA row lit but for its scan line.
    await page.evaluate(() => {
      shared.sourceContext.fillStyle = "#fff";
      shared.sourceContext.fillRect(0, 0, 320, 200);
      shared.present(0, 200);
    });
    await animationFrames(page, 2);
    const shot = PNG.sync.read(await page.screenshot({
      clip: { x: place.x, y: place.y, width: place.w, height: place.h }, type: "png" }));
    const x = Math.floor(shot.width / 2);
    const column = [];
    for (let y = 0; y < shot.height; ++y) column.push(shot.data[4 * (y * shot.width + x)]);
    if (rows >= 2) {
      const lit = runs(column.map(v => (v === 255 ? 1 : 0)));
      assert.deepEqual([lit.length, Math.min(...lit), Math.max(...lit)], [200, rows - 1, rows - 1],
                       `${what}: the lit rows of each CGA row`);
      const lines = column.filter((v, y) => y % rows === rows - 1);
      assert.ok(lines.every(v => v > 20 && v < 128), `${what}: the scan lines are ${lines[0]}`);
    } else {
      assert.ok(column.every(v => v === 255), `${what}: a row without room for its line is dark`);
    }
    // The screenshot keeps the game's own pixels.
    samePicture(await canvasCodes(page), new Uint8Array(320 * 200).fill(3), `${what}: the screenshot`);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
  // The look is kept for the next visit.
  const page = await open();
  assert.equal(await page.$eval("#look", s => s.value), "crt");
  await page.select("#look", "sharp");
  await page.close();
});

// --- touch, and game controllers

// Taps the touch key named `label` (its aria-label, or its text).
async function tapKey(page, label) {
  const key = await touchKey(page, label);
  await key.tap();
}

async function touchKey(page, label) {
  for (const key of await page.$$(".pad .key")) {
    const name = await key.evaluate(k => k.getAttribute("aria-label") || k.textContent);
    if (name === label) return key;
  }
  throw new Error(`no touch key ${label}`);
}

async function tapPicture(page) {
  const box = await (await page.$("#stage")).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 3);
}

// Which of the crosshair and the speed digits the touch keys show.
const rightPad = page => page.evaluate(() => ["aim", "digits"].filter(id =>
  document.getElementById(id).offsetParent !== null).join(" "));

// Ends the closing screen with a finger at (x, y) that stays down until the
// "Game over." note has come under it, as a player's tap does when the note
// is quicker than the finger: its lift presses nothing.
async function holdOnClosingScreen(page, x, y, what) {
  const finger = await page.touchscreen.touchStart(x, y);
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  await animationFrames(page, 2);
  await finger.end();
  await animationFrames(page, 3);
  assert.equal(await noteText(page), "Game over.", `${what}: the lift went on to a new game`);
  assert.equal(await page.evaluate(() => playing), false, `${what}: the lift started a new game`);
}

// A whole game by touch alone: its trace shows every weapon, and its
// recording replays headless to the same trace.
async function touchGame(device) {
  const page = await open("?trace=1", KnownDevices[device]);
  await until(page, "the title screen", () => shared.status.idle);
  const layout = await page.evaluate(() => {
    const box = id => {
      const r = document.getElementById(id).getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    return { width: innerWidth, scroll: document.documentElement.scrollWidth, stage: box("stage"),
             left: box("pad-left"), right: box("pad-right"),
             small: [...document.querySelectorAll(".pad .key")].filter(k => k.offsetParent)
               .map(k => k.getBoundingClientRect()).filter(r => r.width < 44 || r.height < 44).length };
  });
  assert.ok(layout.scroll <= layout.width, `${device}: the page is ${layout.scroll} px wide`);
  assert.equal(layout.small, 0, `${device}: touch keys smaller than a thumb`);
  if (device.includes("landscape")) {
    assert.ok(layout.left.right <= layout.stage.left + 1 && layout.right.left >= layout.stage.right - 1,
              `${device}: the touch keys are not beside the picture`);
  } else {
    assert.ok(layout.left.top >= layout.stage.bottom - 1 && layout.right.top >= layout.stage.bottom - 1,
              `${device}: the touch keys are not below the picture`);
  }
  assert.match(await statusText(page), /Tap the picture/);
  assert.equal(await rightPad(page), "aim", `${device}: the digits are offered on the title`);

  await tapPicture(page); // the title
  await until(page, "the speed screen", () => shared.status.keyWaits >= 2 && shared.keyWait);
  await until(page, "the speed digits", () => document.getElementById("digits").offsetParent);
  assert.match(await statusText(page), /Tap a digit for the speed/);
  await tapKey(page, "0");
  await until(page, "play", () => !shared.keyWait && shared.status.keyTests > 10);
  // The ship's key held while other fingers tap.
  const right = await (await touchKey(page, "Ship right")).touchStart();
  await frames(page, 10);
  await tapKey(page, "Torpedo");
  await frames(page, 10);
  await tapKey(page, "Crosshair up");
  await frames(page, 5);
  await tapKey(page, "Beam");
  await frames(page, 5);
  await right.end();
  // Paused by its touch key: the keys tapped meanwhile are let go.
  await tapKey(page, "Pause");
  await heldStill(page, "Paused: tap Go on.", () => tapKey(page, "Torpedo"));
  await tapKey(page, "Pause");
  await until(page, "play after the pause", () => document.getElementById("note").hidden);
  await tapKey(page, "Shield");
  await frames(page, 30);
  const waits = (await host(page)).keyWaits;
  await tapKey(page, "Hint");
  await until(page, "the hint page", n => shared.status.keyWaits > n && shared.keyWait, waits);
  assert.equal(await rightPad(page), "aim", `${device}: the digits are offered on a hint page`);
  await tapPicture(page);
  await until(page, "play again", () => !shared.keyWait);
  await frames(page, 10);
  await tapKey(page, "End the game");
  await until(page, "the closing screen", n => shared.status.keyWaits > n + 1 && shared.keyWait, waits);
  assert.equal(await rightPad(page), "aim", `${device}: the digits are offered on the closing screen`);
  // The player taps the picture's centre, where the note's buttons come.
  const stageBox = await (await page.$("#stage")).boundingBox();
  await holdOnClosingScreen(page, stageBox.x + stageBox.width / 2, stageBox.y + stageBox.height / 2,
                            `${device}, the centre`);

  const keys = await download("the recording", async () => (await noteButton(page, "Save keys")).tap());
  const recorded = path.join(work, `touch-${device}.keys`);
  fs.copyFileSync(keys.file, recorded);
  assert.deepEqual(keysOf(recorded).filter(k => k !== "right"),
                   ["down", "0", "space", "i", "up", "s", "f1", "down", "esc", "down"],
                   `${device}: the recorded keys`);
  assert.ok(keysOf(recorded).includes("right"), `${device}: the ship's key is not in the recording`);
  const trace = await download("the trace", async () => (await noteButton(page, "Save trace")).tap());
  const lines = fs.readFileSync(trace.file, "utf8").trim().split("\n").map(l => JSON.parse(l));
  for (const [what, field] of [["a torpedo", "photon"], ["the shield", "sheilds"],
                               ["the ship moving", "deltax"], ["the crosshair moving", "dcy"]]) {
    assert.ok(lines.some(f => f[field] !== undefined && f[field] !== 0),
              `${device}: the trace never shows ${what} (${field})`);
  }
  const replayed = path.join(work, `touch-${device}.trace`);
  gridfall("--host", "headless", "--replay", recorded, "--trace", replayed);
  sameTrace(trace.file, replayed, `the game played by touch on ${device}, replayed headless`);

  // A tap on Play again plays again; the next closing screen, tapped where
  // Play again will come, ends in its note too.
  const again = await (await noteButton(page, "Play again")).boundingBox();
  await (await noteButton(page, "Play again")).tap();
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  await tapPicture(page);
  await until(page, "the speed screen", () => shared.status.keyWaits >= 2 && shared.keyWait);
  await tapKey(page, "2");
  await until(page, "play", () => !shared.keyWait && shared.status.keyTests > 10);
  await tapKey(page, "End the game");
  await until(page, "the closing screen", () => shared.status.keyWaits >= 3 && shared.keyWait);
  await holdOnClosingScreen(page, again.x + again.width / 2, again.y + again.height / 2,
                            `${device}, where Play again comes`);
  assert.ok(await noteButton(page, "Save keys"));
  assert.deepEqual(page.errors, [], device);
  await page.close();
}

// What is wrong with the page's layout at its present size: a control or the
// picture outside the window, two of them overlapping, the page wider than
// the window, a button or key less than 44 px tall (or a key less wide).
function layoutFaults(page) {
  return page.evaluate(() => {
    const faults = [];
    const name = e => e.id || e.getAttribute("aria-label") || e.textContent.trim();
    const shown = [...document.querySelectorAll(".pad .key, #bar button, #bar select, " +
                                                "#note-buttons button, #stage")]
      .filter(e => e.offsetParent !== null);
    const boxes = shown.map(e => [e, e.getBoundingClientRect()]);
    if (document.documentElement.scrollWidth > innerWidth)
      faults.push(`the page is ${document.documentElement.scrollWidth} px wide`);
    for (const [e, b] of boxes) {
      if (b.left < -0.5 || b.top < -0.5 || b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5)
        faults.push(`${name(e)} lies outside the window: ${[b.left, b.top, b.right, b.bottom]}`);
      if (e.id !== "stage" && b.height < 44) faults.push(`${name(e)} is ${b.height} px tall`);
      if (e.classList.contains("key") && b.width < 44) faults.push(`${name(e)} is ${b.width} px wide`);
    }
    for (let i = 0; i < boxes.length; ++i) {
      for (let j = i + 1; j < boxes.length; ++j) {
        const [a, A] = boxes[i], [b, B] = boxes[j];
        if (a.contains(b) || b.contains(a)) continue;
        if (A.left < B.right - 0.5 && B.left < A.right - 0.5 &&
            A.top < B.bottom - 0.5 && B.top < A.bottom - 0.5)
          faults.push(`${name(a)} overlaps ${name(b)}`);
      }
    }
    return faults;
  });
}

test("every phone from 320 to 430 px wide lays the page out whole", async () => {
  const phone = (width, height) => ({ width, height, isMobile: true, hasTouch: true,
                                      deviceScaleFactor: 2 });
  const page = await open("", phone(320, 568));
  await until(page, "the title screen", () => shared.status.idle);
  // Every width upright, a short phone's height and a tall one's, and held
  // sideways; on the title (the crosshair), the speed screen (the digits),
  // with More open and at the "Game over." note.
  const sizes = [];
  for (let w = 320; w <= 430; ++w) {
    for (const tall of [568 / 320, 2.17]) {
      sizes.push([w, Math.round(w * tall)], [Math.round(w * tall), w]);
    }
  }
  const check = async what => {
    for (const [width, height] of sizes) {
      await page.setViewport(phone(width, height));
      const faults = await layoutFaults(page);
      assert.equal(await page.evaluate(() => innerWidth), width, `${what} at ${width} x ${height}`);
      assert.deepEqual(faults, [], `${what} at ${width} x ${height}`);
    }
    await page.setViewport(phone(320, 568));
  };
  await check("the title");
  await tapPicture(page);
  await until(page, "the speed screen", () => shared.status.keyWaits >= 2 && shared.keyWait);
  await until(page, "the speed digits", () => document.getElementById("digits").offsetParent);
  await check("the speed screen");
  await page.tap("#more");
  await check("the speed screen with More open");
  await page.tap("#more");
  await tapKey(page, "2");
  await until(page, "play", () => !shared.keyWait && shared.status.keyTests > 10);
  await tapKey(page, "End the game");
  await until(page, "the closing screen", () => shared.status.keyWaits >= 3 && shared.keyWait);
  await tapPicture(page);
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  await check("the game over note");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a whole game by touch on a phone held upright", () => touchGame("iPhone 13"));
test("a whole game by touch on a phone held sideways", () => touchGame("iPhone 13 landscape"));

test("a game controller plays: its buttons end the waits, its D-pad and stick move the ship",
     async () => {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", e => page.errors.push(e.message));
  // A controller of the standard mapping, which the test moves.
  await page.evaluateOnNewDocument(() => {
    window.virtualPad = { id: "virtual pad", index: 0, mapping: "standard", connected: true,
                          timestamp: 0, axes: [0, 0, 0, 0],
                          buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
    navigator.getGamepads = () => [virtualPad, null, null, null];
  });
  await page.setViewport({ width: 1100, height: 820 });
  await page.goto(`${base}/?trace=1`);
  await until(page, "the title screen", () => typeof shared !== "undefined" && shared &&
                                              shared.status && shared.status.idle);
  await page.evaluate(() => {
    const connected = new Event("gamepadconnected");
    connected.gamepad = virtualPad;
    dispatchEvent(connected);
  });
  const recorded = () => page.evaluate(() =>
    game.FS.readFile("/gridfall.keys", { encoding: "utf8" }).split("\n").filter(l => l.startsWith("at "))
      .length);
  // Sets a button or an axis, and waits until the page has read it.
  const move = async (kind, index, value, keys) => {
    const before = await recorded();
    await page.evaluate((kind, index, value) => {
      if (kind === "button") virtualPad.buttons[index] = { pressed: value > 0.5, value };
      else virtualPad.axes[index] = value;
    }, kind, index, value);
    if (keys) await until(page, `${kind} ${index} at ${value} to give its key`,
                          n => game.FS.readFile("/gridfall.keys", { encoding: "utf8" }).split("\n")
                            .filter(l => l.startsWith("at ")).length > n, before);
    else await animationFrames(page, 3);
  };
  await move("button", 0, 1, true); // A ends the title ...
  await move("button", 0, 0, false);
  await until(page, "the speed screen", () => shared.status.keyWaits >= 2 && shared.keyWait);
  await move("button", 0, 1, true); // ... and the speed screen, at the default speed
  await move("button", 0, 0, false);
  await until(page, "play", () => shared.status.keyTests > 10 && !shared.keyWait);
  // With the keyboard elsewhere the controller still plays, and the page
  // does not say that the game has the keyboard.
  await page.click("#status");
  await until(page, "the status for a controller without the keyboard", () =>
    document.getElementById("status").textContent.startsWith("Playing with the game controller"));
  assert.ok(!(await statusText(page)).includes("has the keyboard"));
  await page.click("#screen");
  await until(page, "the status for a controller and the keyboard", () =>
    document.getElementById("status").textContent.includes("has the keyboard and the game controller"));
  await move("button", 15, 1, true); // the D-pad right
  await move("button", 15, 0, false);
  await frames(page, 40);
  await move("axis", 0, -0.6, true); // the stick past half way left
  await move("axis", 0, 0, false);
  await frames(page, 20);
  await move("axis", 2, 0.9, true); // the right stick: the crosshair
  await move("axis", 2, 0, false);
  await move("button", 9, 1, false); // Start pauses ...
  await move("button", 9, 0, false);
  await heldStill(page, "Paused: Start, Pause or P goes on.", async () => {
    await move("button", 0, 1, false);
    await move("button", 0, 0, false);
  });
  await move("button", 9, 1, false); // ... and goes on
  await move("button", 9, 0, false);
  await until(page, "play after the pause", () => document.getElementById("note").hidden);
  await move("button", 8, 1, true); // Back ends the game
  await move("button", 8, 0, false);
  await until(page, "the closing screen", () => shared.keyWait);
  // A, still held when the "Game over." note comes, presses none of its
  // buttons; the D-pad moves between them and A, pressed again, presses one.
  await move("button", 0, 1, true);
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  await animationFrames(page, 3);
  await move("button", 0, 0, false);
  assert.equal(await noteText(page), "Game over.", "the held A went on to a new game");
  const focused = () => page.evaluate(() => document.activeElement.textContent);
  assert.equal(await focused(), "Play again");
  for (const [button, then] of [[15, "Share"], [14, "Play again"], [14, "Save trace"],
                                [15, "Play again"]]) {
    await move("button", button, 1, false);
    await move("button", button, 0, false);
    assert.equal(await focused(), then, `the D-pad's button ${button}`);
  }
  const keys = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  const file = path.join(work, "pad.keys");
  fs.copyFileSync(keys.file, file);
  assert.deepEqual(keysOf(file), ["down", "down", "right", "left", "k", "esc", "down"]);
  const trace = await download("the trace", async () => (await noteButton(page, "Save trace")).click());
  const lines = fs.readFileSync(trace.file, "utf8").trim().split("\n").map(l => JSON.parse(l));
  assert.ok(lines.some(f => f.deltax === 1) && lines.some(f => f.x > 160),
            "the D-pad did not move the ship right");
  const replayed = path.join(work, "pad.trace");
  gridfall("--host", "headless", "--replay", file, "--trace", replayed);
  sameTrace(trace.file, replayed, "the game played with a controller, replayed headless");
  // A presses Play again; the new game's title does not take that A.
  await page.evaluate(() => [...document.querySelectorAll("#note-buttons button")]
    .find(b => b.textContent === "Play again").focus());
  await move("button", 0, 1, false);
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  await move("button", 0, 0, false);
  await animationFrames(page, 3);
  assert.equal((await host(page)).keyWaits, 1, "the A that pressed Play again ended the title");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- never stuck

// The page says `message` in its note and its status line, and its button
// `label` leads to a game's title screen.
async function saysAndPlays(page, what, message, label = "Play") {
  await until(page, `the page to say why (${what})`, re => {
    const note = document.getElementById("note");
    return !note.hidden && new RegExp(re).test(document.getElementById("note-text").textContent);
  }, message.source);
  const s = await state(page);
  assert.equal(s.status, s.note, `${what}: the status line and the note differ`);
  assert.ok(!s.note.includes("--help"), `${what}: the page shows the usage: ${s.note}`);
  if (!label) return;
  await (await noteButton(page, label)).click();
  await until(page, `a title screen after ${label} (${what})`,
              () => shared && shared.status && shared.status.idle && shared.status.keyWaits === 1);
}

test("a page that cannot load the game says why and what to do", async () => {
  const local = await open(`file://${site}/index.html`, undefined, { started: false });
  await saysAndPlays(local, "a file: address", /file on disk.*http:\/\/127\.0\.0\.1:8000/, null);
  assert.ok(await noteButton(local, "Try again"));
  await local.close();
  const bare = await open("bare/", undefined, { started: false });
  await saysAndPlays(bare, "a server without gridfall.wasm", /no gridfall\.wasm \(404/, null);
  assert.ok(await noteButton(bare, "Try again"));
  await bare.close();
});

test("a key script that cannot be had is said, nothing starts, and Play plays", async () => {
  fs.writeFileSync(path.join(files, "bad.keys"), "seed 1\nhello there\n");
  fs.writeFileSync(path.join(files, "binary.keys"),
                   Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]));
  fs.writeFileSync(path.join(files, "latin1.keys"), Buffer.from("seed 1\n# caf\xe9\n", "latin1"));
  for (const [address, message] of [
    ["files/missing.keys", /^Cannot load the key script files\/missing\.keys: 404/],
    ["http://127.0.0.1:1/x.keys", /^Cannot load the key script .*: the server did not answer/],
    ["javascript:alert(1)", /^Cannot load the key script .*only http and https/],
    // named by its address, not by the file that the page gives the game
    ["files/bad.keys", /^The game could not start: files\/bad\.keys:2: unknown line 'hello'/],
    ["files/binary.keys", /^Cannot load the key script files\/binary\.keys: it is not a key script \(its bytes are not text\)\.$/],
    ["files/latin1.keys", /^Cannot load the key script files\/latin1\.keys: it is not a key script/],
    ["files/silent.keys", /^Cannot load the key script files\/silent\.keys: the server sent nothing for 0\.3 s\.$/],
    ["files/endless.keys", /^Cannot load the key script files\/endless\.keys: it is longer than 16 MiB/],
  ]) {
    const page = await open(`?replay=${encodeURIComponent(address)}`, undefined,
                            { started: false, init: () => { window.gridfallReplayPatience = 300; } });
    await until(page, "the page's message", () => !document.getElementById("note").hidden &&
                                                   document.getElementById("note-buttons").firstChild);
    if (!address.includes("bad.keys"))
      assert.equal(await page.evaluate(() => game), null, `${address}: a game started`);
    await saysAndPlays(page, address, message);
    if (address.includes("endless")) {
      // 16 MiB and what the sockets and the browser's network buffers hold.
      assert.ok(endlessSent < 48 << 20,
                `${address}: the page read ${(endlessSent / (1 << 20)).toFixed(1)} MiB of it`);
    }
    assert.ok(!(await page.evaluate(() => location.search)).includes("replay"),
              `${address}: a reload would try the script again`);
    assert.deepEqual(page.errors.filter(e => !e.includes("Failed to load resource") &&
                                             !e.includes("ERR_CONNECTION_REFUSED")), [], address);
    await page.close();
  }
});

test("a bad ?cpu= gives the option's own message, and Play starts at the default speed", async () => {
  for (const [value, message] of [["0", /'0' is too small/], ["abc", /'abc' is not a number/],
                                  ["5000", /'5000' is too large/], ["0.001", /'0.001' is too small/],
                                  ["1e9", /'1e9' is not a number/], ["-1", /'-1' is too small/],
                                  ["%00", /'\\x00' is not a number/],
                                  ["1%00", /'1\\x00' is not a number/]]) {
    const page = await open(`?cpu=${value}`, undefined, { started: false });
    await saysAndPlays(page, `?cpu=${value}`,
                       new RegExp(`^The game could not start: option --cpu: ${message.source}`));
    assert.deepEqual(await page.evaluate(() => [document.getElementById("cpu").value, location.search]),
                     ["1", ""], `?cpu=${value}: the speed after Play`);
    assert.deepEqual(page.errors, [], `?cpu=${value}`);
    await page.close();
  }
  // max in any case, as the program's options take their words.
  const page = await open("?cpu=MAX");
  assert.deepEqual(await page.evaluate(() => [document.getElementById("cpu").value, location.search]),
                   ["max", "?cpu=max"]);
  await page.close();
});

test("watching a key script stops by Stop or Esc, and the page plays on", async () => {
  assert.ok(fs.existsSync(typed), "the first test made no recording");
  for (const how of ["Stop", "Esc"]) {
    const page = await open("?replay=files/typed.keys");
    await until(page, "the game to watch", () => shared.status.keyTests > 20);
    if (how === "Stop") await page.click("#stop");
    else await page.keyboard.press("Escape");
    await saysAndPlays(page, `stopped by ${how}`, /^Stopped watching the key script after \d+ frames\./);
    assert.equal(await page.evaluate(() => location.search), "", "a reload would watch again");
    assert.deepEqual(page.errors, []);
    await page.close();
  }
});

// Plays a short live game up to its closing screen.
async function toClosingScreen(page) {
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("0");
  await frames(page, 20);
  await page.keyboard.press("k");
  await frames(page, 10);
  const waits = (await host(page)).keyWaits;
  await page.keyboard.press("Escape");
  await until(page, "the closing screen", n => shared.status.keyWaits > n && shared.keyWait, waits);
}

test("the end of a game keeps its keys: held Enter, the PC menu, Save keys", async () => {
  const page = await open("?cpu=3");
  await toClosingScreen(page);
  // Enter held on the closing screen ends the game and no more.
  await page.keyboard.down("Enter");
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  for (let i = 0; i < 5; ++i) await page.keyboard.down("Enter"); // the key repeats
  await animationFrames(page, 3);
  assert.equal(await noteText(page), "Game over.", "the held Enter went on to a new game");
  await page.keyboard.up("Enter");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Play again",
               "once Enter is let go, the note has the keyboard");
  const ended = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  assert.deepEqual(keysOf(ended.file), ["space", "0", "k", "esc", "enter"]);
  const end = fs.readFileSync(ended.file, "utf8").trim().split("\n").pop();
  assert.match(end, /^end \d+$/);

  // On the next game's title, Save keys saves the last game's.
  await (await noteButton(page, "Play again")).click();
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  const onTitle = await download("the last recording", () => page.click("#save"));
  assert.equal(fs.readFileSync(onTitle.file, "utf8"), fs.readFileSync(ended.file, "utf8"));

  // Saved mid-game, the keys end where the game stands: watched, they stop
  // after the frames played so far, as the native program says.
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("0");
  await frames(page, 30);
  await page.keyboard.press("j");
  await frames(page, 30);
  const mid = await download("the keys mid-game", () => page.click("#save"));
  const lines = fs.readFileSync(mid.file, "utf8").trim().split("\n");
  const endAt = Number(lines.pop().match(/^end (\d+)$/)[1]);
  assert.ok(endAt > 50, `the keys saved mid-game end at ${endAt}`);
  const cut = path.join(files, "cut.keys");
  fs.writeFileSync(cut, lines.join("\n") + "\n"); // the same keys with no end line
  const stderr = gridfall("--host", "headless", "--replay", cut);
  const after = Number(stderr.match(/stopped after frame (\d+)/)[1]);
  fs.copyFileSync(mid.file, path.join(files, "mid.keys"));
  // As an editor may save it: a byte-order mark and lines that end in CR LF.
  fs.writeFileSync(path.join(files, "bom.keys"),
                   "\ufeff" + fs.readFileSync(mid.file, "utf8").replaceAll("\n", "\r\n"));
  for (const [script, frames] of [["mid.keys", endAt - 1], ["cut.keys", after],
                                  ["bom.keys", endAt - 1]]) {
    const watch = await open(`?cpu=max&replay=files/${script}`);
    await until(watch, `the end of ${script}`, () => document.getElementById("note-text")
      .textContent.startsWith("The key script has ended"));
    assert.equal(await noteText(watch), `The key script has ended (${frames} frames).`, script);
    await watch.close();
  }

  // The PC menu asks before it ends a game under way.
  await page.click("#screen");
  const tests = (await host(page)).keyTests;
  await page.select("#cpu", "max");
  assert.match(await noteText(page), /^Start a new game with the PC set to .as fast as it goes \(max\).\?/);
  await (await noteButton(page, "Keep playing")).click();
  assert.equal(await page.evaluate(() => document.getElementById("cpu").value), "3");
  await frames(page, 5);
  assert.ok((await host(page)).keyTests > tests, "the game did not go on");
  await page.select("#cpu", "max");
  await (await noteButton(page, "New game")).click();
  await until(page, "a new title screen",
              () => shared.status && shared.status.idle && shared.status.keyWaits === 1);
  assert.equal(await page.evaluate(() => location.search), "?cpu=max");
  assert.deepEqual(page.errors, []);
  await page.close();
});

// --- offline, memory, accessibility

test("after one visit the game starts with the network cut", async () => {
  const context = await browser.createBrowserContext();
  const page = await open("", undefined, { context });
  await until(page, "the title screen", () => shared.status.idle);
  await page.evaluate(() => navigator.serviceWorker.ready);
  await until(page, "the site to be kept", async () => {
    const names = await caches.keys();
    const kept = names.length === 1 && await caches.open(names[0]);
    return kept && !!(await kept.match("gridfall.wasm")) && !!(await kept.match("icons/gridfall-512.png"));
  });
  const manifest = await page.evaluate(async () =>
    (await fetch(document.querySelector("link[rel=manifest]").href)).json());
  assert.equal(manifest.display, "fullscreen");
  assert.ok(manifest.icons.some(i => i.sizes === "512x512"));
  // A maskable icon, all of it sky, which a home screen cuts to its shape.
  const maskable = manifest.icons.find(i => i.purpose === "maskable");
  assert.ok(maskable, "the manifest has no maskable icon");
  const icon = PNG.sync.read(fs.readFileSync(path.join(site, maskable.src)));
  assert.equal(`${icon.width}x${icon.height}`, maskable.sizes);
  assert.ok(icon.data.every((v, i) => i % 4 !== 3 || v === 255), "the maskable icon has clear pixels");
  cut = true;
  try {
    for (const query of ["", "?cpu=3"]) {
      await page.goto(`${base}/${query}`);
      await until(page, `the title screen offline (${query || "/"})`,
                  () => typeof shared !== "undefined" && shared && shared.status && shared.status.idle);
    }
  } finally {
    cut = false;
  }
  await context.close();
});

test("on a slow link the page shows how much of the game has come and what it waits for",
     async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", e => page.errors.push(e.message));
  const session = await page.createCDPSession();
  await session.send("Network.enable");
  await session.send("Network.setCacheDisabled", { cacheDisabled: true });
  await session.send("Network.emulateNetworkConditions",
                     { offline: false, latency: 20, downloadThroughput: 200 << 10,
                       uploadThroughput: 200 << 10 });
  // What the loading note showed, each time it changed.
  await page.evaluateOnNewDocument(() => {
    window.loadingSeen = [];
    new MutationObserver(() => {
      const bar = document.getElementById("progress"), text = document.getElementById("loading");
      if (!bar || !text) return;
      loadingSeen.push({ shown: bar.offsetParent !== null, value: bar.value, max: bar.max,
                         text: text.textContent });
    }).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
  });
  await page.goto(`${base}/`);
  await until(page, "the title screen", () => typeof shared !== "undefined" && shared &&
                                              shared.status && shared.status.idle);
  const seen = await page.evaluate(() => loadingSeen);
  const part = seen.find(s => s.shown && s.value > 0 && s.value < s.max);
  assert.ok(part, `the bar never showed a part of the game: ${JSON.stringify(seen.slice(0, 5))}`);
  const wasm = Math.round(fs.statSync(path.join(site, "gridfall.wasm")).size / 1024);
  assert.match(part.text, new RegExp(`^Still coming: the game \\(\\d+ of ${wasm} KB\\)`));
  assert.ok(seen.some(s => s.shown && /the game's script/.test(s.text)),
            "the page never said that it waits for the game's script");
  assert.ok(seen.every(s => !s.shown || s.text !== ""), "a loading note said nothing");
  assert.equal(await page.evaluate(() => document.getElementById("note").hidden), true);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test("a new version of the site is said to be ready, and the next game is played on it",
     async () => {
  fs.cpSync(site, copy, { recursive: true });
  const context = await browser.createBrowserContext();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allowAndName", downloadPath: downloads,
                                                  browserContextId: context.id, eventsEnabled: true });
  const page = await open("copy/", undefined, { context });
  await until(page, "the title screen", () => shared.status.idle);
  await until(page, "the site to be kept", async () => {
    const names = await caches.keys();
    return names.length === 1 && !!(await (await caches.open(names[0])).match("gridfall.wasm"));
  });
  // A new build on the server: a service worker of another name, a page
  // that tells itself apart.
  const worker = path.join(copy, "sw.js"), index = path.join(copy, "index.html");
  fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/const cache = "gridfall-([^"]*)"/,
                                                                    'const cache = "gridfall-$1-next"'));
  fs.writeFileSync(index, fs.readFileSync(index, "utf8")
    .replace("<title>", '<meta name="build" content="next">\n<title>'));
  const isNext = () => page.evaluate(() => !!document.querySelector("meta[name=build]"));
  await page.reload();
  await until(page, "the title screen", () => typeof shared !== "undefined" && shared &&
                                              shared.status && shared.status.idle);
  assert.equal(await isNext(), false, "the kept site was not the one started");
  await until(page, "the page to say that a new version is ready",
              () => !document.getElementById("news").hidden);
  assert.match(await page.evaluate(() => document.getElementById("news").textContent),
               /^A new version of Gridfall is ready/);
  await toClosingScreen(page);
  await page.keyboard.press("x");
  await until(page, "the game over note", () => document.getElementById("note-text")
    .textContent === "Game over.");
  const ended = await download("the recording", async () => (await noteButton(page, "Save keys")).click());
  await Promise.all([page.waitForNavigation(), (await noteButton(page, "Play again")).click()]);
  await until(page, "the new version's title screen", () => typeof shared !== "undefined" &&
                                                             shared && shared.status && shared.status.idle);
  assert.equal(await isNext(), true, "Play again did not start the new version");
  assert.equal(await page.evaluate(() => document.getElementById("news").hidden), true);
  const kept = await download("the last recording", () => page.click("#save"));
  assert.equal(fs.readFileSync(kept.file, "utf8"), fs.readFileSync(ended.file, "utf8"),
               "the last game's keys were lost with the new version");
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The memory that the browser's renderer processes hold, in bytes.
async function rendererMemory() {
  const { processInfo } = await cdp.send("SystemInfo.getProcessInfo");
  let bytes = 0;
  for (const p of processInfo.filter(p => p.type === "renderer")) {
    try {
      bytes += 1024 * Number(fs.readFileSync(`/proc/${p.id}/status`, "utf8").match(/VmRSS:\s+(\d+)/)[1]);
    } catch {
      // a process that has ended meanwhile
    }
  }
  return bytes;
}

test("the page's memory stays flat over 50 games", async () => {
  const page = await open();
  const session = await page.createCDPSession();
  // Garbage collected, the heap's size, the games still alive (each one an
  // instance of the program, with its memory) and what the renderers hold.
  const measure = async () => {
    await session.send("HeapProfiler.collectGarbage");
    return { heap: (await session.send("Runtime.getHeapUsage")).usedSize,
             alive: await page.evaluate(() => games.filter(g => g.deref()).length),
             renderers: await rendererMemory() };
  };
  await page.evaluate(() => { window.games = []; });
  const seen = [];
  for (let i = 1; i <= 50; ++i) {
    await toClosingScreen(page);
    await page.keyboard.press("x");
    await until(page, "the game over note", () => document.getElementById("note-text")
      .textContent === "Game over.");
    await page.evaluate(() => games.push(new WeakRef(game)));
    if (i === 10 || i === 50) seen.push(await measure());
    await (await noteButton(page, "Play again")).click();
  }
  const [at10, at50] = seen;
  const mb = bytes => (bytes / (1 << 20)).toFixed(1) + " MB";
  assert.ok(at50.alive <= 2, `${at50.alive} games of 50 are kept alive`);
  assert.ok(at50.heap - at10.heap < 1 << 20,
            `the heap grew from ${mb(at10.heap)} to ${mb(at50.heap)} over 40 games`);
  assert.ok(at50.renderers - at10.renderers < 10 << 20,
            `the renderers grew from ${mb(at10.renderers)} to ${mb(at50.renderers)} over 40 games`);
  await page.close();
});

test("axe-core finds no accessibility fault in the page", async () => {
  for (const [what, view, act] of [
    ["the title on a desktop", { width: 1280, height: 900 }, null],
    ["the game over note", { width: 1024, height: 600 }, toClosingScreen],
    ["the touch keys of a phone", KnownDevices["iPhone 13"], null],
  ]) {
    const page = await open("", view);
    await until(page, "the title screen", () => shared.status.idle);
    if (act) {
      await act(page);
      await page.keyboard.press("x");
      await until(page, "the game over note", () => !document.getElementById("note").hidden);
    }
    await page.addScriptTag({ path: axeScript });
    const violations = await page.evaluate(async () => (await axe.run(document)).violations
      .map(v => `${v.id}: ${v.help} (${v.nodes.map(n => n.target.join(" ")).join(", ")})`));
    assert.deepEqual(violations, [], what);
    assert.deepEqual(page.errors, [], what);
    await page.close();
  }
});
