// The browser build played in Debian's headless Chromium, driven by Playwright (npm's
// playwright-core, launched on the system's chromium): the page is served as scripts/web --serve
// serves it, and every touch goes through the browser's own touch events into the game.
//
//   node tests/web/play_in_browser.mjs <site folder> [--shots <folder>]
//
// One phone-shaped page (540 x 960 CSS pixels at 2 device pixels each, so the game draws at
// 1080 x 1920 as the scenarios do). In order: the start window, its picture compared with the
// desktop's; the page turned landscape keeps the picture's shape, and a touch on the first door
// (through the letterboxed canvas) opens level 0; level 0 and level 1 solved by touches; a touch
// on level 2's fire kills and opens the failure window; after a reload the saved progress is read
// back from the browser's storage and the start window shows again; a hidden page pauses and
// mutes the game; from a save at level 49, its door reached by scrolling the list and the level
// solved with devicemotion shakes; from a save at level 6, that level solved with two fingers at
// once; from a save at level 4, the browser going offline opens the
// confirm window. Waits are on the game's events and game time, never the clock.
// Exits 0 when all held, 1 on a failure (saying which step and what the game reported), 77 when
// chromium or playwright-core is missing.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { serve } from '../../web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const args = process.argv.slice(2);
const site = args[0];
const shots = args.includes('--shots') ? args[args.indexOf('--shots') + 1] : null;
const chromiumPath = process.env.QUELT_CHROMIUM || '/usr/bin/chromium';
const scenarioRunner = process.env.QUELT_SCENARIO || path.join(root, 'build/release/tools/quelt_scenario');

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(77);
}
if (!site || !existsSync(path.join(site, 'index.html'))) skip(`no web build at ${site} (scripts/web builds it)`);
if (!existsSync(scenarioRunner)) skip(`no scenario runner at ${scenarioRunner} (it writes the prepared saves)`);
if (!existsSync(chromiumPath)) skip(`no chromium at ${chromiumPath} (apt-get install chromium)`);
let chromium;
try {
  chromium = createRequire(import.meta.url)('playwright-core').chromium;
} catch (e) {
  skip('playwright-core is not installed (scripts/web-test-setup, or npm install playwright-core with NODE_PATH set)');
}

const DPR = 2, CSS_W = 540, CSS_H = 960;
let step = 'starting', stepStart = Date.now();
const timings = [];
const pageErrors = [];

// Names the step now running; the wall time of each goes to the summary (the machine's speed, not
// an assertion).
function lap(name) {
  timings.push([step, Date.now() - stepStart]);
  step = name;
  stepStart = Date.now();
}

function fail(why, extra) {
  console.error(`FAILED at "${step}": ${why}`);
  if (extra !== undefined) console.error(JSON.stringify(extra, null, 1).slice(0, 4000));
  throw new Error('failed');
}

// --- the page -----------------------------------------------------------------------------------
let context, page, cdp;

const events = () => page.evaluate(() => window.quelt ? window.quelt.events.map(e => ({ ...e })) : []);
const eventCount = async () => page.evaluate(() => window.quelt ? window.quelt.events.length : 0);

// The first event from index `from` on whose fields all match `want`.
async function waitEvent(want, from = 0, timeout = 30000) {
  try {
    const handle = await page.waitForFunction(([want, from]) => {
      const list = window.quelt ? window.quelt.events : [];
      for (let i = from; i < list.length; ++i) {
        const e = list[i];
        if (Object.keys(want).every(k => String(e[k]) === String(want[k]))) return { ...e, index: i };
      }
      return null;
    }, [want, from], { timeout, polling: 'raf' });
    return handle.jsonValue();
  } catch (e) {
    fail(`no event ${JSON.stringify(want)} within ${timeout / 1000} s`, (await events()).slice(from));
  }
}

