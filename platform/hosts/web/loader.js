//# allFunctionsCalledOnLoad
"use strict";
// The loader: the page's first script, small, so that it runs as soon as the
// page is read, long before the game's files are in. It shows how much of the
// game has come and what the page still waits for (index.html counts the
// WebAssembly's bytes as they come), turns a program that cannot be had into
// what to do about it, and, once a game's picture is painted, registers the
// service worker that keeps the site for offline play and says when a new
// version of the site is ready. touch.js (the touch keys and controllers),
// film.js (the video of a game) and page.js (the page, which starts the
// game) come after the game's script.
const $ = id => document.getElementById(id);

// --- what the page waits for

// The scripts that the page needs besides the WebAssembly, in the order in
// which they run (index.html), as the player is told of them.
const scripts = [["gridfall.js", "the game's script"], ["touch.js", "the touch keys"],
                 ["film.js", "the video maker"], ["page.js", "the page"]];
let loading = true; // until the first game opens, or the page says what failed

const kilobytes = bytes => Math.round(bytes / 1024);

// The note over the picture while the page loads: a bar of the game's bytes
// come so far, and the files that have not.
function showLoading() {
  if (!loading) return;
  const load = gridfallLoading;
  const come = new Set(performance.getEntriesByType("resource")
                         .map(e => new URL(e.name).pathname.split("/").pop()));
  const waits = [];
  if (!load.done) {
    waits.push(load.total ? `the game (${kilobytes(load.got)} of ${kilobytes(load.total)} KB)` :
                            `the game (${kilobytes(load.got)} KB so far)`);
  }
  for (const [file, what] of scripts) if (!come.has(file)) waits.push(what);
  const bar = $("progress");
  if (load.total) {
    bar.max = load.total;
    bar.value = Math.min(load.got, load.total);
  } else {
    bar.removeAttribute("value"); // of no known length: the bar only moves
  }
  $("loading").textContent = waits.length ? `Still coming: ${waits.join(", ")}.` :
                                            "Starting the game...";
}

// The loading note goes for good once a game has opened or something failed.
function loaded() {
  loading = false;
  $("note").classList.remove("loading");
}

// A touch screen has its touch keys laid out from the start (touch.js).
if (matchMedia("(pointer: coarse)").matches) {
  document.body.classList.add("touch");
  $("help").open = false;
}

if (!gridfallLoading.failed) {
  gridfallLoading.changed = showLoading;
  new PerformanceObserver(showLoading).observe({ type: "resource", buffered: true });
  showLoading();
}

// --- the program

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
  loaded();
  say(text);
  note(text, [["Try again", () => location.reload()]]);
}

// --- offline, and a new version

// The service worker keeps the site for play with no network, once the first
// game's picture is painted (so that it takes nothing from the start). A page
// that came from the worker's copy asks the server whether the site has
// changed; when it has, the new worker keeps the new files and takes over,
// and the page says so: the next game starts on the new version.
let workerAsked = false;
let newVersion = false;
function registerWorker() {
  if (workerAsked || !("serviceWorker" in navigator) || !isSecureContext) return;
  workerAsked = true;
  const kept = navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    if (!kept || newVersion) return;
    newVersion = true;
    $("news").hidden = false;
  });
  navigator.serviceWorker.register("sw.js")
    .then(registration => { if (kept) return registration.update(); })
    .catch(e => console.warn("no offline play:", e));
}
