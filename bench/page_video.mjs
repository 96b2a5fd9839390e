// The page's Save video as one command, to time beside the native program's
// headless replay into .webm: serves the web build (build/web, or
// GRIDFALL_SITE), opens the page in Debian's headless Chromium, has it film
// the key script KEYS of a game of FRAMES frames (what Save video does after
// that game) and saves the video as OUT. Prints how long the page took from
// Save video to the saved file.
//
//   node bench/page_video.mjs KEYS FRAMES OUT.webm
//
// Beside it, the native program's video of the same keys:
//   build/release/gridfall --host headless --no-config --replay KEYS --video OUT.webm
import fs from "node:fs";
import http from "node:http";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const puppeteer = createRequire(path.join(root, "tests/web/package.json"))("puppeteer-core");
const site = process.env.GRIDFALL_SITE || path.join(root, "build/web");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const [keysFile, frames, out] = process.argv.slice(2);
if (!keysFile || !(Number(frames) > 0) || !out) {
  console.error("usage: node bench/page_video.mjs KEYS FRAMES OUT.webm");
  process.exit(2);
}

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((request, response) => {
  const file = path.join(site, new URL(request.url, "http://x").pathname.slice(1) || "index.html");
  fs.readFile(file, (error, data) => {
    if (error || !file.startsWith(site)) return response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "text/plain" }).end(data);
  });
});
await new Promise(resolve => server.listen(0, "127.0.0.1", resolve));
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "gridfall-video-"));
const browser = await puppeteer.launch({ executablePath: chromium, headless: true,
                                         args: ["--headless=new", "--no-sandbox"] });
try {
  const cdp = await browser.target().createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => typeof filmable !== "undefined" && filmable !== null &&
                                   shared && shared.status, { timeout: 60_000 });
  const keys = fs.readFileSync(keysFile, "utf8");
  const took = await page.evaluate(async (keys, frames) => {
    await stop();
    lastKeys = keys;
    lastFrames = frames;
    const from = performance.now();
    await saveVideo();
    const said = document.getElementById("note-text").textContent;
    if (!said.startsWith("The video is saved")) throw new Error(said);
    return performance.now() - from;
  }, keys, Number(frames));
  // The download is written once the page has handed it over.
  let file = null;
  for (let i = 0; i < 600 && !file; ++i) {
    file = fs.readdirSync(downloads).find(f => f.endsWith(".webm"));
    if (!file) await new Promise(resolve => setTimeout(resolve, 50));
  }
  if (!file) throw new Error("no video was saved");
  fs.copyFileSync(path.join(downloads, file), out);
  console.log(`the page made the video in ${(took / 1000).toFixed(2)} s`);
} finally {
  await browser.close();
  server.close();
  fs.rmSync(downloads, { recursive: true, force: true });
}