async function expectNoEvent(want, from) {
  const found = (await events()).slice(from).find(e => Object.keys(want).every(k => String(e[k]) === String(want[k])));
  if (found) fail(`unexpected event ${JSON.stringify(want)}`, found);
}

const gameTime = () => page.evaluate(() => Module._quelt_web_time());

// Until `seconds` of game time have passed since `since` (a game time).
async function waitGame(seconds, since) {
  const start = since ?? await gameTime();
  await page.waitForFunction(t => Module._quelt_web_time() >= t, start + seconds, { timeout: 60000, polling: 'raf' });
}

// The next `n` frames of the page (the game steps once in each).
const frames = n => page.evaluate(n => new Promise(done => {
  let k = 0;
  const tick = () => (++k >= n ? done() : requestAnimationFrame(tick));
  requestAnimationFrame(tick);
}), n);

async function locate(objectPath) {
  const r = await page.evaluate(p => JSON.parse(Module.ccall('quelt_web_locate', 'string', ['string'], [p])), objectPath);
  if (!r.found) fail(`no object at "${objectPath}"`);
  if (!r.active) fail(`"${objectPath}" is not active`);
  return r;
}

const savedValue = key => page.evaluate(k => Module.ccall('quelt_web_saved_value', 'string', ['string'], [k]), key);

// Touches in the game's drawing pixels (top-left origin), sent as the browser's touch events at
// the point of the page where the canvas shows that pixel.
let canvasBox = null;
const measureCanvas = async () => {
  canvasBox = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, pixelsW: Module.canvas.width, pixelsH: Module.canvas.height };
  });
  return canvasBox;
};
const css = (x, y) => ({ x: canvasBox.left + x * canvasBox.width / canvasBox.pixelsW,
                         y: canvasBox.top + y * canvasBox.height / canvasBox.pixelsH });
const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
async function press(x, y, id = 0) { await measureCanvas(); await touch('touchStart', [{ ...css(x, y), id }]); await frames(1); }
async function release() { await touch('touchEnd', []); await frames(1); }
async function moveTo(fromX, fromY, toX, toY, nFrames, id = 0) {
  for (let i = 1; i <= nFrames; ++i) {
    const u = i / nFrames;
    await touch('touchMove', [{ ...css(fromX + (toX - fromX) * u, fromY + (toY - fromY) * u), id }]);
    await frames(1);
  }
}
async function tap(objectPath) {
  const at = await locate(objectPath);
  await press(at.x, at.y);
  await release();
}
async function drag(objectPath, dx, dy, nFrames) {
  const at = await locate(objectPath);
  await press(at.x, at.y);
  await moveTo(at.x, at.y, at.x + dx, at.y + dy, nFrames);
  await release();
}

if (shots) mkdirSync(shots, { recursive: true });
async function shot(name) {
  if (!shots) return;
  await page.screenshot({ path: path.join(shots, name) });
}

async function waitSynced(afterIndex) {
  // The save is written on its own thread, which then asks the page to copy it to IndexedDB: after
  // the save_written event and two frames (the page has taken every request by then), wait until a
  // finished copy took in every request made so far.
  await waitEvent({ event: 'save_written', file: 'GameGlobal' }, afterIndex);
  await frames(2);
  await page.waitForFunction(() => window.quelt.syncedUpTo >= window.quelt.syncRequests, null, { timeout: 20000 });
}

