// The web page's figures in headless Chromium on this machine, side by side in one run:
//   transfer size   every file of the site gzipped (what a server compressing them sends)
//   first frame     navigation start to the end of the first frame (performance.now()), each
//                   load in a fresh browser context (empty cache)
//   frame rate      the page's own frame timing while the goal is dragged at 1024 x 768,
//                   alternating with the floor page (bench/web/floor.html: the same
//                   framebuffer cleared and copied, nothing drawn), run for run
// With --before FOLDER, a second build of the site (the code before a change) is measured in
// the same run, load for load and run for run beside the current one. Each --query Q (the
// page's URL query, e.g. '?scene=panda&compare=1') is dragged in every run beside the others;
// without one, the plain demo. --loads 0 leaves out the first frames.
// Usage: node bench/web/page_bench.mjs [--seconds S] [--loads N] [--runs R] [--before FOLDER]
//                                      [--query Q]...
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { frames, launch, serve, site, waitFor } from '../../tests/web/browser.js';

const option = (name, fallback) => {
  const i = process.argv.indexOf(name);
  return i > 0 ? Number(process.argv[i + 1]) : fallback;
};
const seconds = option('--seconds', 20), loads = option('--loads', 5), runs = option('--runs', 2);
const beforeAt = process.argv.indexOf('--before');
const beforeSite = beforeAt > 0 ? process.argv[beforeAt + 1] : null;
const queries = process.argv.flatMap((arg, i) => (arg === '--query' ? [process.argv[i + 1]] : []));
if (!queries.length) queries.push('');
const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const here = path.dirname(fileURLToPath(import.meta.url));

// The sites measured: the current build, and the one before a change when given.
const sites = [{ name: 'demo', folder: site }];
if (beforeSite) sites.push({ name: 'before', folder: beforeSite });
for (const s of sites) {
  let bytes = 0, gzipped = 0;
  for (const name of await readdir(s.folder)) {
    const data = await readFile(path.join(s.folder, name));
    bytes += data.length;
    gzipped += gzipSync(data, { level: 9 }).length;
  }
  console.log(`${s.name} transfer size: ${(gzipped / 1048576).toFixed(3)} MiB gzipped (${(bytes / 1048576).toFixed(3)} MiB as files)`);
}

for (const s of sites) s.server = await serve(s.folder);
const floorServer = await serve(here);
const browser = await launch();
try {
  for (const s of sites) s.firsts = [];
  for (let i = 0; i < loads; ++i) {
    for (const s of sites) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
      await page.goto(s.server.url, { waitUntil: 'load' });
      await waitFor(page, () => window.ikdemo && (() => {
        try { return window.ikdemo.state().first_frame_ms > 0; } catch (e) { return false; }
      })(), null, 30000, 'the first frame');
      s.firsts.push(await page.evaluate(() => window.ikdemo.state().first_frame_ms));
      await context.close();
    }
  }
  if (loads > 0) for (const s of sites)
    console.log(`${s.name} first frame: median ${median(s.firsts).toFixed(0)} ms over ${loads} loads (${s.firsts.map((t) => t.toFixed(0)).join(', ')} ms)`);

  // The goal circles on the ground (around the chain, or where the robot's camera puts the
  // ground), one pointer move per frame.
  async function demoRun(server, query) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await page.goto(server.url + query, { waitUntil: 'load' });
    await waitFor(page, () => window.ikdemo && (() => {
      try { return window.ikdemo.state().frames >= 30; } catch (e) { return false; }
    })(), null, 30000, 'the demo to settle');
    const start = await page.evaluate(() => window.ikdemo.state().frames);
    await page.mouse.move(700, 500);
    await page.mouse.down();
    const end = Date.now() + seconds * 1000;
    for (let t = 0; Date.now() < end; ++t) {
      await page.mouse.move(512 + 200 * Math.cos(t / 20), 520 + 120 * Math.sin(t / 20));
      await frames(page, 1);
    }
    await page.mouse.up();
    const result = await page.evaluate((from) => {
      const s = window.ikdemo.state();
      return window.ikdemo.frameTimes().slice(-(s.frames - from - 1));
    }, start);
    await page.close();
    return result;
  }
  async function floorRun() {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
    await page.goto(floorServer.url + 'floor.html', { waitUntil: 'load' });
    await waitFor(page, () => window.frameTimes.length >= 30, null, 30000, 'the floor page to settle');
    const from = await page.evaluate(() => window.frameTimes.length);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const result = await page.evaluate((n) => window.frameTimes.slice(n), from);
    await page.close();
    return result;
  }
  console.log('frame rate at 1024 x 768 (median of the frame times; fps = 1000 / median ms)');
  // What is dragged: every site at every query, in this order in each run, then the floor.
  const dragged = sites.flatMap((s) => queries.map((query) => ({ name: `${s.name}${query}`, server: s.server, query, times: [] })));
  const width = Math.max(17, ...dragged.map((d) => d.name.length + 11));
  console.log(`run  ${'page'.padEnd(width)} frames  median ms  median fps`);
  const floorTimes = [];
  for (let r = 1; r <= runs; ++r) {
    const order = [...dragged.map((d) => [`${d.name} (dragging)`, d]), ['floor', null]];
    for (const [name, d] of order) {
      const times = d ? await demoRun(d.server, d.query) : await floorRun();
      (d ? d.times : floorTimes).push(...times);
      const m = median(times);
      console.log(`${String(r).padEnd(4)} ${name.padEnd(width)} ${String(times.length).padStart(6)} ${m.toFixed(2).padStart(10)} ${(1000 / m).toFixed(1).padStart(11)}`);
    }
  }
  const floor = median(floorTimes);
  for (const d of dragged) {
    const demo = median(d.times);
    console.log(`all  ${d.name} ${(1000 / demo).toFixed(1)} fps, floor ${(1000 / floor).toFixed(1)} fps; ${d.name} frame / floor frame = ${(demo / floor).toFixed(2)}`);
  }
} finally {
  await browser.close();
  for (const s of sites) s.server.stop();
  floorServer.stop();
}
