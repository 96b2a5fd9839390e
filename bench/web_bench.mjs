// The web build measured in Debian's headless Chromium, each figure beside a
// baseline run the same way: the size of what a browser downloads (raw and
// gzip), the time from loading the page to the title screen (against a page
// that shows one still 320 x 200 picture on a canvas, and beside the game's
// own page without the game: its text and controls laid out, and the still
// picture drawn on its canvas at once), the processor time that
// the page takes on the title screen and in play (against a page that draws a
// new 320 x 200 picture on its canvas at every animation frame and does
// nothing else; and play in the crt look against play in the sharp one),
// and the game's own speed as WebAssembly (headless runs, against the native
// program). Run it with bench/web_bench.sh.
//
// The machine's other work comes and goes: each load of the game is set
// beside a load of the still canvas made just before it, and the processor
// times are watched in rounds of every page in turn; each ratio is the
// median of those pairs'.
//
// What the game aims at: gridfall.wasm at most 100 KiB gzip, its load at
// most 1.5 times the still canvas's, its processor time in play at most 1.2
// times the animated canvas's, and the crt look's at most 1.5 times the
// sharp picture's.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const root = fileURLToPath(new URL("..", import.meta.url));
// puppeteer-core as the browser tests have it installed.
const puppeteer = createRequire(path.join(root, "tests/web/package.json"))("puppeteer-core");
const site = process.env.GRIDFALL_SITE || path.join(root, "build/web");
const exe = process.env.GRIDFALL_EXE || path.join(root, "build/release/gridfall");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const loads = 11;        // page loads per figure
const settleSeconds = 3; // how long a page is left before its processor time is watched
const idleSeconds = 5;   // how long the processor time is watched
const rounds = 3;        // processor time: rounds of every page in turn
const headlessFrames = 20000;

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = values => `${Math.min(...values).toFixed(0)}-${Math.max(...values).toFixed(0)}`;
const kib = bytes => (bytes / 1024).toFixed(1).padStart(7) + " KiB";
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) + "x" : "-");

// --- the site, with its baselines beside it

// A canvas of 320 x 200 that fills the window's largest 4 : 3 as the game's
// does, with a picture of stars: drawn once (still.html), or anew at every
// animation frame (animated.html), the stars moving.
const baseline = animated => `<!doctype html><html lang="en"><title>baseline</title>
<body style="margin:0;height:100vh;background:#000;display:flex;align-items:center;justify-content:center">
<canvas id="c" width="320" height="200" style="width:min(100vw,133vh);aspect-ratio:4/3"></canvas>
<script>
const context = document.getElementById("c").getContext("2d", { alpha: false });
const image = new ImageData(320, 200);
let frame = 0;
function draw() {
  image.data.fill(0);
  for (let i = 0; i < 100; ++i) {
    const x = (i * 97 + frame) % 320, y = (i * 53) % 200;
    image.data.set([255, 255, 255, 255], 4 * (y * 320 + x));
  }
  context.putImageData(image, 0, 0);
  ++frame;
  window.drawn = true;
  ${animated ? "requestAnimationFrame(draw);" : ""}
}
draw();
</script></body></html>`;

// The game's page without the game: the site's own page, its text and
// controls, with its scripts left out and one that draws the still canvas's
// picture on the page's canvas at once, in the largest 4 : 3 of its stage. What
// the page costs whatever the game behind it does.
const withoutGame = () => fs.readFileSync(path.join(site, "index.html"), "utf8")
  .replace(/<link rel="preload"[^>]*>\n?/g, "")
  .replace(/<script\b[^>]*>[\s\S]*?<\/script>\n?/g, "")
  .replace("</body>", `<script>
const canvas = document.getElementById("screen");
const stage = document.getElementById("stage").getBoundingClientRect();
const width = Math.min(stage.width, stage.height * 4 / 3);
canvas.style.left = (stage.width - width) / 2 + "px";
canvas.style.top = (stage.height - width * 3 / 4) / 2 + "px";
canvas.style.width = width + "px";
canvas.style.height = width * 3 / 4 + "px";
const context = canvas.getContext("2d", { alpha: false });
const image = new ImageData(320, 200);
for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
for (let i = 0; i < 100; ++i)
  image.data.set([255, 255, 255, 255], 4 * ((i * 53) % 200 * 320 + (i * 97) % 320));
context.putImageData(image, 0, 0);
document.getElementById("note").hidden = true;
window.drawn = true;
</script></body>`);

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".png": "image/png", ".webmanifest": "application/manifest+json" };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, "http://127.0.0.1");
  if (url.pathname === "/still.html" || url.pathname === "/animated.html") {
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end(baseline(url.pathname === "/animated.html"));
    return;
  }
  if (url.pathname === "/without-game.html") {
    response.writeHead(200, { "Content-Type": "text/html" });
    response.end(withoutGame());
    return;
  }
  const file = path.join(site, url.pathname.slice(1) || "index.html");
  fs.readFile(file, (error, data) => {
    if (error) return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "text/plain" });
    response.end(data);
  });
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
                                         args: ["--headless=new", "--no-sandbox"] });