// --- the play -----------------------------------------------------------------------------------
async function play(baseUrl) {
  lap('start window');
  await page.goto(baseUrl);
  await waitEvent({ event: 'window_opened', name: 'Window_Start' }, 0, 60000);
  const first = await waitEvent({ event: 'first_frame' }, 0, 60000);
  console.log(`start window: first frame ${Math.round(first.ms)} ms after navigation`);
  await shot('start.png');

  lap('the start window looks as it does on the desktop');
  await waitGame(1.5, first.gameTime);
  await compareWithDesktop('start', 'size 1080 1920\nlanguage English\nwait 1.5\n');

  lap('the page turned landscape keeps the picture\'s shape, and a touch on the first door opens level 0');
  await page.setViewportSize({ width: CSS_H, height: CSS_W });
  await page.waitForFunction(() => window.innerWidth > window.innerHeight);
  await frames(2);
  const box = await measureCanvas();
  if (box.pixelsW !== CSS_W * DPR || box.pixelsH !== CSS_H * DPR)
    fail(`the canvas went from ${CSS_W * DPR} x ${CSS_H * DPR} to ${box.pixelsW} x ${box.pixelsH} pixels`);
  if (Math.abs(box.width / box.height - CSS_W / CSS_H) > 0.01 || Math.abs(box.height - CSS_W) > 1)
    fail('the canvas does not fit the page keeping its shape', box);
  let mark = await eventCount();
  await tap('Window_Start/Root/GateLeft/LevelList/Content/LevelButton1');
  const opened0 = await waitEvent({ event: 'level_opened', level: 0 }, mark);
  await page.setViewportSize({ width: CSS_W, height: CSS_H });
  await page.waitForFunction(() => window.innerWidth < window.innerHeight);

  lap('level 0 solved: the handle dragged down while the lightning rests');
  // The flash burns for the first 3 s of the level, then rests for 2 s.
  await waitGame(3.3, opened0.gameTime);
  mark = await eventCount();
  await drag('Level0/Door/DoorClose/Handle', 0, 150, 18);
  await waitEvent({ event: 'success', level: 0 }, mark);
  await waitEvent({ event: 'door_opened', level: 0 }, mark);
  await expectNoEvent({ event: 'failure' }, mark);
  await waitSynced(mark);
  if (await savedValue('LevelMax') !== '1') fail(`LevelMax is "${await savedValue('LevelMax')}" after level 0`);
  await shot('level0_won.png');

  lap('level 1 from the next-level trigger, solved by one winding drag of the crank');
  mark = await eventCount();
  await tap('Window_Game/NextTrigger');
  const opened1 = await waitEvent({ event: 'level_opened', level: 1 }, mark);
  await waitGame(2.3, opened1.gameTime);
  mark = await eventCount();
  const crank = await locate('Level1/Crank');
  await press(crank.x + 60, crank.y + 80);
  await moveTo(crank.x + 60, crank.y + 80, crank.x + 60, crank.y - 300, 36);
  await release();
  await waitEvent({ event: 'success', level: 1 }, mark);
  await expectNoEvent({ event: 'failure' }, mark);
  await waitSynced(mark);
  if (await savedValue('LevelMax') !== '2') fail(`LevelMax is "${await savedValue('LevelMax')}" after level 1`);

  lap('level 2: a touch on the fire kills and opens the failure window');
  await waitEvent({ event: 'door_opened', level: 1 }, mark);
  mark = await eventCount();
  await tap('Window_Game/NextTrigger');
  const opened2 = await waitEvent({ event: 'level_opened', level: 2 }, mark);
  await waitGame(2.3, opened2.gameTime);
  mark = await eventCount();
  await tap('Level2/FireTrigger');
  await waitEvent({ event: 'failure', level: 2, deaths: 1 }, mark);
  await waitEvent({ event: 'window_opened', name: 'Window_Result' }, mark);
  await expectNoEvent({ event: 'success' }, mark);
  await waitSynced(mark);
  await shot('level2_failed.png');

  lap('a reload keeps the progress');
  await page.reload();
  await waitEvent({ event: 'window_opened', name: 'Window_Start' }, 0, 60000);
  const levelMax = await savedValue('LevelMax'), deaths = await savedValue('Level2Death');
  if (levelMax !== '2' || deaths !== '1') fail(`after the reload LevelMax is "${levelMax}" and Level2Death "${deaths}"`);
  // The third door is open to touch again: the game read the same save.
  await locate('Window_Start/Root/GateLeft/LevelList/Content/LevelButton3');
  await shot('start_after_reload.png');

  lap('a hidden page pauses the game, muted, and a shown one resumes it');
  mark = await eventCount();
  await setHidden(true);
  await waitEvent({ event: 'ad_pause_game', mute: true }, mark);
  await setHidden(false);
  await waitEvent({ event: 'ad_pause_game', mute: false }, mark);

  lap('level 49 solved by device motion: the chain pulled, the ball hung, four shakes');
  await loadSave({ LevelMax: 49 });
  const door50 = 'Window_Start/Root/GateLeft/LevelList/Content/LevelButton50';
  await scrollToDoor(door50);
  mark = await eventCount();
  await tap(door50);
  const opened49 = await waitEvent({ event: 'level_opened', level: 49 }, mark);
  await waitGame(2.3, opened49.gameTime);  // touches wait for the start window's door to open
  mark = await eventCount();
  const hook = await locate('Level49/ChainAnchor/IronChain/Hook');
  await press(hook.x, hook.y - 150);
  await moveTo(hook.x, hook.y - 150, hook.x, hook.y + 450, 24);
  await release();
  const ball = await locate('Level49/ChainAnchor/IronBall'), hung = await locate('Level49/ChainAnchor/IronChain/Hook');
  await press(ball.x, ball.y);
  await moveTo(ball.x, ball.y, hung.x, hung.y, 18);
  await release();
  await waitGame(1);
  for (let i = 0; i < 4; ++i) {
    await shake();
    await waitGame(0.9);
  }
  await waitEvent({ event: 'success', level: 49 }, mark);
  await expectNoEvent({ event: 'failure' }, mark);
  await shot('level49_won.png');

  lap('level 6 solved with two fingers at once: both shutters held shut, then one let go');
  await loadSave({ LevelMax: 6 });
  const door7 = 'Window_Start/Root/GateLeft/LevelList/Content/LevelButton7';
  await scrollToDoor(door7);
  mark = await eventCount();
  await tap(door7);
  const opened6 = await waitEvent({ event: 'level_opened', level: 6 }, mark);
  await waitGame(2.3, opened6.gameTime);
  mark = await eventCount();
  // 153 pixels each: the gap between the shutters' striped edges at rest, halved.
  const top = await locate('Level6/Bomb/TopSheet/Grip'), bottom = await locate('Level6/Bomb/ButtomSheet/Grip');
  // The browser's touch events as a two-finger touch screen sends them, each naming the finger that
  // changed and every finger still down (the DevTools protocol's touches cannot lift one finger).
  await measureCanvas();
  const fingers = new Map();
  const send = async (type, id, x, y) => {
    if (type === 'touchend') fingers.delete(id); else fingers.set(id, css(x, y));
    const changed = type === 'touchend' ? [{ id, ...css(x, y) }] : [{ id, ...fingers.get(id) }];
    await page.evaluate(([type, changed, down]) => {
      const c = Module.canvas;
      const t = p => new Touch({ identifier: p.id, target: c, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y });
      c.dispatchEvent(new TouchEvent(type, { bubbles: true, cancelable: true, changedTouches: changed.map(t),
                                             touches: down.map(t), targetTouches: down.map(t) }));
    }, [type, changed, [...fingers.entries()].map(([id, p]) => ({ id, ...p }))]);
    await frames(1);
  };
  await send('touchstart', 0, top.x, top.y);
  for (let i = 1; i <= 18; ++i) await send('touchmove', 0, top.x, top.y + 153 * i / 18);
  await send('touchstart', 1, bottom.x, bottom.y);
  for (let i = 1; i <= 18; ++i) await send('touchmove', 1, bottom.x, bottom.y - 153 * i / 18);
  await frames(2);
  await expectNoEvent({ event: 'success' }, mark);  // held shut, nothing let go yet
  await send('touchend', 0, top.x, top.y + 153);     // one finger lifts, the other stays
  await waitEvent({ event: 'success', level: 6 }, mark);
  await send('touchend', 1, bottom.x, bottom.y - 153);
  await expectNoEvent({ event: 'failure' }, mark);

  lap('going offline from level 4 on opens the confirm window');
  await loadSave({ LevelMax: 4 });
  mark = await eventCount();
  await frames(10);
  await expectNoEvent({ event: 'window_opened', name: 'Window_CW' }, mark);  // online: no notice
  await context.setOffline(true);  // navigator.onLine false, and the offline event
  await waitEvent({ event: 'window_opened', name: 'Window_CW' }, mark);
  await waitEvent({ event: 'ad_notice', text: 201 }, mark);
  await shot('confirm_offline.png');
  await context.setOffline(false);

  const errors = (await events()).filter(e => e.event === 'error');
  if (errors.length) fail('the game logged errors', errors);
}

