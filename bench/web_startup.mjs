// The browser build's start-up and download, in Debian's headless Chromium (software WebGL):
//
//   NODE_PATH=~/.cache/quelt-web/node/node_modules node bench/web_startup.mjs [site folder] [runs]
//
// Each run is a new browser context with an empty cache and empty storage (a first visit), served
// locally as scripts/web --serve serves it. It times navigation start to the first frame of the
// start window (the page's performance clock), and to the end of main's downloads, and counts the
// bytes the page fetched. Prints each run, then the median, fastest and slowest.
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../web/serve.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = process.argv[2] || path.join(root, 'build/web/site');
const runs = Number(process.argv[3] || 5);
if (!existsSync(path.join(site, 'index.html'))) {
  console.error(`no web build at ${site}: run scripts/web first`);
  process.exit(2);
}
const { chromium } = createRequire(import.meta.url)('playwright-core');

const server = await serve(root, site);

const browser = await chromium.launch({
  executablePath: process.env.QUELT_CHROMIUM || '/usr/bin/chromium',
  args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
});
const results = [];
try {
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 2, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    const byFile = new Map();
    const urls = new Map();
    cdp.on('Network.responseReceived', e => urls.set(e.requestId, e.response.url));
    cdp.on('Network.loadingFinished', e => {
      const url = urls.get(e.requestId) || '?';
      byFile.set(url, (byFile.get(url) || 0) + e.encodedDataLength);
    });
    await page.goto(server.url);
    await page.waitForFunction(() => window.quelt && window.quelt.firstFrameAt, null, { timeout: 120000, polling: 100 });
    const firstFrame = await page.evaluate(() => window.quelt.firstFrameAt);
    const bytes = [...byFile.values()].reduce((a, b) => a + b, 0);
    const wasm = [...byFile.entries()].filter(([u]) => u.endsWith('.wasm')).reduce((a, [, b]) => a + b, 0);
    results.push({ firstFrame, bytes, wasm });
    console.log(`run ${i + 1}: first frame of the start window ${firstFrame.toFixed(0)} ms after navigation; ` +
                `${(bytes / 1048576).toFixed(2)} MiB fetched in ${byFile.size} files (quelt.wasm ${(wasm / 1048576).toFixed(2)} MiB)`);
    await context.close();
  }
} finally {
  await browser.close();
  server.proc.kill();
}
const sorted = results.map(r => r.firstFrame).sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
console.log(`start-up: median ${median.toFixed(0)} ms, fastest ${sorted[0].toFixed(0)} ms, slowest ` +
            `${sorted[sorted.length - 1].toFixed(0)} ms over ${runs} first visits; download ${(results[0].bytes / 1048576).toFixed(2)} MiB`);