// --- sizes

console.log("What a browser downloads (gzip -9 as a web server may send it):");
for (const name of ["gridfall.wasm", "gridfall.js", "index.html", "loader.js", "touch.js", "page.js"]) {
  const data = fs.readFileSync(path.join(site, name));
  const packed = zlib.gzipSync(data, { level: 9 }).length;
  console.log(`  ${name.padEnd(14)} ${kib(data.length)} raw, ${kib(packed)} gzip ` +
              `(${ratio(packed, data.length)} of raw)`);
}

// --- start-up: each load in a fresh browser context, so that nothing is cached

async function loadTime(url, ready) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const start = performance.now();
  await page.goto(url);
  await page.waitForFunction(ready, { polling: 2, timeout: 60_000 });
  const ms = performance.now() - start;
  await context.close();
  return ms;
}

const title = () => typeof shared !== "undefined" && shared && shared.status && shared.status.idle;
const drawn = () => window.drawn === true;
// The game's first picture: the first lit pixel of its 320 x 200 canvas. The
// host reports as it begins its first wait, before any picture is shown; the
// canvas, read back whole at every poll, is read only from then on, so that
// the polls take little from the page's start.
const pictured = () => {
  if (typeof shared === "undefined" || !shared || !shared.source || !shared.status) return false;
  const d = shared.source.getContext("2d").getImageData(0, 0, 320, 200).data;
  for (let i = 0; i < d.length; i += 4) if (d[i] | d[i + 1] | d[i + 2]) return true;
  return false;
};
const pictureMs = [], titleMs = [], stillMs = [], pageMs = [];
for (let i = 0; i < loads; ++i) {
  stillMs.push(await loadTime(`${base}/still.html`, drawn));
  pictureMs.push(await loadTime(`${base}/`, pictured));
  titleMs.push(await loadTime(`${base}/`, title));
  pageMs.push(await loadTime(`${base}/without-game.html`, drawn));
}
// Each load of the game beside the still canvas's loaded just before it, so
// that the machine's other work, which comes and goes, is much the same for
// both: the ratio is the median of those of the pairs.
const paired = (values, bases) => median(values.map((v, i) => v / bases[i])).toFixed(2) + "x";
const still = median(stillMs);
console.log(`\nFrom loading the page to its picture (median of ${loads} cold loads and their ` +
            "range; against the still canvas, the median of the loads' ratios):");
console.log(`  a still canvas              ${still.toFixed(0).padStart(5)} ms (${range(stillMs)})`);
console.log(`  the page without the game   ${median(pageMs).toFixed(0).padStart(5)} ms ` +
            `(${range(pageMs)})   (${paired(pageMs, stillMs)}: its text and controls)`);
console.log(`  the game's first picture    ${median(pictureMs).toFixed(0).padStart(5)} ms ` +
            `(${range(pictureMs)})   (${paired(pictureMs, stillMs)}, at most 1.50x wanted)`);
console.log(`  its title screen, all drawn ${median(titleMs).toFixed(0).padStart(5)} ms ` +
            `(${range(titleMs)})   (${paired(titleMs, stillMs)}; the emulated PC draws it ` +
            "at its own pace)");

// --- processor time: the page's tasks (DevTools' TaskDuration) and the whole
// browser's processes (their user and system time in /proc)