// The page's picture against the desktop's (the scenario runner's software renderer) of the same
// scene: WebGL filters edges differently, so pixels may differ a little, but few may differ much. A
// missing text, a wrong font size or a shifted layout moves thousands of pixels by far more.
const kFarApart = '20%', kMostFarApart = 0.02;
async function compareWithDesktop(name, script) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quelt-web-shot-'));
  try {
    const browserShot = path.join(dir, `${name}_browser.png`), desktopShot = path.join(dir, `${name}_desktop.png`);
    await page.screenshot({ path: browserShot });
    writeFileSync(path.join(dir, 'shot.scn'), script + `screenshot ${desktopShot}\n`);
    const r = spawnSync(scenarioRunner, [path.join(dir, 'shot.scn')], { encoding: 'utf8' });
    if (r.status !== 0) fail('the desktop screenshot failed', r.stdout + r.stderr);
    const c = spawnSync('compare', ['-metric', 'AE', '-fuzz', kFarApart, browserShot, desktopShot,
                                    path.join(dir, `${name}_diff.png`)], { encoding: 'utf8' });
    const differing = Number.parseFloat(c.stderr);
    if (c.error || Number.isNaN(differing)) fail('ImageMagick compare did not run', String(c.error || c.stderr));
    const fraction = differing / (CSS_W * DPR * CSS_H * DPR);
    console.log(`${name}: ${(fraction * 100).toFixed(2)}% of pixels differ from the desktop's by more than ${kFarApart}`);
    if (shots) for (const f of [browserShot, desktopShot, path.join(dir, `${name}_diff.png`)])
      writeFileSync(path.join(shots, path.basename(f)), readFileSync(f));
    if (fraction > kMostFarApart) fail(`${(fraction * 100).toFixed(2)}% of the ${name} picture differs from the desktop's`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// Scrolls the start window's level list, as a finger does, until the door is well inside the
// list's window (or the list can go no further) and the list has come to rest: a touch then is a
// tap, not a catch of the moving list. Drawing pixels on 1080 x 1920, where the list shows from
// about y 590 to 1590.
async function scrollToDoor(door) {
  let lastY = NaN;
  for (let i = 0; i < 40; ++i) {
    const at = await locate(door);
    const still = Math.abs(at.y - lastY) < 0.5;
    lastY = at.y;
    if (at.y > 650 && at.y < 1450) {
      if (still) return;
      await frames(10);
      continue;
    }
    const up = at.y >= 1450;
    await press(at.x, up ? 1400 : 700);
    await moveTo(at.x, up ? 1400 : 700, at.x, up ? 700 : 1400, 8);
    await release();
    await frames(20);  // the list coasts to rest
    const after = await locate(door);
    if (Math.abs(after.y - at.y) < 30 && after.y > 600 && after.y < 1580) return;  // the list's end
  }
  fail(`${door} could not be scrolled into the list's window`);
}

// devicemotion as a phone reports a shake: m/s^2 with gravity, jerked up and down along the long
// axis (2.5 g, a sign every 0.15 s of game time for 0.3 s, as the desktop's shake key), then at rest.
async function shake() {
  const start = await gameTime();
  for (;;) {
    const t = await gameTime() - start;
    if (t >= 0.3) break;
    const sign = Math.floor(t / 0.15) % 2 === 0 ? 1 : -1;
    await motion(0, -2.5 * sign * 9.80665, 9.80665);
    await frames(1);
  }
  await motion(0, 0, 9.80665);
  await frames(1);
}
const motion = (x, y, z) => page.evaluate(([x, y, z]) => window.dispatchEvent(
  new DeviceMotionEvent('devicemotion', { accelerationIncludingGravity: { x, y, z }, interval: 16 })), [x, y, z]);

// The page's visibility as the browser reports it when the tab goes to the background and back.
async function setHidden(hidden) {
  await page.evaluate(h => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await frames(2);
}

// A save file as an earlier run left it, put into the browser's storage, then the page reloaded on
// it. The file is written by the desktop scenario runner's prepare-save, so its format has one home.
async function loadSave(values) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'quelt-web-save-'));
  try {
    const script = Object.entries(values).map(([k, v]) => `prepare-save ${k} ${v}`).join('\n') + '\n';
    writeFileSync(path.join(dir, 'prepare.scn'), script);
    const r = spawnSync(scenarioRunner, [path.join(dir, 'prepare.scn'), '--data-dir', path.join(dir, 'data')], { encoding: 'utf8' });
    if (r.status !== 0) fail(`${scenarioRunner} could not prepare the save`, r.stdout + r.stderr);
    const bytes = readFileSync(path.join(dir, 'data', 'GameGlobal')).toString('base64');
    await page.evaluate(b64 => new Promise((done, failed) => {
      const bin = atob(b64), bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; ++i) bytes[i] = bin.charCodeAt(i);
      FS.writeFile('/persistent/Tervolin/Quelt/GameGlobal', bytes);
      FS.syncfs(false, err => (err ? failed(String(err)) : done()));
    }), bytes);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  await page.reload();
  await waitEvent({ event: 'window_opened', name: 'Window_Start' }, 0, 60000);
  for (const [k, v] of Object.entries(values))
    if (await savedValue(k) !== String(v)) fail(`the prepared save reads ${k} "${await savedValue(k)}"`);
}

