// What every browser test needs: the site served on 127.0.0.1, Debian's Chromium started
// headless with WebGL 2 on SwiftShader, and a page opened on the demo with its console
// watched. Every wait polls a condition with a bounded timeout.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
export const site = process.env.IKDEMO_WEB_SITE || path.join(root, 'build-web', 'site');
const chromium = process.env.IKDEMO_CHROMIUM || '/usr/bin/chromium';

// Serves `folder` (the site) on a free port; resolves to { url, stop }.
export function serve(folder = site) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts', 'lib', 'serve_site.py'), folder, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    let text = '';
    const timer = setTimeout(() => { server.kill(); reject(new Error('the site server did not start')); }, 10000);
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const line = text.match(/^(http:\S+)\n/m);
      if (line) {
        clearTimeout(timer);
        resolve({ url: line[1], stop: () => server.kill() });
      }
    });
    server.on('exit', (code) => reject(new Error(`the site server ended (${code})`)));
  });
}

export async function launch() {
  return puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
      '--disable-gpu-sandbox', '--no-first-run', '--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
    defaultViewport: { width: 1024, height: 768, deviceScaleFactor: 1 },
  });
}

// Polls `predicate` (run in the page with `arg`) until it is true; fails after `ms`.
export async function waitFor(page, predicate, arg, ms = 10000, what = 'condition') {
  try {
    await page.waitForFunction(predicate, { timeout: ms, polling: 50 }, arg);
  } catch (error) {
    throw new Error(`timed out after ${ms} ms waiting for ${what}`);
  }
}

// Opens the demo at `query` (e.g. '?scene=arm') and waits for its first frames; `errors`
// collects the console's errors and the page's uncaught exceptions.
export async function open(browser, url, query = '', viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url + query, { waitUntil: 'load', timeout: 20000 });
  await waitFor(page, () => window.ikdemo && window.ikdemo.state && (() => {
    try { return window.ikdemo.state().frames >= 3; } catch (e) { return false; }
  })(), null, 20000, 'the first frames');
  return { page, errors };
}

// For a test file: serves the site and starts the browser before its tests and stops both
// after them. Returns open's equal on that site and browser: (query, viewport) => page.
export function servedPages() {
  let server, browser;
  before(async () => {
    server = await serve();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    server?.stop();
  });
  return (query = '', viewport = null) => open(browser, server.url, query, viewport);
}

export const state = (page) => page.evaluate(() => window.ikdemo.state());

// Waits until `frames` more frames have been drawn.
export async function frames(page, count) {
  const start = (await state(page)).frames;
  await waitFor(page, (n) => window.ikdemo.state().frames >= n, start + count, 10000, `${count} frames`);
}

// Drops a file with `text` onto the page, as a person dragging it from their files would.
export async function dropFile(page, name, text) {
  await page.evaluate((fileName, content) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([content], fileName, { type: 'application/octet-stream' }));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, text);
}
