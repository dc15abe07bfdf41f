// The web build's page in Debian's headless Chromium, driven over the DevTools protocol with
// playwright-core: loading, Play and the sound, Escape and the end, the messages for a missing
// data file and for a browser without WebGL 2, and the test mode's frames against the golden
// frames. The page is served from build-web/dist on a free port of 127.0.0.1.
//
// Environment:
//   HALVEX_WEB_DIST          the folder scripts/build-web wrote (default: build-web/dist)
//   HALVEX_WEB_NODE_MODULES  the node_modules folder holding playwright-core
//   HALVEX_CHROMIUM          the browser program (default: Debian's /usr/lib/chromium/chromium)

import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { startServer } from "./serve_dist.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, "../..");
const dist = process.env.HALVEX_WEB_DIST || path.join(sourceDir, "build-web/dist");
const nodeModules = process.env.HALVEX_WEB_NODE_MODULES || path.join(here, "node_modules");
const { chromium } = createRequire(path.join(nodeModules, "noop.js"))("playwright-core");
const chromiumProgram = process.env.HALVEX_CHROMIUM || "/usr/lib/chromium/chromium";

// WebGL 2 on the CPU (SwiftShader), and sound allowed without a click for the test mode.
const browserArguments = ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                          "--autoplay-policy=no-user-gesture-required"];

