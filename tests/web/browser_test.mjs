// The web build in a real browser: Debian's Chromium, headless, driven through
// its DevTools protocol (puppeteer-core, which uses the installed browser).
// The site (build/web) is served on 127.0.0.1; the native program
// (build/release/gridfall) is the reference that the page must agree with.
// Nothing here waits for a fixed time: every wait is for something the page
// shows or the host reports (its key tests count the game's frames).
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";

import { PNG } from "pngjs";
import puppeteer from "puppeteer-core";

const root = fileURLToPath(new URL("../..", import.meta.url));
const site = process.env.GRIDFALL_SITE || path.join(root, "build/web");
const exe = process.env.GRIDFALL_EXE || path.join(root, "build/release/gridfall");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const work = fs.mkdtempSync(path.join(os.tmpdir(), "gridfall-web-"));
const files = path.join(work, "files"); // served under /files/
const downloads = path.join(work, "downloads");

const palette = [
  [0x00, 0x00, 0x00],
  [0x55, 0xff, 0xff],
  [0xff, 0x55, 0xff],
  [0xff, 0xff, 0xff],
];

let server, base, browser, cdp;

// --- the site, the browser and its downloads

function serve() {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
                  ".wasm": "application/wasm", ".keys": "text/plain" };
  server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const [folder, rest] = url.pathname.startsWith("/files/")
      ? [files, url.pathname.slice(7)] : [site, url.pathname.slice(1)];
    const file = path.join(folder, decodeURIComponent(rest) || "index.html");
    fs.readFile(file, (error, data) => {
      if (error || !file.startsWith(folder)) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": types[path.extname(file)] || "text/plain" });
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
  browser = await puppeteer.launch({ executablePath: chromium, headless: true,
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

async function open(query = "", viewport = { width: 1100, height: 820 }) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", e => errors.push(e.message));
  page.errors = errors;
  await page.setViewport(viewport);
  await page.goto(`${base}/${query}`);
  await until(page, "the game to start", () => shared && shared.status);
  return page;
}

// What the page says and what the host reports, for a failure's message.
function state(page) {
  return page.evaluate(() => ({
    host: shared && shared.status,
    status: document.getElementById("status").textContent,
    note: document.getElementById("note").hidden ? "" : document.getElementById("note-text").textContent,
  }));
}

async function until(page, what, condition, arg) {
  try {
    await page.waitForFunction(condition, { timeout: 60_000, polling: 50 }, arg);
  } catch (error) {
    const s = await state(page).catch(() => ({}));
    const errors = page.errors && page.errors.length ? `; page errors: ${page.errors.join(" | ")}` : "";
    throw new Error(`gave up waiting for ${what}: the status line says "${s.status}"` +
                    (s.note ? `, the note "${s.note}"` : "") +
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

// The canvas, as colour codes, 320 x 200.
async function canvasCodes(page) {
  const rgba = await page.evaluate(() => Array.from(
    document.getElementById("screen").getContext("2d").getImageData(0, 0, 320, 200).data));
  return codesOf(Uint8Array.from(rgba), 320, 200, "the canvas");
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

function gridfall(...args) {
  const run = spawnSync(exe, args, { encoding: "utf8", timeout: 120_000 });
  assert.equal(run.status, 0, `gridfall ${args.join(" ")} failed (${run.status}): ${run.stderr}`);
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

  // The picture: 4 : 3, in whole steps of 320 x 240, centred in the stage.
  const place = await page.evaluate(() => {
    const c = document.getElementById("screen").getBoundingClientRect();
    const s = document.getElementById("stage").getBoundingClientRect();
    return { w: c.width, h: c.height, left: c.left - s.left, right: s.right - c.right,
             stageW: s.width, stageH: s.height };
  });
  assert.equal(place.w * 3, place.h * 4, `the picture is ${place.w} x ${place.h}, not 4 : 3`);
  assert.equal(place.w % 320, 0, `the picture is ${place.w} wide, not a whole multiple of 320`);
  assert.ok(place.w + 320 > place.stageW || place.h + 240 > place.stageH,
            `the picture (${place.w} x ${place.h}) could be a step larger in its stage ` +
            `(${place.stageW} x ${place.stageH})`);
  assert.ok(Math.abs(place.left - place.right) <= 1, "the picture is not centred");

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
  const keys = await download("the recording", () => page.click("#note-buttons button:nth-child(2)"));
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
  await page.click("#note-buttons button:nth-child(1)");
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
  for (const key of ["ArrowRight", "Space", "i", "Escape"]) await page.keyboard.press(key);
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

test("the page's own keys and buttons: focus, full screen, screenshots", async () => {
  const page = await open();
  await until(page, "the title screen", () => shared.status.idle);

  // The keyboard goes with the focus, and the page says so.
  await page.click("#status");
  await until(page, "the page to say that the game lost the keyboard",
              () => document.getElementById("status").textContent.includes("lost the keyboard"));
  assert.equal((await state(page)).note, "Click here to play");
  await page.keyboard.press("Space");
  assert.equal((await host(page)).keyWaits, 1, "a key reached the game without the focus");
  await page.click("#note");
  await until(page, "the game to have the keyboard again",
              () => document.activeElement.id === "screen" && document.getElementById("note").hidden);

  // F12 and the button both save the picture on the canvas as a PNG.
  const canvas = await canvasCodes(page);
  for (const [what, act] of [["F12", () => page.keyboard.press("F12")],
                             ["the screenshot button", () => page.click("#shot")]]) {
    const shot = await download(what, act);
    assert.match(shot.name, /^gridfall-\d{8}-\d{6}\.png$/);
    samePicture(pngCodes(shot.file), canvas, `the screenshot by ${what}`);
  }
  await page.click("#screen");
  assert.equal((await host(page)).keyWaits, 1, "F12 reached the game");

  // F11: the stage fills the screen, the picture in whole steps inside it.
  await page.keyboard.press("F11");
  await until(page, "full screen", () => document.fullscreenElement === document.getElementById("stage"));
  await until(page, "the picture to fill the screen in whole steps", () => {
    const s = document.getElementById("stage"), c = s.firstElementChild.getBoundingClientRect();
    const steps = Math.floor(Math.min(s.clientWidth / 320, s.clientHeight / 240));
    return s.clientWidth === innerWidth && s.clientHeight === innerHeight &&
           c.width === steps * 320 && c.height === steps * 240;
  });
  await page.keyboard.press("F11");
  await until(page, "the end of full screen", () => !document.fullscreenElement);
  assert.equal((await host(page)).keyWaits, 1, "F11 reached the game");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a hidden tab holds the game's clock", async () => {
  const page = await open();
  await until(page, "the title screen", () => shared.status.idle);
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("2");
  await frames(page, 20);
  const other = await browser.newPage();
  await other.bringToFront();
  await until(page, "the host to see the hidden tab", () => shared.status.hidden);
  const held = (await host(page)).keyTests;
  await other.close();
  await page.bringToFront();
  await frames(page, 5);
  const back = await host(page);
  assert.ok(!back.hidden && back.keyTests > held, "the game did not go on once shown again");
  assert.deepEqual(page.errors, []);
  await page.close();
});
