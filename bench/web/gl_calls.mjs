// WebGL calls per frame while the goal is dragged: every method of the page's WebGL 2 context
// is wrapped with a counter before the page's own script runs. Each call is a command for
// Chromium's GPU process, so this counts what a frame asks of the renderer. The counters slow
// the page, so this is a run of its own, never a timed one.
// --query Q opens the page at that URL query (e.g. '?scene=panda&compare=1').
// Usage: node bench/web/gl_calls.mjs [--frames N] [--query Q] [SITE_FOLDER...]   (default: the built site)
import { frames, launch, serve, site, waitFor } from '../../tests/web/browser.js';

const args = process.argv.slice(2);
let count = 120, query = '';
const folders = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--frames') count = Number(args[++i]);
  else if (args[i] === '--query') query = args[++i];
  else folders.push(args[i]);
}
if (!folders.length) folders.push(site);

// Runs in the page before its scripts: counts calls by method name.
function wrapContext() {
  const proto = WebGL2RenderingContext.prototype;
  window.glCalls = {};
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (name === 'constructor' || typeof descriptor.value !== 'function') continue;
    const method = descriptor.value;
    proto[name] = function (...callArgs) {
      window.glCalls[name] = (window.glCalls[name] || 0) + 1;
      return method.apply(this, callArgs);
    };
  }
}

const browser = await launch();
try {
  for (const folder of folders) {
    const server = await serve(folder);
    try {
      const page = await browser.newPage();
      await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
      await page.evaluateOnNewDocument(wrapContext);
      await page.goto(server.url + query, { waitUntil: 'load' });
      await waitFor(page, () => window.ikdemo && (() => {
        try { return window.ikdemo.state().frames >= 10; } catch (e) { return false; }
      })(), null, 30000, 'the demo to settle');
      await page.mouse.move(700, 500);
      await page.mouse.down();
      await frames(page, 2);
      const before = await page.evaluate(() => ({ calls: { ...window.glCalls }, frames: window.ikdemo.state().frames }));
      for (let t = 0; t < count; ++t) {
        await page.mouse.move(512 + 200 * Math.cos(t / 20), 520 + 120 * Math.sin(t / 20));
        await frames(page, 1);
      }
      const after = await page.evaluate(() => ({ calls: { ...window.glCalls }, frames: window.ikdemo.state().frames }));
      await page.mouse.up();
      await page.close();
      const drawn = after.frames - before.frames;
      const perFrame = Object.entries(after.calls)
        .map(([name, n]) => [name, (n - (before.calls[name] || 0)) / drawn])
        .filter(([, n]) => n > 0)
        .sort((a, b) => b[1] - a[1]);
      const total = perFrame.reduce((sum, [, n]) => sum + n, 0);
      console.log(`${folder}${query}: ${total.toFixed(1)} WebGL calls per dragging frame over ${drawn} frames`);
      for (const [name, n] of perFrame) console.log(`  ${name.padEnd(28)} ${n.toFixed(1).padStart(8)}`);
    } finally {
      server.stop();
    }
  }
} finally {
  await browser.close();
}
