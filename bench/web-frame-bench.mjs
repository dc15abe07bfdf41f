// The web build in Debian's headless Chromium (WebGL 2 on SwiftShader, an 800x600 window):
// how long the page takes from its start to the show's first frame, and the time between the
// show's frames while its clock runs from --from to --to.
//
// The show is played as a person plays it: the bench clicks Play as soon as the page offers
// it, and the show runs with its music, one frame per animation frame, each frame shown on
// the canvas. A sampler installed before the page's own script notes the time stamp of every
// animation frame and the show time then; the frame time is the gap between two animation
// frames whose show time lies in the stretch. Times are the page's own clock (0 = the start
// of the page's navigation).
//
// With --stepped N the page's test mode runs instead: no sound, the show's clock stepped from
// 0 by 1/N s a frame, so the frames are at the same show times as a desktop capture at N
// frames per second. The test mode shows only the last frame on the canvas, so the sampler
// waits each animation frame for the GL work of the one before to finish (gl.finish()), and
// the gaps still hold each frame's whole drawing.
//
// Compare with the desktop build on the same stretch at 800x600: bench/gl-backend-bench
// --gl "fixed es" (the render time of each frame there, read back and dropped).
//
// Usage: node bench/web-frame-bench.mjs [--from T] [--to T] [--rounds N] [--stepped N]
//   defaults: --from 20 --to 60 --rounds 1, played. build-web/dist (HALVEX_WEB_DIST) and the
//   playwright-core that scripts/test-web installed (HALVEX_WEB_NODE_MODULES, else its cache).

import { createHash } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { cpus, homedir, loadavg } from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";

import { startServer } from "../tests/web/serve_dist.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, "..");
const { values } = parseArgs({ options: { from: { type: "string", default: "20" },
                                          to: { type: "string", default: "60" },
                                          rounds: { type: "string", default: "1" },
                                          stepped: { type: "string" } } });
const from = Number(values.from), to = Number(values.to), rounds = Number(values.rounds);
const steppedFps = values.stepped === undefined ? null : Number(values.stepped);
if (!(from >= 0 && to > from && Number.isInteger(rounds) && rounds > 0) ||
    (steppedFps !== null && !(Number.isInteger(steppedFps) && steppedFps > 0))) {
  console.error("web-frame-bench: wants 0 <= --from < --to, a whole --rounds of 1 or more, a whole --stepped");
  process.exit(2);
}
const dist = process.env.HALVEX_WEB_DIST || path.join(sourceDir, "build-web/dist");

// scripts/test-web installs playwright-core into its cache, in a folder named by the lock
// file's hash; the same hash finds it here.
function nodeModulesFolder() {
  if (process.env.HALVEX_WEB_NODE_MODULES) return process.env.HALVEX_WEB_NODE_MODULES;
  const lock = readFileSync(path.join(sourceDir, "tests/web/package-lock.json"));
  const hash = createHash("sha256").update(lock).digest("hex").slice(0, 16);
  const cache = process.env.HALVEX_WEB_TEST_CACHE || path.join(homedir(), ".cache/halvex3-web-test");
  return path.join(cache, hash, "node_modules");
}
const nodeModules = nodeModulesFolder();
if (!existsSync(path.join(nodeModules, "playwright-core"))) {
  console.error(`web-frame-bench: no playwright-core in ${nodeModules}: run scripts/test-web once first`);
  process.exit(1);
}
if (!existsSync(path.join(dist, "halvex3.wasm"))) {
  console.error(`web-frame-bench: no web build in ${dist}: run scripts/build-web first`);
  process.exit(1);
}
const { chromium } = createRequire(path.join(nodeModules, "noop.js"))("playwright-core");

// Runs in the page before its own script: every animation frame's time stamp with the show
// time then, and when Play was offered and clicked. Registered before the program's main
// loop, it runs first in each animation frame.
function installSampler(stepped) {
  const bench = { frames: [], playOffered: null, playClicked: null };
  window.halvex3Bench = bench;
  document.addEventListener("click", event => {
    if (event.target.id === "play" && bench.playClicked === null) bench.playClicked = performance.now();
  }, true);
  function sample(now) {
    const start = document.getElementById("start");
    if (bench.playOffered === null && start && !start.hidden) bench.playOffered = performance.now();
    // The program's exports can be called once it runs.
    const showTime = window.Module?.calledRun ? window.Module._halvex3_show_time() : 0;
    // Once the show has started its context is there to wait on (asking for it earlier would
    // make one before the program chose its attributes).
    if (stepped && showTime > 0) document.getElementById("canvas").getContext("webgl2").finish();
    bench.frames.push([now, showTime]);
    requestAnimationFrame(sample);
  }
  requestAnimationFrame(sample);
}

function percentile(sorted, p) {
  const r = p / 100 * (sorted.length - 1), lo = Math.floor(r), hi = Math.min(lo + 1, sorted.length - 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (r - lo);
}

const server = await startServer(dist);
const browser = await chromium.launch({
  executablePath: process.env.HALVEX_CHROMIUM || "/usr/lib/chromium/chromium", headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
try {
  const gaps = [];
  console.log(`${cpus().length} cores, load average ${loadavg().map(v => v.toFixed(2)).join(" ")}`);
  for (let round = 1; round <= rounds; round++) {
    const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
    const errors = [];
    page.on("pageerror", error => errors.push(String(error)));
    page.on("console", message => { if (message.type() === "error") errors.push(message.text()); });
    await page.addInitScript(installSampler, steppedFps !== null);
    if (steppedFps !== null) {
      await page.goto(server.url + `/?at=${to}&fps=${steppedFps}`);
    } else {
      await page.goto(server.url + "/");
      await page.locator("#play").click({ timeout: 300_000 });
    }
    await page.waitForFunction(limit => window.Module?.calledRun && window.Module._halvex3_show_time() >= limit, to,
                               { timeout: (to + 600) * 1000, polling: 500 });
    const bench = await page.evaluate(() => window.halvex3Bench);
    await page.close();
    if (errors.length) throw new Error(`the page reported errors:\n${errors.join("\n")}`);

    const first = bench.frames.find(([, showTime]) => showTime > 0);
    let kept = 0;
    for (let i = 1; i < bench.frames.length; i++) {
      const [before, beforeTime] = bench.frames[i - 1], [now, showTime] = bench.frames[i];
      if (beforeTime >= from && showTime <= to) { gaps.push(now - before); kept++; }
    }
    const start = steppedFps !== null ? "the test mode" :
      `Play offered ${(bench.playOffered / 1000).toFixed(2)} s after the page started, clicked at ` +
      `${(bench.playClicked / 1000).toFixed(2)} s`;
    const afterClick = steppedFps !== null ? "" : ` (${(first[0] - bench.playClicked).toFixed(0)} ms after the click)`;
    console.log(`round ${round}: ${start}; the first frame of the show at ${(first[0] / 1000).toFixed(2)} s` +
                `${afterClick}; ${kept} frames in show time ${from}-${to} s`);
  }
  const sorted = gaps.sort((a, b) => a - b);
  const how = steppedFps !== null ? `stepped at ${steppedFps} fps` : "played";
  console.log(`800x600, ${how}, show time ${from}-${to} s, ${sorted.length} frames: median ${percentile(sorted, 50).toFixed(1)} ms, ` +
              `95th percentile ${percentile(sorted, 95).toFixed(1)} ms per frame ` +
              `(${(1000 / percentile(sorted, 50)).toFixed(1)} frames per second at the median)`);
} finally {
  await browser.close();
  await server.close();
}