// How far a frame may be from its golden one: the tolerance the desktop's golden test uses.
const goldenHeader = readFileSync(path.join(sourceDir, "tests/support/golden_frames.h"), "utf8");
const channelTolerance = Number(/kGoldenChannelTolerance = (\d+)/.exec(goldenHeader)[1]);
const shareTolerance = Number(/kGoldenShareTolerance = ([0-9.]+)/.exec(goldenHeader)[1]);
const goldenList = readFileSync(path.join(sourceDir, "tests/golden/frames.txt"), "utf8")
  .split("\n").map(line => line.replace(/#.*/, "").trim()).filter(Boolean);
const goldenFps = goldenList.find(line => line.startsWith("fps ")).split(/\s+/)[1];
const goldenNames = new Map(goldenList.filter(line => !line.startsWith("fps "))
  .map(line => line.split(/\s+/)).map(([time, name]) => [Number(time), name]));

let server;
let browser;

before(async () => {
  server = await startServer(dist, { "/golden/": path.join(sourceDir, "tests/golden") });
  browser = await chromium.launch({ executablePath: chromiumProgram, headless: true, args: browserArguments });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A page in a window (800x600 unless asked) whose console lines and errors are kept.
async function openPage(address, { context = browser, viewport = { width: 800, height: 600 },
                                   deviceScaleFactor = 1 } = {}) {
  const page = await context.newPage({ viewport, deviceScaleFactor });
  const log = { lines: [], errors: [] };
  page.on("console", message => {
    log.lines.push(message.text());
    if (message.type() === "error") log.errors.push(message.text());
  });
  page.on("pageerror", error => log.errors.push(String(error)));
  // Pictures are compared inside the page, where the browser decodes both the screenshot and
  // the golden frame: one decoder for every test that compares.
  await page.addInitScript(() => {
    globalThis.decodedPixels = async source => {
      const image = new Image();
      image.src = source;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      return { width: image.width, height: image.height,
               data: context.getImageData(0, 0, image.width, image.height).data };
    };
  });
  await page.goto(server.url + address);
  return { page, log };
}

function waitForLine(page, log, prefix, timeout = 600_000) {
  return page.waitForEvent("console", {
    predicate: message => message.text().startsWith(prefix), timeout,
  }).catch(error => {
    throw new Error(`no console line "${prefix}" came; the page said:\n${log.lines.join("\n")}\n${error}`);
  });
}

describe("the web page", () => {
  test("loads without a console error, with its bar full, and offers Play; F switches full screen", async () => {
    const { page, log } = await openPage("/");
    await page.locator("#play").waitFor({ state: "visible", timeout: 300_000 });
    assert.deepEqual(log.errors, []);
    assert.equal(await page.locator("#failure").isVisible(), false);
    // The music is decoded before Play is offered: the bar's last word is the music, done.
    assert.equal(await page.locator("#bar > div").evaluate(bar => parseFloat(bar.style.width)), 100);
    assert.match(await page.locator("#what").innerText(), /music/);
    await page.keyboard.press("f");
    await page.waitForFunction(() => document.fullscreenElement !== null, null, { timeout: 30_000 });
    await page.keyboard.press("f");
    await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 30_000 });
    await page.close();
  });

  test("Play starts the sound, the clock follows the music, Escape fades out to the end, and it plays again", async () => {
    const { page, log } = await openPage("/");
    await page.locator("#play").click({ timeout: 300_000 });
    await page.waitForFunction(() => window.Module.SDL2?.audioContext?.state === "running", null,
                               { timeout: 60_000 });
    // Once the show has played a second, its clock is where the music is: the clock is
    // pulled towards the playback position every frame.
    await page.waitForFunction(() => window.Module._halvex3_show_time() > 1.0, null, { timeout: 120_000 });
    const { show, music } = await page.evaluate(() => ({
      show: window.Module._halvex3_show_time(), music: window.Module._halvex3_music_time(),
    }));
    assert.ok(music > 0.5, `the music has played (position ${music} s)`);
    assert.ok(Math.abs(show - music) < 0.25, `show time ${show} s against music ${music} s`);

    await page.keyboard.press("Escape");
    await page.locator("#end").waitFor({ state: "visible", timeout: 120_000 });
    assert.match(await page.locator("#end").innerText(), /The show has ended/);
    assert.deepEqual(log.errors, []);
    // Playing again loads the page afresh, which offers Play once more (the browser wants a
    // click of its own before sound starts again), and Play starts the show from its start.
    await page.locator("#again").click();
    await page.locator("#play").click({ timeout: 300_000 });
    await page.waitForFunction(() => window.Module.SDL2?.audioContext?.state === "running", null,
                               { timeout: 60_000 });
    await page.waitForFunction(() => window.Module._halvex3_show_time() > 1.0, null, { timeout: 120_000 });
    const again = await page.evaluate(() => ({
      show: window.Module._halvex3_show_time(), music: window.Module._halvex3_music_time(),
    }));
    assert.ok(again.music > 0.5, `the music plays again (position ${again.music} s)`);
    assert.ok(Math.abs(again.show - again.music) < 0.25, `show time ${again.show} s against music ${again.music} s`);
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  test("a missing data file gives a message on the page", async () => {
    const { page } = await openPage("/without-data/");
    await page.locator("#failure").waitFor({ state: "visible", timeout: 60_000 });
    assert.match(await page.locator("#message").innerText(), /halvex3\.data.*could not be loaded: 404/);
    await page.close();
  });

  test("a browser without WebGL 2 gets a message instead of a blank page", async () => {
    const noWebgl = await chromium.launch({ executablePath: chromiumProgram, headless: true,
                                            args: [...browserArguments, "--disable-3d-apis"] });
    try {
      const { page } = await openPage("/", { context: noWebgl });
      await page.locator("#failure").waitFor({ state: "visible", timeout: 60_000 });
      assert.match(await page.locator("#message").innerText(), /needs WebGL 2/);
    } finally {
      await noWebgl.close();
    }
  });

  for (const time of [8, 25]) {
    test(`the test mode shows the frame at ${time} s as the golden frame`, async () => {
      const { page, log } = await openPage(`/?at=${time}&fps=${goldenFps}`);
      await waitForLine(page, log, "halvex3: done");
      assert.ok(log.lines.some(line => line.startsWith(`halvex3: frame at ${time} s`)), log.lines.join("\n"));
      assert.deepEqual(log.errors, []);
      assert.deepEqual(await page.evaluate(() => { const c = document.getElementById("canvas"); return [c.width, c.height]; }), [800, 600]);
      const shot = (await page.locator("#canvas").screenshot()).toString("base64");
      // Both pictures are decoded by the browser and compared pixel by pixel.
      const result = await page.evaluate(async ({ shot, golden, channelTolerance }) => {
        const a = await decodedPixels("data:image/png;base64," + shot), b = await decodedPixels(golden);
        if (a.width !== b.width || a.height !== b.height) return { size: [a.width, a.height, b.width, b.height] };
        let over = 0;
        for (let i = 0; i < a.data.length; i += 4) {
          if (Math.abs(a.data[i] - b.data[i]) > channelTolerance || Math.abs(a.data[i + 1] - b.data[i + 1]) > channelTolerance ||
              Math.abs(a.data[i + 2] - b.data[i + 2]) > channelTolerance) over++;
        }
        return { share: over / (a.width * a.height) };
      }, { shot, golden: `/golden/${goldenNames.get(time)}.png`, channelTolerance });
      assert.equal(result.size, undefined, `picture sizes ${result.size}`);
      assert.ok(result.share <= shareTolerance,
                `${(100 * result.share).toFixed(3)}% of the pixels differ by more than ${channelTolerance}`);
      await page.close();
    });
  }

  test("the canvas is drawn at its real pixel size, the 4:3 picture centred with black on each side", async () => {
    // A 1000x600 window at 1.5 device pixels per CSS pixel: a 1500x900 canvas. The largest
    // 4:3 picture in it is 1200x900, at x = 150 (150 black columns each side).
    const { page, log } = await openPage(`/?at=25&fps=${goldenFps}`,
                                         { viewport: { width: 1000, height: 600 }, deviceScaleFactor: 1.5 });
    await waitForLine(page, log, "halvex3: done");
    assert.deepEqual(log.errors, []);
    assert.deepEqual(await page.evaluate(() => { const c = document.getElementById("canvas"); return [c.width, c.height]; }), [1500, 900]);
    const shot = (await page.locator("#canvas").screenshot({ scale: "device" })).toString("base64");
    const result = await page.evaluate(async ({ shot, golden }) => {
      const mean = (p, x0, x1) => {
        const sum = [0, 0, 0];
        for (let y = 0; y < p.height; y++)
          for (let x = x0; x < x1; x++)
            for (let c = 0; c < 3; c++) sum[c] += p.data[4 * (y * p.width + x) + c];
        return sum.map(v => v / ((x1 - x0) * p.height));
      };
      const a = await decodedPixels("data:image/png;base64," + shot), b = await decodedPixels(golden);
      let litBorder = 0;
      for (let y = 0; y < a.height; y++)
        for (const x0 of [0, 1350])
          for (let x = x0; x < x0 + 150; x++) {
            const i = 4 * (y * a.width + x);
            if (a.data[i] || a.data[i + 1] || a.data[i + 2]) litBorder++;
          }
      return { size: [a.width, a.height], litBorder, picture: mean(a, 150, 1350), golden: mean(b, 0, b.width) };
    }, { shot, golden: `/golden/${goldenNames.get(25)}.png` });
    assert.deepEqual(result.size, [1500, 900]);
    assert.equal(result.litBorder, 0);
    // The picture is the golden frame scaled by 1.5: its mean colour is the golden frame's.
    for (let c = 0; c < 3; c++)
      assert.ok(Math.abs(result.picture[c] - result.golden[c]) < 2,
                `mean colour ${result.picture} against the golden frame's ${result.golden}`);
    await page.close();
  });
});
