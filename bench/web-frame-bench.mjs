// The web build's frame time in Debian's headless Chromium (WebGL 2 on SwiftShader): the page's
// test mode steps the show from 0 at --fps frames per second, and the time between animation
// frames is taken while the show's clock runs from --from to --to; prints its median and 95th
// percentile, and the time from loading the page to the show's first frame. Compare with
// bench/gl-backend-bench on the desktop (same stretch and frame rate).
// Usage: node bench/web-frame-bench.mjs [--fps N] [--from T] [--to T]
//   (defaults: --fps 10 --from 20 --to 60; build-web/dist and playwright-core from
//   HALVEX_WEB_DIST and HALVEX_WEB_NODE_MODULES, as scripts/test-web sets them)

import { createRequire } from "node:module";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";

import { startServer } from "../tests/web/serve_dist.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, "..");
const { values } = parseArgs({ options: { fps: { type: "string", default: "10" },
                                          from: { type: "string", default: "20" },
                                          to: { type: "string", default: "60" } } });
const dist = process.env.HALVEX_WEB_DIST || path.join(sourceDir, "build-web/dist");
const { chromium } = createRequire(path.join(process.env.HALVEX_WEB_NODE_MODULES, "noop.js"))("playwright-core");

const server = await startServer(dist);
const browser = await chromium.launch({
  executablePath: process.env.HALVEX_CHROMIUM || "/usr/lib/chromium/chromium", headless: true,
  args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader"] });
try {
  const page = await browser.newPage({ viewport: { width: 800, height: 600 } });
  const from = Number(values.from), to = Number(values.to);
  const loaded = Date.now();
  await page.goto(`${server.url}/?at=${to}&fps=${values.fps}`);
  const result = await page.evaluate(({ from, to, loadedAt }) => new Promise(resolve => {
    const gaps = [];
    let firstFrame = null, last = null;
    function tick(now) {
      const time = window.Module?._halvex3_show_time ? window.Module._halvex3_show_time() : 0;
      if (time > 0 && firstFrame === null) firstFrame = Date.now() - loadedAt;
      if (time >= from) {
        if (last !== null) gaps.push(now - last);
        last = now;
      }
      if (time >= to || (time === 0 && firstFrame !== null)) resolve({ gaps, firstFrame });
      else requestAnimationFrame(tick);
    }
    requestAnimationFrame(tick);
  }), { from, to, loadedAt: loaded });
  const sorted = result.gaps.sort((a, b) => a - b);
  const at = p => sorted[Math.min(sorted.length - 1, Math.round(p / 100 * (sorted.length - 1)))];
  console.log(`page load to the show's first frame: ${(result.firstFrame / 1000).toFixed(2)} s`);
  console.log(`800x600, show time ${from}-${to} s at ${values.fps} fps: ${sorted.length} frames, ` +
              `median ${at(50).toFixed(1)} ms, p95 ${at(95).toFixed(1)} ms per frame`);
} finally {
  await browser.close();
  await server.close();
}
