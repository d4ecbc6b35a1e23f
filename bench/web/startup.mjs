// Where the time before the page's first frame goes, by the page's own clock (performance.now()
// from navigation start), each load in a fresh browser context (empty cache):
//   html, page.js, ikdemo.js, ikdemo.wasm   when each file's request was sent and when its
//                                           response ended (resource timing)
//   wasm compiled                           when WebAssembly's compile or instantiate resolved
//   context                                 when the WebGL 2 context was created
//   main                                    when the program's main() started
//   first frame                             when the first frame's script ended (the page's
//                                           own figure, as page_bench.mjs reports it)
//   first picture done                      when the renderer had finished the first picture
//                                           copied into the canvas: a finish() right after
//                                           that copy (the frame's last call) returned
// and the milliseconds spent inside WebGL calls before the first frame, by method, which
// shows the calls that wait for the GPU process (status queries, finish).
// Usage: node bench/web/startup.mjs [--loads N] [SITE_FOLDER...]   (default: the built site)
import { launch, serve, site, waitFor } from '../../tests/web/browser.js';

const args = process.argv.slice(2);
let loads = 5;
const folders = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--loads') loads = Number(args[++i]);
  else folders.push(args[i]);
}
if (!folders.length) folders.push(site);

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Runs in the page before its scripts: stamps the compile, the context and main, and times
// every WebGL call until the first frame is done.
function instrument() {
  const marks = window.startupMarks = {};
  const glTime = window.startupGlTime = {};
  for (const name of ['compile', 'instantiate', 'instantiateStreaming', 'compileStreaming']) {
    const original = WebAssembly[name];
    if (!original) continue;
    WebAssembly[name] = function (...callArgs) {
      return original.apply(this, callArgs).then((result) => {
        if (!marks.wasm) marks.wasm = performance.now();
        return result;
      });
    };
  }
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...callArgs) {
    const context = getContext.apply(this, callArgs);
    if (callArgs[0] === 'webgl2' && !marks.context) marks.context = performance.now();
    return context;
  };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (name === 'constructor' || typeof descriptor.value !== 'function') continue;
    const method = descriptor.value;
    proto[name] = function (...callArgs) {
      if (name === 'blitFramebuffer' && !marks.pictureDone) {
        const result = method.apply(this, callArgs);
        if (this.getParameter(this.DRAW_FRAMEBUFFER_BINDING) === null) {
          this.finish();
          marks.pictureDone = performance.now();
        }
        return result;
      }
      if (marks.firstFrame) return method.apply(this, callArgs);
      const start = performance.now();
      try {
        return method.apply(this, callArgs);
      } finally {
        const entry = glTime[name] || (glTime[name] = { ms: 0, calls: 0 });
        entry.ms += performance.now() - start;
        entry.calls += 1;
      }
    };
  }
  // main() runs from the runtime's start; Module is the page's (page.js makes it first).
  const poll = () => {
    if (window.Module && !window.Module.__startupWrapped) {
      window.Module.__startupWrapped = true;
      const preRun = window.Module.preRun || [];
      window.Module.preRun = [].concat(preRun, () => { marks.main = performance.now(); });
    }
    if (window.ikdemo && window.ikdemo.state) {
      try {
        const s = window.ikdemo.state();
        if (s.first_frame_ms > 0) { marks.firstFrame = s.first_frame_ms; return; }
      } catch (e) { /* not started */ }
    }
    requestAnimationFrame(poll);
  };
  document.addEventListener('DOMContentLoaded', poll);
}

const browser = await launch();
const sites = [];
try {
  for (const folder of folders) sites.push({ folder, server: await serve(folder), rows: [], glTotals: {} });
  // Load for load, the sites take turns, so a change in the machine's load reaches them alike.
  for (let i = 0; i < loads; ++i) {
    for (const s of sites) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport({ width: 1024, height: 768, deviceScaleFactor: 1 });
      await page.evaluateOnNewDocument(instrument);
      await page.goto(s.server.url, { waitUntil: 'load' });
      await waitFor(page, () => window.ikdemo && (() => {
        try { return window.ikdemo.state().first_frame_ms > 0; } catch (e) { return false; }
      })(), null, 30000, 'the first frame');
      const row = await page.evaluate(() => {
        const ends = {};
        const navigation = performance.getEntriesByType('navigation')[0];
        ends['html sent'] = navigation.requestStart;
        ends.html = navigation.responseEnd;
        for (const entry of performance.getEntriesByType('resource')) {
          const file = entry.name.split('/').pop();
          if (!['page.css', 'page.js', 'ikdemo.js', 'ikdemo.wasm'].includes(file)) continue;
          ends[`${file} sent`] = entry.requestStart;
          ends[file] = entry.responseEnd;
        }
        const m = window.startupMarks;
        return { ...ends, 'wasm compiled': m.wasm, context: m.context, main: m.main,
          'first frame': window.ikdemo.state().first_frame_ms, 'first picture done': m.pictureDone,
          gl: window.startupGlTime };
      });
      for (const [name, entry] of Object.entries(row.gl)) {
        const total = s.glTotals[name] || (s.glTotals[name] = { ms: 0, calls: 0 });
        total.ms += entry.ms;
        total.calls += entry.calls;
      }
      delete row.gl;
      s.rows.push(row);
      await context.close();
    }
  }
  for (const { folder, rows, glTotals } of sites) {
    console.log(`${folder}: ${loads} loads, ms from navigation start (median, then each load)`);
    for (const key of Object.keys(rows[0])) {
      const values = rows.map((r) => r[key]).filter((v) => typeof v === 'number');
      if (!values.length) continue;
      console.log(`  ${key.padEnd(18)} ${median(values).toFixed(0).padStart(6)}   (${values.map((v) => v.toFixed(0)).join(', ')})`);
    }
    const slowest = Object.entries(glTotals).sort((a, b) => b[1].ms - a[1].ms).slice(0, 12);
    console.log('  inside WebGL calls before the first frame, per load: method, calls, ms');
    for (const [name, t] of slowest)
      console.log(`    ${name.padEnd(28)} ${(t.calls / loads).toFixed(0).padStart(6)} ${(t.ms / loads).toFixed(1).padStart(8)}`);
  }
} finally {
  for (const s of sites) s.server.stop();
  await browser.close();
}