// Each process's user and system time, in seconds (the kernel's usual 100
// ticks a second).
function processTimes() {
  const times = new Map(), pids = [browser.process().pid];
  for (let i = 0; i < pids.length; ++i) {
    try {
      const children = fs.readFileSync(`/proc/${pids[i]}/task/${pids[i]}/children`, "utf8");
      pids.push(...children.trim().split(/\s+/).filter(Boolean).map(Number));
      const stat = fs.readFileSync(`/proc/${pids[i]}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      times.set(pids[i], (Number(fields[11]) + Number(fields[12])) / 100);
    } catch {
      // a process that has ended meanwhile
    }
  }
  return times;
}

// The time that the processes alive at the end took since `before`.
function processTimeSince(before) {
  let seconds = 0;
  for (const [pid, time] of processTimes()) seconds += time - (before.get(pid) || 0);
  return seconds;
}

async function cpu(url, setUp, look = "sharp") {
  const page = await browser.newPage();
  // The picture's look, as the page keeps it.
  await page.evaluateOnNewDocument(look => localStorage.setItem("gridfall-look", look), look);
  await page.goto(url);
  await setUp(page);
  // What follows a load (compiling the WebAssembly to faster code, collecting
  // garbage) is over after a few seconds.
  await new Promise(resolve => setTimeout(resolve, settleSeconds * 1000));
  const session = await page.createCDPSession();
  await session.send("Performance.enable");
  const task = async () => (await session.send("Performance.getMetrics")).metrics
    .find(m => m.name === "TaskDuration").value;
  const [task0, proc0, wall0] = [await task(), processTimes(), performance.now()];
  await new Promise(resolve => setTimeout(resolve, idleSeconds * 1000));
  const [task1, proc, wall1] = [await task(), processTimeSince(proc0), performance.now()];
  await page.close();
  const seconds = (wall1 - wall0) / 1000;
  return { task: (task1 - task0) / seconds, proc: proc / seconds };
}

const toTitle = page => page.waitForFunction(title, { timeout: 60_000 });
const toPlay = async page => {
  await toTitle(page);
  await page.click("#screen");
  await page.keyboard.press("Space");
  await page.keyboard.press("2");
  await page.waitForFunction(() => shared.status.keyTests > 30);
};
const runs = [["animated canvas", `${base}/animated.html`, page => page.waitForFunction(drawn)],
              ["title screen", `${base}/`, toTitle],
              ["play, speed 2", `${base}/`, toPlay],
              ["play, crt", `${base}/`, toPlay, "crt"]];
// The machine's other work comes and goes: every page is watched in turn, in
// rounds, and each figure is the median of its rounds.
const watched = runs.map(() => []);
for (let round = 0; round < rounds; ++round) {
  for (const [i, [, url, setUp, look]] of runs.entries()) watched[i].push(await cpu(url, setUp, look));
}
const cpus = runs.map(([what], i) => [what, {
  task: median(watched[i].map(c => c.task)), proc: median(watched[i].map(c => c.proc)),
  tasks: watched[i].map(c => c.task), procs: watched[i].map(c => c.proc),
}]);
const [, floor] = cpus[0];
const shares = values => values.map(v => (100 * v).toFixed(1)).join(" ");
console.log(`\nProcessor time over ${idleSeconds} s (${settleSeconds} s after the page is ready), ` +
            `as a share of one core: the median of ${rounds} rounds, and each round; against ` +
            "the animated canvas, the median of the rounds' ratios (play: at most 1.20x wanted):");
console.log("                  page's tasks                      all of the browser's processes");
for (const [what, c] of cpus) {
  console.log(`  ${what.padEnd(15)} ${(100 * c.task).toFixed(2).padStart(6)} %` +
              ` (${paired(c.tasks, floor.tasks).padStart(6)}) [${shares(c.tasks)}]`.padEnd(34) +
              `   ${(100 * c.proc).toFixed(1).padStart(6)} % (${paired(c.procs, floor.procs)})` +
              ` [${shares(c.procs)}]`);
}
// The crt look against the sharp picture, round by round (at most 1.5x wanted).
const [, sharp] = cpus.find(([what]) => what === "play, speed 2");
const [, crt] = cpus.find(([what]) => what === "play, crt");
console.log(`  crt against sharp in play: page's tasks ${paired(crt.tasks, sharp.tasks)}, ` +
            `the browser's processes ${paired(crt.procs, sharp.procs)} (at most 1.50x wanted)`);

// --- the game's own speed: a headless run of the same key script, as
// WebAssembly in the page and as the native program

const script = `at 0 key space\nat 0 key 0\nat 50 key k\nat 60 key i\nat 70 key space\n` +
               `at 80 key up\nend ${headlessFrames + 1}\n`;
const scriptFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "gridfall-bench-")), "k.keys");
fs.writeFileSync(scriptFile, script);
const nativeMs = [], wasmMs = [];
const page = await browser.newPage();
await page.goto(`${base}/still.html`);
await page.addScriptTag({ url: `${base}/gridfall.js` });
for (let i = 0; i < 5; ++i) {
  const start = performance.now();
  const run = spawnSync(exe, ["--no-config", "--host", "headless", "--replay", scriptFile]);
  nativeMs.push(performance.now() - start);
  if (run.status !== 0) throw new Error(`the native run failed: ${run.stderr}`);
  // From the start of the program to its end, its loading left out.
  wasmMs.push(await page.evaluate(async text => {
    let start = 0, end = 0;
    await createGridfall({
      arguments: ["--host", "headless", "--replay", "/k.keys"],
      preRun: [m => m.FS.writeFile("/k.keys", text)],
      onRuntimeInitialized: () => { start = performance.now(); },
      postRun: [() => { end = performance.now(); }],
    });
    return end - start;
  }, script));
}
console.log(`\nA headless run of ${headlessFrames} frames at speed 0 (median of 5):`);
console.log(`  WebAssembly in the page ${median(wasmMs).toFixed(0).padStart(6)} ms`);
console.log(`  the native program      ${median(nativeMs).toFixed(0).padStart(6)} ms   ` +
            "(its start as a process included) " +
            `(WebAssembly: ${ratio(median(wasmMs), median(nativeMs))})`);

await browser.close();
server.close();
fs.rmSync(path.dirname(scriptFile), { recursive: true, force: true });