let server, browser, code = 0;
try {
  server = await serve(root, site);
  browser = await chromium.launch({
    executablePath: chromiumPath,
    // WebGL on the CPU: headless machines have no GPU.
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required'],
  });
  context = await browser.newContext({ viewport: { width: CSS_W, height: CSS_H }, deviceScaleFactor: DPR, hasTouch: true });
  page = await context.newPage();
  page.on('pageerror', e => pageErrors.push(e.message));
  page.on('console', m => { if (m.type() === 'error') pageErrors.push(m.text()); });
  cdp = await context.newCDPSession(page);
  await play(server.url);
  lap('done');
  console.log(timings.slice(1).map(([s, ms]) => `  ${(ms / 1000).toFixed(1)} s  ${s}`).join('\n'));
  const real = pageErrors.filter(t => !/favicon/.test(t) && !/Failed to load resource.*404/.test(t));
  if (real.length) { step = 'page errors'; fail('the page reported errors', real); }
  console.log('passed: start window, level 0 and level 1 won, level 2 lost, progress kept across a reload, ' +
              'paused while hidden, level 49 won by device motion, level 6 won with two fingers, ' +
              'the confirm window offline');
} catch (e) {
  if (e.message !== 'failed') console.error(`FAILED at "${step}": ${e.stack || e}`);
  if (pageErrors.length) console.error('page errors:\n' + pageErrors.join('\n'));
  code = 1;
} finally {
  if (browser) await browser.close();
  if (server) server.proc.kill();
}
process.exit(code);
