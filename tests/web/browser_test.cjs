// BURNWATCH on its web page in a real browser: Debian's chromium, headless,
// driven through playwright-core (installed by `npm ci` from this folder's
// package-lock.json; it never downloads a browser of its own). The page is
// served from the built site by a small server of ours on 127.0.0.1.
//
// Usage: node browser_test.cjs SITE_DIR NPM_DIR
// Exit 0: passed; 1: failed; 77: skipped, chromium cannot start here.
//
// Every check waits for what it looks for (polling, with a generous
// timeout), never for a fixed time. Pixels are read from the page's canvas
// at the centre of a surface pixel, inside areas of one colour, so that the
// smooth fit of the picture does not blur them.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const os = require('os');

const [SITE, NPM_DIR] = process.argv.slice(2);
const TIMEOUT = Number(process.env.WEB_TEST_TIMEOUT_MS || 90000);
const MAP_BYTES = 37120;

// EGA colours as the page shows them.
const BLACK = 0x000000, BLUE = 0x0000aa, GREEN = 0x00aa00, CYAN = 0x00aaaa, BROWN = 0xaa5500;
const DARKGRAY = 0x555555, LIGHTGREEN = 0x55ff55, LIGHTRED = 0xff5555, LIGHTMAGENTA = 0xff55ff;
const YELLOW = 0xffff55, RED = 0xaa0000;

const STARTED = Date.now();
function log(text) { process.stderr.write(`web: ${((Date.now() - STARTED) / 1000).toFixed(1)} s: ${text}\n`); }
let currentPage = null;
function fail(text) {
  log('FAIL: ' + text);
  const shot = process.env.WEB_TEST_SHOT;
  if (shot && currentPage) currentPage.screenshot({ path: shot }).finally(() => process.exit(1));
  else process.exit(1);
}
function skip(text) { log('SKIPPED: ' + text); process.exit(77); }

if (!SITE || !fs.existsSync(path.join(SITE, 'index.html'))) fail(`no built page in '${SITE}' (make web builds it)`);
let chromium;
try {
  ({ chromium } = require(path.resolve(NPM_DIR || '', 'node_modules', 'playwright-core')));
} catch (e) {
  fail(`playwright-core is not installed in '${NPM_DIR}' (make web-test runs npm ci): ${e.message}`);
}
const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((p) => fs.existsSync(p));
if (!CHROMIUM) skip('chromium is not installed (make web-test installs it)');

// The built site on a free port; without the map when asked.
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
// withoutMap: 'missing' answers fmap.dat with 404, 'page' with the page
// itself, as hosts that send a page for every missing file do.
// withoutWasm: burnwatch.wasm answered with 404. headers: sent with every
// answer.
function serve(root, { withoutMap = '', withoutWasm = false, headers = {} } = {}) {
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name === '/' || (withoutMap === 'page' && name === '/fmap.dat')) name = '/index.html';
    const file = path.resolve(base, '.' + name);
    const hidden = (withoutMap === 'missing' && path.basename(file) === 'fmap.dat') ||
                   (withoutWasm && path.basename(file) === 'burnwatch.wasm');
    if (!file.startsWith(base + path.sep) || hidden) {
      res.writeHead(404);
      res.end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream', ...headers });
      res.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, server }));
  });
}

// WEB_TEST_SCREENS=DIR keeps a screenshot of the page at each stage, to look at.
async function keep(page, name) {
  const dir = process.env.WEB_TEST_SCREENS;
  if (dir) await page.screenshot({ path: path.join(dir, name + '.png') });
}

// Where the 640 x 350 picture stands on the canvas: the largest centred 4:3
// rectangle. Runs in the page.
function pictureOn(canvas) {
  const W = canvas.width, H = canvas.height;
  let w, h;
  if (W * 3 > H * 4) { h = H; w = Math.floor((H * 4) / 3); } else { w = W; h = Math.floor((W * 3) / 4); }
  return { x: Math.floor((W - w) / 2), y: Math.floor((H - h) / 2), w, h };
}

// Colours at surface pixels, as 0xRRGGBB.
async function pixels(page, points) {
  return page.evaluate(([points, pictureSrc]) => {
    const pictureOn = eval('(' + pictureSrc + ')');
    const c = document.getElementById('canvas');
    const r = pictureOn(c);
    const ctx = c.getContext('2d');
    return points.map(([sx, sy]) => {
      const d = ctx.getImageData(Math.floor(r.x + ((sx + 0.5) * r.w) / 640),
                                 Math.floor(r.y + ((sy + 0.5) * r.h) / 350), 1, 1).data;
      return (d[0] << 16) | (d[1] << 8) | d[2];
    });
  }, [points, pictureOn.toString()]);
}

function near(a, b, tolerance = 40) {
  for (const shift of [16, 8, 0]) if (Math.abs(((a >> shift) & 255) - ((b >> shift) & 255)) > tolerance) return false;
  return true;
}
const hex = (c) => c.toString(16).padStart(6, '0');

// Waits until every [x, y, colour] shows; the last reading goes into the failure.
async function waitPixels(page, what, expected, timeout = TIMEOUT) {
  const end = Date.now() + timeout;
  let seen = [];
  for (;;) {
    seen = await pixels(page, expected.map(([x, y]) => [x, y]));
    if (expected.every(([, , colour], i) => near(seen[i], colour))) break;
    if (Date.now() > end) {
      const detail = expected.map(([x, y, c], i) => `(${x},${y}) ${hex(seen[i])} want ${hex(c)}`).join('; ');
      fail(`${what}: ${detail}`);
      return new Promise(() => {});  // stands until the failure has ended the run
    }
    await page.waitForTimeout(100);
  }
  log(what);
}

async function waitFor(page, what, fn, arg) {
  try {
    await page.waitForFunction(fn, arg, { timeout: TIMEOUT, polling: 100 });
  } catch (e) {
    const state = await page.evaluate(() => JSON.stringify({
      stats: window.Module && Module.bwStats ? Module.bwStats() : null,
      notice: document.getElementById('notice').textContent,
      message: document.getElementById('message').textContent,
    })).catch(() => '');
    fail(`${what || 'the main loop passing'}: ${e.message.split('\n')[0]} ${state}`);
    return new Promise(() => {});  // stands until the failure has ended the run
  }
  if (what) log(what);
}

// The page point (CSS pixels) over the centre of a surface pixel.
async function pagePoint(page, sx, sy) {
  return page.evaluate(([sx, sy, pictureSrc]) => {
    const pictureOn = eval('(' + pictureSrc + ')');
    const c = document.getElementById('canvas');
    const r = pictureOn(c);
    const box = c.getBoundingClientRect();
    const k = box.width / c.width;
    return { x: box.left + (r.x + ((sx + 0.5) * r.w) / 640) * k, y: box.top + (r.y + ((sy + 0.5) * r.h) / 350) * k };
  }, [sx, sy, pictureOn.toString()]);
}

// Holds of 50 to 120 ms, as players click and tap, from a generator whose
// seed is logged (WEB_TEST_SEED=N plays the same holds again).
const SEED = Number(process.env.WEB_TEST_SEED || Date.now() % 100000);
let holdState = SEED;
function holdMs() {
  holdState = (holdState * 1103515245 + 12345) % 2147483648;
  return 50 + (holdState % 71);
}

// A click as a player makes it: the pointer moves there, the button is held
// 50-120 ms, whatever the game is doing (a blink, a tone). The pointer moves
// there first: a new game puts the logical pointer back in the middle (as
// the mouse driver's reset did), and only a move of the real pointer takes
// it away from there.
//
// The click waits for the main loop to pass again, as a player waits for
// the screen to answer the last click: a click that falls inside the last
// click's own blocking action (a placement's pauses, a cue) is taken by the
// game as part of that click's hold, on the desktop as here.
async function loopPassing(page) {
  const passes = (await page.evaluate(() => Module.bwStats())).passes;
  if (passes > 0) await waitFor(page, null, (p) => Module.bwStats().passes >= p + 2, passes);
}

async function clickSurface(page, sx, sy) {
  await loopPassing(page);
  const p = await pagePoint(page, sx, sy);
  await page.mouse.move(p.x + 4, p.y + 4);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.waitForTimeout(holdMs());
  await page.mouse.up();
}

// A finger on the touch screen (chromium's touch input, as a phone sends
// it): down at a surface pixel, held 50-120 ms, up; or moved through more
// points before it lifts at the last.
// inLoop: the main loop is passing (not so on the end screen).
async function touchPath(page, points, inLoop = true) {
  if (!page.bwTouch) page.bwTouch = await page.context().newCDPSession(page);
  const cdp = page.bwTouch;
  if (inLoop) await loopPassing(page);
  const at = [];
  for (const [sx, sy] of points) at.push(await pagePoint(page, sx, sy));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: at[0].x, y: at[0].y }] });
  await page.waitForTimeout(holdMs());
  for (let i = 1; i < at.length; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: at[i].x, y: at[i].y }] });
    await page.waitForTimeout(30);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const tap = (page, sx, sy, inLoop = true) => touchPath(page, [[sx, sy]], inLoop);

// The fire's footprint: map pixels whose colour differs from a reading taken
// at GO (burning and burnt ground alike; nothing else on the map changes
// while no unit has orders), over the map clear of the panel, the status
// lines and the wind box. With base set, the reading is kept as the new base.
async function changedSince(page, takeBase) {
  return page.evaluate(([pictureSrc, takeBase]) => {
    const pictureOn = eval('(' + pictureSrc + ')');
    const c = document.getElementById('canvas');
    const r = pictureOn(c);
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const now = [];
    for (let sy = 11; sy <= 339; sy++)
      for (let sx = 87; sx <= 639; sx++) {
        if (sx >= 555 && sy >= 325) continue;
        const i = 4 * (Math.floor(r.y + ((sy + 0.5) * r.h) / 350) * c.width + Math.floor(r.x + ((sx + 0.5) * r.w) / 640));
        now.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      }
    if (takeBase) window.testBase = now;
    let n = 0;
    for (let k = 0; k < now.length; k++) if (now[k] !== window.testBase[k]) n++;
    return n;
  }, [pictureOn.toString(), takeBase]);
}

// Maps the game can play: the shipped map with its plain forest cells
// (terrain code 2, no edge or road) turned to another terrain code, and
// points over such cells, spread over the map clear of the panel and the
// status lines, to see which map is on screen.
const SHIPPED_MAP = fs.readFileSync(path.join(SITE, 'fmap.dat'));
const cellAt = (col, row) => SHIPPED_MAP.readUInt16BE(2 * (row * 160 + col));
function mapWithForestAs(code) {
  const bytes = Buffer.from(SHIPPED_MAP);
  for (let i = 0; i < MAP_BYTES; i += 2) if (bytes.readUInt16BE(i) === 2) bytes.writeUInt16BE(code, i);
  return bytes;
}
const FOREST_POINTS = (() => {
  const found = [];
  for (const [col, row] of [[40, 30], [80, 60], [120, 90], [60, 90], [100, 30], [130, 50], [50, 60]]) {
    // The nearest cell with plain forest all round, searched outwards.
    search: for (let d = 0; d < 12; d++)
      for (let c = col - d; c <= col + d; c++)
        for (let r = row - d; r <= row + d; r++) {
          let plain = c > 25 && c < 158 && r > 4 && r < 106;
          for (let dc = -1; plain && dc <= 1; dc++) for (let dr = -1; plain && dr <= 1; dr++) plain = cellAt(c + dc, r + dr) === 2;
          if (plain) { found.push([c * 4 + 2, r * 3 + 1]); break search; }
        }
  }
  if (found.length < 3) throw new Error(`the shipped map has too few forest cells: ${JSON.stringify(found)}`);
  return found.slice(0, 3);
})();

async function message(page) {
  return page.evaluate(() => document.getElementById('message').textContent);
}

async function noticeText(page) {
  return page.evaluate(() => {
    const n = document.getElementById('notice');
    return n.hidden ? '' : n.textContent;
  });
}

// The screens, by a few surface pixels each.
const TITLE = [[83, 134, YELLOW], [5, 345, BLACK], [35, 40, GREEN], [115, 240, BROWN], [38, 100, LIGHTRED]];
const MAIN_WITH_START = [[16, 194, LIGHTRED], [40, 300, BLUE], [80, 220, BLUE]];
const START_PANEL = [[84, 316, LIGHTMAGENTA], [84, 250, RED]];
const RANDOM_OFFERED = [[84, 292, 0x55ffff]];
const GO_OFFERED = [[84, 280, LIGHTGREEN]];
const RUNNING = [[16, 194, RED]];
const STOP_PANEL = [[16, 194, LIGHTRED], [84, 300, YELLOW], [84, 230, GREEN]];
const EXIT_ASKED = [[84, 240, LIGHTRED], [37, 318, LIGHTGREEN], [77, 318, LIGHTRED]];
const END_SCREEN = [[5, 5, CYAN], [320, 175, CYAN], [630, 345, CYAN], [100, 340, CYAN]];

const GAME_OVER = () => !document.getElementById('notice').hidden &&
  /Game over/.test(document.getElementById('notice').textContent) && document.getElementById('play-again') !== null;

async function startFires(page, count, panelShown = false) {
  if (!panelShown) {
    await clickSurface(page, 40, 199);
    await waitPixels(page, 'START: the start panel', START_PANEL);
  }
  for (let n = 1; n <= count; n++) await clickSurface(page, 40, 315);
  await waitPixels(page, `# FIRES= ${count}: RANDOM offered`, RANDOM_OFFERED);
  await clickSurface(page, 40, 291);
  await waitPixels(page, 'RANDOM: the fires placed, GO offered', GO_OFFERED);
  await clickSurface(page, 40, 279);
  await waitPixels(page, 'GO: running, the STOP button', RUNNING);
}

async function launch() {
  try {
    // The sandbox needs a user namespace that root cannot have.
    const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
    return await chromium.launch({
      executablePath: CHROMIUM,
      headless: true,
      chromiumSandbox: !asRoot,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync'],
    });
  } catch (e) {
    skip(`chromium (${CHROMIUM}) cannot start here: ${e.message.split('\n')[0]}`);
  }
}

async function newPage(browser, url, options) {
  const context = await browser.newContext(options);
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  currentPage = page;
  return { page, errors, context };
}

// A whole game: title, a file that is not a map, a fire, maps from the
// picker and from a drop, EXIT and the end.
async function wholeGame(browser, url) {
  // Wider than 4:3: the picture stands between black pillars.
  const { page, errors } = await newPage(browser, url, { viewport: { width: 1200, height: 700 } });
  await waitPixels(page, 'the title screen', TITLE);
  const shape = await page.evaluate((pictureSrc) => {
    const c = document.getElementById('canvas');
    return { r: eval('(' + pictureSrc + ')')(c), w: c.width, h: c.height };
  }, pictureOn.toString());
  if (shape.r.x < 50) fail(`expected black pillars beside the picture: ${JSON.stringify(shape)}`);
  const pillars = await page.evaluate((r) => {
    const ctx = document.getElementById('canvas').getContext('2d');
    const left = ctx.getImageData(Math.floor(r.x / 2), Math.floor(r.h / 2), 1, 1).data;
    const right = ctx.getImageData(r.x + r.w + Math.floor(r.x / 2), Math.floor(r.h / 3), 1, 1).data;
    return [left[0] + left[1] + left[2], right[0] + right[1] + right[2]];
  }, shape.r);
  if (pillars[0] !== 0 || pillars[1] !== 0) fail(`the pillars beside the picture are not black: ${pillars}`);
  log(`the picture is ${shape.r.w}x${shape.r.h} at ${shape.r.x},${shape.r.y} on a ${shape.w}x${shape.h} canvas`);

  // Our arrow over the picture, no system cursor; the cursor back beside it.
  const inside = await pagePoint(page, 320, 280);
  await page.mouse.move(inside.x, inside.y);
  await waitFor(page, 'the system cursor is hidden over the picture',
                () => document.getElementById('canvas').style.cursor === 'none');
  await page.mouse.move(shape.r.x / 4, 200);
  await waitFor(page, 'and shown beside it', () => document.getElementById('canvas').style.cursor !== 'none');

  const stats0 = await page.evaluate(() => Module.bwStats());
  if (stats0.audio !== 'none') fail(`sound started before any gesture: ${stats0.audio}`);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'a click dismisses the title: the main screen with START', MAIN_WITH_START);
  await waitFor(page, 'the click started the sound', () => Module.bwStats().audioRuns === 1);
  await waitFor(page, 'and with no tone to play it rests', () => Module.bwStats().audio === 'suspended');

  // At rest the main loop sleeps in long bursts (about 50 passes a wake,
  // against 16 while the picture changes), and the player's input wakes it
  // at once.
  const rest0 = await page.evaluate(() => Module.bwStats());
  await waitFor(page, null, (p) => Module.bwStats().passes >= p + 2000, rest0.passes);
  const rest1 = await page.evaluate(() => Module.bwStats());
  const perWake = (rest1.passes - rest0.passes) / Math.max(1, rest1.wakes - rest0.wakes);
  if (perWake < 35) fail(`at rest the main loop woke every ${perWake.toFixed(1)} passes`);
  log(`at rest: ${perWake.toFixed(1)} passes a wake`);
  for (const [sx, sy] of [[300, 100], [310, 110], [320, 120]]) {
    const p = await pagePoint(page, sx, sy);
    await page.mouse.move(p.x, p.y);
  }
  await waitFor(page, 'a move of the pointer wakes the sleeping loop', (n) => Module.bwStats().inputWakes > n, rest1.inputWakes);

  // A file that is not a map: the page says so, the game on screen stays.
  // Its size is seen before a byte of it is read; a file of a map's size
  // that the map check refuses is refused with the check's reason.
  const probe = [[320, 175], [200, 100], [500, 250], [16, 194], [150, 300]];
  const before = await pixels(page, probe);
  await page.evaluate(() => {
    window.testReads = 0;
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = function () { window.testReads++; return read.call(this); };
  });
  await page.setInputFiles('#map-file', { name: 'photo.png', mimeType: 'image/png', buffer: Buffer.alloc(100, 7) });
  await waitFor(page, 'a 100-byte file is refused with a clear message',
                () => /photo\.png has 100 bytes, not 37120/.test(document.getElementById('message').textContent));
  if (await page.evaluate(() => window.testReads) !== 0) fail('the 100-byte file was read before its size was checked');
  let noise = 12345;
  const random = Buffer.alloc(MAP_BYTES);
  for (let i = 0; i < MAP_BYTES; i++) random[i] = (noise = (noise * 1103515245 + 12345) % 2147483648) >> 16;
  await page.setInputFiles('#map-file', { name: 'noise.dat', mimeType: 'application/octet-stream', buffer: random });
  await waitFor(page, 'random bytes of a map\'s size are refused with the map check\'s reason',
                () => /noise\.dat is not a map the game can play: ./.test(document.getElementById('message').textContent));
  log(`  "${await message(page)}"`);
  await keep(page, 'not-a-map');
  const after = await pixels(page, probe);
  if (after.some((c, i) => c !== before[i])) fail(`the refused file changed the screen: ${before.map(hex)} -> ${after.map(hex)}`);

  const tones0 = (await page.evaluate(() => Module.bwStats())).tones;
  // START's click cue, 20 ms at 300 Hz, the first tone since the sound
  // rested: laid on the audio clock at its length.
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'START: the start panel', START_PANEL);
  const laid = (await page.evaluate(() => Module.bwStats())).laid;
  const on = laid.findIndex(([hz]) => hz === 300);
  if (on < 0 || on + 1 >= laid.length || laid[on + 1][0] !== 0) fail(`no click cue laid: ${JSON.stringify(laid)}`);
  const ms = (laid[on + 1][1] - laid[on][1]) * 1000;
  if (ms < 19 || ms > 21.5) fail(`the click cue lasts ${ms.toFixed(1)} ms on the audio clock, not 20`);
  log(`the click cue lasts ${ms.toFixed(1)} ms on the audio clock`);
  await startFires(page, 3, true);
  const tones1 = (await page.evaluate(() => Module.bwStats())).tones;
  if (tones1 <= tones0) fail('no tone was played by the start panel, the placement and GO');
  if ((await page.evaluate(() => Module.bwStats())).audioRuns < 2) fail('the tones did not wake the sound');
  log(`${tones1 - tones0} tones played by START, # FIRES, RANDOM and GO`);
  await changedSince(page, true);
  const end = Date.now() + TIMEOUT;
  let grown = 0;
  while ((grown = await changedSince(page, false)) < 40) {
    if (Date.now() > end) fail(`the fire did not grow: ${grown} map pixels changed since GO`);
    await page.waitForTimeout(200);
  }
  log(`the fire grows: ${grown} map pixels burning or burnt since GO`);
  await keep(page, 'fire');

  // The burning map was drawn in parts, only where it changed: stopped, it
  // shows exactly what a whole drawing of the picture shows.
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'STOP: the stop panel', STOP_PANEL);
  await waitFor(page, 'the stopped picture has settled', () => new Promise((resolve) => {
    const before = Module.bwStats().presents;
    setTimeout(() => resolve(Module.bwStats().presents === before), 500);
  }));
  const seams = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const ctx = c.getContext('2d');
    const parts = ctx.getImageData(0, 0, c.width, c.height).data;
    Module._bw_web_relayout();  // the whole picture drawn afresh
    const whole = ctx.getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < whole.length; i++) n += whole[i] !== parts[i];
    return n;
  });
  if (seams !== 0) fail(`the picture drawn in parts differs from a whole drawing in ${seams} channel values`);
  log('drawn in parts, the picture is the same as drawn whole');

  // A map from the picker while a game is under way: asked first; no, then
  // yes: a new game on it, its forest turned to DARKGRAY rock.
  const questions = [];
  page.on('dialog', (d) => { questions.push(d.message()); (questions.length === 1 ? d.dismiss() : d.accept()); });
  await page.setInputFiles('#map-file', { name: 'rock.dat', mimeType: 'application/octet-stream', buffer: mapWithForestAs(8) });
  const endAsk = Date.now() + TIMEOUT;
  while (questions.length < 1 && Date.now() < endAsk) await page.waitForTimeout(100);
  if (!/Start a new game on rock\.dat\?/.test(questions[0] || '')) fail(`no question before the new map: ${JSON.stringify(questions)}`);
  log('a map picked while the game runs: asked first');
  // A new game would start at the end of the next pass, and show at once.
  const passesAtNo = (await page.evaluate(() => Module.bwStats())).passes;
  await waitFor(page, null, (p) => Module.bwStats().passes >= p + 50, passesAtNo);
  const kept = await pixels(page, FOREST_POINTS);
  if (kept.some((c) => near(c, DARKGRAY))) fail(`NO to the new map, and it was played: ${kept.map(hex)}`);
  await waitPixels(page, 'NO: the game stays as it was', STOP_PANEL);
  await page.setInputFiles('#map-file', { name: 'rock.dat', mimeType: 'application/octet-stream', buffer: mapWithForestAs(8) });
  await waitPixels(page, 'asked again, yes: a new game on the map from the picker',
                   [...FOREST_POINTS.map(([x, y]) => [x, y, DARKGRAY]), ...MAIN_WITH_START]);

  // A click on the picture takes the keys back from the picker.
  await page.focus('#map-file');
  await clickSurface(page, 320, 175);
  if (await page.evaluate(() => document.activeElement === document.getElementById('map-file')))
    fail('the picker keeps the focus after a click on the picture');

  // A map dropped on the page: all LIGHTGREEN grass.
  const transfer = await page.evaluateHandle((bytes) => {
    const t = new DataTransfer();
    t.items.add(new File([new Uint8Array(bytes)], 'grass.dat'));
    return t;
  }, [...mapWithForestAs(10)]);
  await page.dispatchEvent('#stage', 'drop', { dataTransfer: transfer });
  await waitPixels(page, 'a map dropped on the page: a new game on it',
                   [...FOREST_POINTS.map(([x, y]) => [x, y, LIGHTGREEN]), ...MAIN_WITH_START]);
  if (!/New game on grass\.dat/.test(await message(page))) fail(`no word of the new map: '${await message(page)}'`);

  // To the end: GO, STOP, EXIT, YES, the end screen, a key.
  await startFires(page, 1);
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'STOP: the stop panel', STOP_PANEL);
  await clickSurface(page, 40, 241);
  await waitPixels(page, 'EXIT: YES or NO asked', EXIT_ASKED);
  await clickSurface(page, 20, 317);
  await waitPixels(page, 'YES: the cyan end screen', END_SCREEN);
  if (await noticeText(page)) fail('the page says the game is over before the key');
  await page.keyboard.press('Space');
  await waitFor(page, 'a key: game over, and a button to play again', GAME_OVER);
  await keep(page, 'game-over');
  if (!(await page.evaluate(() => document.getElementById('map-file').disabled))) fail('the picker is still offered after the end');
  await page.click('#play-again');
  await waitPixels(page, 'play again: the title screen', TITLE);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  log('no console error');
}

// The site without its map: the desktop's message, on the page.
async function mapMissing(browser, url, how) {
  const { page, context } = await newPage(browser, url, { viewport: { width: 800, height: 650 } });
  await waitPixels(page, `without fmap.dat (${how}): the title screen`, TITLE);
  await clickSurface(page, 320, 280);
  await waitFor(page, 'the desktop\'s message on the page',
                () => /Program terminated - Map file missing/.test(document.getElementById('notice').textContent) &&
                      /Game over/.test(document.getElementById('notice').textContent) &&
                      document.getElementById('play-again') !== null);
  await keep(page, 'map-missing-' + how.split(' ')[0]);
  await context.close();
}

// Twice as many canvas pixels as CSS pixels: the picture still crisp, a
// click still on its pixel.
async function highDensity(browser, url) {
  const { page, errors, context } = await newPage(browser, url, { viewport: { width: 1480, height: 1160 }, deviceScaleFactor: 2 });
  await waitPixels(page, 'at pixel ratio 2: the title screen', TITLE);
  const width = await page.evaluate(() => document.getElementById('canvas').width);
  if (width !== 2960) fail(`the canvas is ${width} pixels wide at pixel ratio 2 on a 1480-pixel page`);
  // Across the left edge of the trunk at x 112 (title tree at 100, 150), on
  // surface row 235: black, then BROWN, with at most two blended pixels
  // between; a smooth enlargement of the 640-pixel picture to this 4.6
  // times would blend four.
  const row = await page.evaluate((pictureSrc) => {
    const c = document.getElementById('canvas');
    const r = eval('(' + pictureSrc + ')')(c);
    const y = Math.floor(r.y + (235.5 * r.h) / 350);
    const x0 = Math.floor(r.x + (108 * r.w) / 640), x1 = Math.floor(r.x + (116 * r.w) / 640);
    return Array.from(c.getContext('2d').getImageData(x0, y, x1 - x0, 1).data);
  }, pictureOn.toString());
  let blended = 0;
  for (let i = 0; i < row.length; i += 4) {
    const c = (row[i] << 16) | (row[i + 1] << 8) | row[i + 2];
    if (!near(c, BLACK, 8) && !near(c, BROWN, 8)) blended++;
  }
  if (blended > 2) fail(`the trunk's edge is blurred over ${blended} canvas pixels`);
  log(`crisp: ${blended} blended canvas pixels at an edge`);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'at pixel ratio 2: the main screen', MAIN_WITH_START);
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'at pixel ratio 2: a click on START opens the start panel', START_PANEL);
  // A button held down holds the game; the page losing the focus lets it go.
  const held = await pagePoint(page, 40, 24);
  await page.mouse.move(held.x, held.y);
  await page.mouse.down();
  await waitPixels(page, 'CREW 1 pressed and held: its panel', [[84, 295, CYAN], [84, 250, RED]]);
  const passes = (await page.evaluate(() => Module.bwStats())).passes;
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await waitFor(page, 'the page lost the focus: the held button is let go', (p) => Module.bwStats().passes > p + 16, passes);
  await page.mouse.up();
  // A new page size: the picture follows.
  await page.setViewportSize({ width: 600, height: 700 });
  await waitFor(page, 'the canvas follows the page', () => document.getElementById('canvas').width === 1200);
  await waitPixels(page, 'the picture fills the new width, bars above and below', [[84, 295, CYAN], [84, 250, RED]]);
  await keep(page, 'narrow');
  // The window moved to a screen of another density, its size the same:
  // the canvas takes that density's pixels and the picture is drawn again.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setDeviceMetricsOverride', { width: 600, height: 700, deviceScaleFactor: 1, mobile: false });
  // Where the browser says nothing of it, the next picture finds it out.
  const over = await pagePoint(page, 300, 150);
  await page.mouse.move(over.x, over.y);
  await waitFor(page, 'a new pixel density: the canvas takes its pixels', () => document.getElementById('canvas').width === 600);
  await waitPixels(page, 'and the picture is drawn again', [[84, 295, CYAN], [84, 250, RED]]);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
}

// The SECTOR readout's pixels under the panel, to see it follow a finger.
async function readout(page) {
  const points = [];
  for (let x = 12; x <= 77; x++) for (let y = 340; y <= 348; y += 2) points.push([x, y]);
  return (await pixels(page, points)).join(',');
}

// A whole game on a phone held sideways, by taps alone: the title, fires,
// a crew's order and an air run given by a finger, STOP, EXIT, YES, the end
// screen left by a tap. Then the same phone upright: the hint to turn it.
async function touchGame(browser, url) {
  const phone = { viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
  const { page, errors, context } = await newPage(browser, url, phone);
  await waitPixels(page, 'phone, sideways: the title screen', TITLE);
  const layout = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    const b = document.getElementById('bar').getBoundingClientRect();
    return { canvas: [c.width, c.height], barLeft: b.left, canvasRight: c.right,
             touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
             turn: getComputedStyle(document.getElementById('turn')).display };
  });
  if (layout.barLeft < layout.canvasRight - 1 || layout.canvas[1] < 389) fail(`sideways, the bar is not beside the picture: ${JSON.stringify(layout)}`);
  if (layout.touchAction !== 'none') fail(`the picture lets the browser take a finger: touch-action ${layout.touchAction}`);
  if (layout.turn !== 'none') fail('sideways, the page still asks to turn the phone');
  log(`sideways: the picture ${layout.canvas.join('x')} CSS px, the bar beside it`);

  await tap(page, 320, 280);
  await waitPixels(page, 'a tap dismisses the title', MAIN_WITH_START);
  await startFiresByTaps(page, 'sideways');

  // CREW 1, GO SECTOR, then a finger on the map: the readout follows it
  // before the order, which is given where it lifts.
  const [hx, hy] = [470, 165];
  // A finger beside the button, left of it, is taken by the button.
  const startPanel = (await pixels(page, [[84, 295], [40, 230], [40, 260]])).join();
  await tap(page, 4, 24);
  await waitPixels(page, 'a tap beside CREW 1: its panel', [[84, 295, CYAN], [84, 250, RED]]);
  if ((await pixels(page, [[84, 295], [40, 230], [40, 260]])).join() === startPanel) fail('the start panel is still up');
  await tap(page, 40, 294);
  const home = (await pixels(page, [[hx, hy]]))[0];
  const promptPoints = [];
  for (let x = 2; x <= 78; x += 3) for (let y = 226; y <= 320; y += 4) promptPoints.push([x, y]);
  const r0 = await readout(page);
  const cdp = page.bwTouch;
  const a = await pagePoint(page, 300, 100), b = await pagePoint(page, 420, 140);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a.x, y: a.y }] });
  const end = Date.now() + TIMEOUT;
  while ((await readout(page)) === r0) {
    if (Date.now() > end) fail('the SECTOR readout did not follow the finger on the map');
    await page.waitForTimeout(100);
  }
  const r1 = await readout(page);
  // The prompt once the game's arrow has left it for the map.
  const prompt = (await pixels(page, promptPoints)).join(',');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x: b.x, y: b.y }] });
  while ((await readout(page)) === r1) {
    if (Date.now() > end) fail('the SECTOR readout did not follow the finger as it moved');
    await page.waitForTimeout(100);
  }
  log('a finger on the map: the SECTOR readout follows it before the order');
  const promptNow = (await pixels(page, promptPoints)).join(',');
  if (promptNow !== prompt) {
    const was = prompt.split(','), now = promptNow.split(',');
    fail('the order was given before the finger lifted: ' +
         promptPoints.filter((_, i) => was[i] !== now[i]).slice(0, 8).map(([x, y], i) => `(${x},${y})`).join(' '));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFor(page, 'the finger lifts there: the order is given, the crew drives off its home',
                ([x, y, was, src]) => {
                  const c = document.getElementById('canvas');
                  const r = eval('(' + src + ')')(c);
                  const d = c.getContext('2d').getImageData(Math.floor(r.x + ((x + 0.5) * r.w) / 640),
                                                            Math.floor(r.y + ((y + 0.5) * r.h) / 350), 1, 1).data;
                  return ((d[0] << 16) | (d[1] << 8) | d[2]) !== was;
                }, [hx, hy, home, pictureOn.toString()]);

  // AIR 1, ENTER, the run's start and end by two taps: it takes off.
  const [ax, ay] = [102, 309];
  const crewPanel = (await pixels(page, promptPoints)).join(',');
  await tap(page, 40, 112);
  const endPanel = Date.now() + TIMEOUT;
  while ((await pixels(page, promptPoints)).join(',') === crewPanel) {
    if (Date.now() > endPanel) fail('a tap on AIR 1 did not open its panel');
    await page.waitForTimeout(100);
  }
  log('a tap on AIR 1: its panel');
  const airport = (await pixels(page, [[ax, ay]]))[0];
  const airPanel = (await pixels(page, promptPoints)).join(',');
  await tap(page, 40, 230);
  while ((await pixels(page, promptPoints)).join(',') === airPanel) {
    if (Date.now() > endPanel) fail('a tap on ENTER did not ask for the run');
    await page.waitForTimeout(100);
  }
  log('a tap on ENTER: the run asked for');
  await tap(page, 200, 250);
  await tap(page, 260, 200);
  const endAir = Date.now() + TIMEOUT;
  while ((await pixels(page, [[ax, ay]]))[0] === airport) {
    if (Date.now() > endAir) fail('AIR 1 did not take off after its run was given by taps');
    await page.waitForTimeout(200);
  }
  log('two taps on the map: AIR 1 takes off for its run');
  await keep(page, 'phone-orders');

  await tap(page, 40, 199);
  await waitPixels(page, 'a tap on STOP: the stop panel', STOP_PANEL);
  await tap(page, 40, 241);
  await waitPixels(page, 'a tap on EXIT: YES or NO asked', EXIT_ASKED);
  await tap(page, 20, 317);
  await waitPixels(page, 'a tap on YES: the end screen', END_SCREEN);
  await tap(page, 320, 175, false);
  await waitFor(page, 'a tap leaves the end screen: game over, play again', GAME_OVER);
  // The whole game, as its demo: offered, and replayed on the desktop to the
  // game's own end.
  await waitFor(page, 'the whole game\'s demo is offered', () => document.getElementById('demo-link') !== null);
  const demo = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/demo.bwd'))));
  const demoFile = path.join(os.tmpdir(), `bw-web-taps-${process.pid}.bwd`);
  fs.writeFileSync(demoFile, demo);
  const replay = require('child_process').spawnSync(path.resolve('build/burnwatch-sim'), ['--replay', demoFile],
                                                    { encoding: 'utf8' });
  fs.unlinkSync(demoFile);
  if (replay.status !== 0 || !/ passes, 1 simulation/.test(replay.stdout + replay.stderr))
    fail(`the game by taps does not replay on the desktop as a whole game: exit ${replay.status}: ${replay.stdout}${replay.stderr}`);
  log(`the game by taps, replayed on the desktop: ${(replay.stdout + replay.stderr).trim().split('\n').pop()}`);

  // Upright: the hint to turn the phone, the bar on one line.
  await page.setViewportSize({ width: 390, height: 844 });
  await waitFor(page, 'upright: the hint to turn the phone',
                () => getComputedStyle(document.getElementById('turn')).display !== 'none');
  const bar = await page.evaluate(() => document.getElementById('bar').getBoundingClientRect().height);
  if (bar > 48) fail(`upright, the bar takes ${bar} CSS px, more than one line`);
  await keep(page, 'phone-upright');
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
}

// Upright from the start: a game begun by taps on a phone held upright.
async function touchUpright(browser, url) {
  const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };
  const { page, errors, context } = await newPage(browser, url, phone);
  await waitPixels(page, 'phone, upright: the title screen', TITLE);
  await tap(page, 320, 280);
  await waitPixels(page, 'upright, a tap dismisses the title', MAIN_WITH_START);
  await startFiresByTaps(page, 'upright');
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
}

// START, # FIRES=, RANDOM and GO by taps, from the main screen.
async function startFiresByTaps(page, how) {
  await tap(page, 40, 199);
  await waitPixels(page, `${how}, START by a tap`, START_PANEL);
  await tap(page, 40, 315);
  await waitPixels(page, `${how}, # FIRES= by a tap`, RANDOM_OFFERED);
  await tap(page, 40, 291);
  await waitPixels(page, `${how}, RANDOM by a tap`, GO_OFFERED);
  await tap(page, 40, 279);
  await waitPixels(page, `${how}, GO by a quick tap: running`, RUNNING);
}

// The page where it cannot play: opened from the disk, and a server without
// the program's code. Each says what is wrong in plain words.
async function cannotLoad(browser, url) {
  const fromDisk = await newPage(browser, 'file://' + path.resolve(SITE, 'index.html'));
  await waitFor(fromDisk.page, 'from file://: it needs a web server, and how to start one',
                () => /needs a web server/.test(document.getElementById('notice').textContent) &&
                      /python3 -m http\.server/.test(document.getElementById('notice').textContent));
  await fromDisk.context.close();
  const noWasm = await newPage(browser, url);
  await waitFor(noWasm.page, 'without burnwatch.wasm: what failed, and the server\'s answer',
                () => /could not load its program \(burnwatch\.wasm\): the server answered 404/
                        .test(document.getElementById('notice').textContent));
  await noWasm.context.close();
}

// A hidden page stands: no passes, the game's clock still; shown, it goes on.
async function hiddenStands(browser, url) {
  const { page, errors, context } = await newPage(browser, url, { viewport: { width: 800, height: 650 } });
  await waitPixels(page, 'the title screen', TITLE);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'the main screen', MAIN_WITH_START);
  await startFires(page, 1);
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  // Once the loop has reached its next look at the page, nothing moves.
  await page.waitForTimeout(300);
  const clockPoints = [];
  for (let x = 560; x <= 636; x += 2) for (let y = 2; y <= 8; y += 2) clockPoints.push([x, y]);
  const p0 = (await page.evaluate(() => Module.bwStats())).passes, clock0 = (await pixels(page, clockPoints)).join();
  await page.waitForTimeout(2500);  // a game minute is a little under a second
  const p1 = (await page.evaluate(() => Module.bwStats())).passes;
  if (p1 !== p0) fail(`a hidden page kept passing: ${p0} -> ${p1}`);
  // Drawn once shown (a hidden page draws nothing): the time of day as it
  // stood, then moving on.
  await setHidden(false);
  const clock1 = (await pixels(page, clockPoints)).join();
  if (clock1 !== clock0) fail('the game\'s clock moved on while the page was hidden');
  await waitFor(page, 'shown again, the game goes on', (p) => Module.bwStats().passes > p + 100, p1);
  log(`hidden, the page stood at pass ${p0}, its clock with it`);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
}

// The palette indices of a palette PNG as burnwatch-sim --png writes it
// (8 bits or fewer a pixel, not interlaced).
function pngIndices(file) {
  const bytes = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, depth = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0); height = body.readUInt32BE(4); depth = body[8];
      if (body[9] !== 3) fail(`${file}: not a palette PNG`);
    }
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = require('zlib').inflateSync(Buffer.concat(data));
  const stride = Math.ceil(width * depth / 8);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; x++) {
      const v = raw[y * (stride + 1) + 1 + x];
      const a = x > 0 ? rows[y * stride + x - 1] : 0, b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x > 0 && y > 0 ? rows[(y - 1) * stride + x - 1] : 0;
      const paeth = () => { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                            return pa <= pb && pa <= pc ? a : pb <= pc ? b : c; };
      rows[y * stride + x] = (v + [0, a, b, (a + b) >> 1, paeth()][filter]) & 255;
    }
  }
  const out = Buffer.alloc(width * height);
  const perByte = 8 / depth;
  for (let i = 0; i < out.length; i++) {
    const y = Math.floor(i / width), x = i % width;
    const byte = rows[y * stride + Math.floor(x / perByte)];
    out[i] = (byte >> (8 - depth * (x % perByte + 1))) & ((1 << depth) - 1);
  }
  return { width, height, indices: out };
}

// The desktop's headless replay of a demo: its last picture.
function replayLastPicture(demo) {
  const png = path.join(os.tmpdir(), `bw-web-replay-${process.pid}.png`);
  const r = require('child_process').spawnSync(path.resolve('build/burnwatch-sim'),
                                               ['--replay', demo, '--png', png, '--quiet'], { encoding: 'utf8' });
  if (r.status !== 0) fail(`burnwatch-sim --replay ${demo}: exit ${r.status}: ${r.stderr}`);
  const picture = pngIndices(png);
  fs.unlinkSync(png);
  if (picture.width !== 640 || picture.height !== 350) fail(`the replay's picture is ${picture.width} x ${picture.height}`);
  return picture.indices;
}

function samePicture(what, page, desktop) {
  if (page.length !== desktop.length) fail(`${what}: the page kept ${page.length} bytes of picture`);
  let differ = 0, first = -1;
  for (let i = 0; i < page.length; i++) if (page[i] !== desktop[i]) { differ++; if (first < 0) first = i; }
  if (differ) fail(`${what}: ${differ} pixels differ, the first at ${first % 640}, ${Math.floor(first / 640)}`);
  log(`${what}: the same 640 x 350 picture`);
}

// Demos both ways: a game played in the page, saved mid-game, replays on the
// desktop to the page's picture; the desktop's scripted game plays in the
// page to its end, to the desktop replay's picture; a damaged demo and a
// foreign file are refused with a plain line.
async function demosBothWays(browser, url) {
  const { page, errors, context } = await newPage(browser, url, { viewport: { width: 1000, height: 800 } });
  await waitPixels(page, 'the title screen', TITLE);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'the main screen with START', MAIN_WITH_START);
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'START: the start panel', START_PANEL);
  await startFires(page, 2, true);
  await page.waitForTimeout(1500);
  await clickSurface(page, 40, 199);
  await waitPixels(page, 'STOP: the stop panel', STOP_PANEL);
  const download = page.waitForEvent('download');
  await page.click('#save-demo', { delay: holdMs() });
  await download;
  await waitFor(page, 'Save demo: the demo is offered', () => document.getElementById('demo-link') !== null &&
                Module.bwDemoPicture !== undefined);
  const demo = Buffer.from(await page.evaluate(() => Array.from(Module.FS.readFile('/demo.bwd'))));
  const pagePicture = Buffer.from(await page.evaluate(() => Array.from(Module.bwDemoPicture)));
  const file = path.join(os.tmpdir(), `bw-web-page-${process.pid}.bwd`);
  fs.writeFileSync(file, demo);
  try {
    samePicture('the page\'s demo replayed on the desktop', pagePicture, replayLastPicture(file));
  } finally {
    fs.unlinkSync(file);
  }
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();

  // Refused: a demo with a changed byte, and a file of another kind.
  const golden = fs.readFileSync('tests/golden/game.bwd');
  const refusals = [
    ['damaged.bwd', Buffer.from(golden.map((b, i) => (i === 2000 ? b ^ 0x40 : b))), /damaged.bwd: damaged \(block \d+ at byte \d+: its checksum does not match\)/],
    ['notes.bwd', Buffer.from('just some text, not a demo at all\n'), /notes.bwd: not a BURNWATCH demo/],
    ['cut.bwd', golden.subarray(0, 30), /cut.bwd: truncated in its header/],
  ];
  {
    const { page, errors: pageErrors, context } = await newPage(browser, url, { viewport: { width: 1000, height: 800 } });
    await waitPixels(page, 'the title screen', TITLE);
    for (const [name, buffer, line] of refusals) {
      await page.setInputFiles('#map-file', { name, mimeType: 'application/octet-stream', buffer });
      await waitFor(page, `${name} is refused: ${line}`, (src) => new RegExp(src).test(document.getElementById('message').textContent), line.source);
    }
    await clickSurface(page, 320, 280);
    await waitPixels(page, 'the game goes on after them', MAIN_WITH_START);

    // The desktop's demo at 1000 times its speed, to its end.
    await page.fill('#speed', '1000');
    await page.setInputFiles('#map-file', { name: 'game.bwd', mimeType: 'application/octet-stream', buffer: golden });
    await waitFor(page, 'the desktop\'s demo plays in the page', () => /Playing game\.bwd at 1000x/.test(document.getElementById('message').textContent));
    await waitFor(page, 'and comes to its end', () => /The demo has ended/.test(document.getElementById('notice').textContent));
    const picture = Buffer.from(await page.evaluate(() => Array.from(Module.bwDemoPicture)));
    samePicture('the desktop\'s demo played in the page', picture, replayLastPicture('tests/golden/game.bwd'));
    const others = pageErrors.filter((e) => !/^demo: /.test(e));
    if (others.length) fail(`console errors: ${others.join(' | ')}`);
    await context.close();
  }

  // A speed out of its range is refused; at the recorded speed, Escape ends
  // the playback at once.
  {
    const { page, context } = await newPage(browser, url, { viewport: { width: 1000, height: 800 } });
    await waitPixels(page, 'the title screen', TITLE);
    await page.fill('#speed', '0.05');
    await page.setInputFiles('#map-file', { name: 'game.bwd', mimeType: 'application/octet-stream', buffer: golden });
    await waitFor(page, 'a speed of 0.05 is refused', () => /The speed is a number from 0\.1 to 1000/.test(document.getElementById('message').textContent));
    await page.fill('#speed', '1');
    await page.setInputFiles('#map-file', { name: 'game.bwd', mimeType: 'application/octet-stream', buffer: golden });
    await waitFor(page, 'at the recorded speed', () => /Playing game\.bwd at 1x/.test(document.getElementById('message').textContent));
    await page.keyboard.down('Escape');
    await page.waitForTimeout(holdMs());
    await page.keyboard.up('Escape');
    await waitFor(page, 'Escape ends the playback', () => /The demo has ended/.test(document.getElementById('notice').textContent));
    // Ended there, not at the demo's end (224,375 passes, minutes at this speed).
    const said = await message(page);
    if (/played to its end|game minutes/.test(said)) fail(`Escape did not end the playback: ${said}`);
    await context.close();
  }

  // The speed changed while the demo plays takes effect at once: begun at a
  // tenth of its speed (37 minutes to its end; its title screen alone, a
  // wait of the recording, takes longer than this test may), a speed out of
  // range is refused and the playback goes on, and 1000 brings it to its end
  // within the wait, to the same last picture as the desktop's.
  {
    const { page, errors: pageErrors, context } = await newPage(browser, url, { viewport: { width: 1000, height: 800 } });
    await waitPixels(page, 'the title screen', TITLE);
    await page.fill('#speed', '0.1');
    await page.setInputFiles('#map-file', { name: 'game.bwd', mimeType: 'application/octet-stream', buffer: golden });
    await waitFor(page, 'the demo plays at a tenth of its speed', () => /Playing game\.bwd at 0\.1x/.test(document.getElementById('message').textContent));
    await page.fill('#speed', '5000');
    await page.$eval('#speed', (e) => e.blur());
    await waitFor(page, 'a speed of 5000 is refused while it plays', () => /The speed is a number from 0\.1 to 1000/.test(document.getElementById('message').textContent));
    if (await page.evaluate(() => !document.getElementById('notice').hidden)) fail('the refused speed ended the playback');
    await page.fill('#speed', '1000');
    await waitFor(page, 'the new speed is shown', () => /Playing game\.bwd at 1000x/.test(document.getElementById('message').textContent));
    await waitFor(page, 'and the demo comes to its end at once', () => /The demo has ended/.test(document.getElementById('notice').textContent));
    const picture = Buffer.from(await page.evaluate(() => Array.from(Module.bwDemoPicture)));
    samePicture('the demo sped up on its way', picture, replayLastPicture('tests/golden/game.bwd'));
    const others = pageErrors.filter((e) => !/^demo: /.test(e));
    if (others.length) fail(`console errors: ${others.join(' | ')}`);
    await context.close();
  }
}

// The "Full screen" button: a click enters the browser's full screen and the
// game plays on in it, a second click leaves it; where the site forbids the
// full screen, the button is not shown. And the
// only motion the page adds, the notice's fade-in, is off for a player who
// asks for reduced motion.
async function fullScreenAndMotion(browser, url, noFullScreenUrl, noWasmUrl) {
  const { page, errors, context } = await newPage(browser, url, { viewport: { width: 900, height: 700 } });
  await waitPixels(page, 'the title screen', TITLE);
  await page.click('#fullscreen', { delay: holdMs() });
  await waitFor(page, 'a click on Full screen: the page fills the screen',
                () => document.fullscreenElement === document.documentElement);
  await waitFor(page, 'and the button gives the keys back to the game', () => document.activeElement === document.body);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'in full screen a click dismisses the title', MAIN_WITH_START);
  await page.click('#fullscreen', { delay: holdMs() });
  await waitFor(page, 'a second click leaves the full screen', () => document.fullscreenElement === null);
  if (errors.length) fail(`console errors: ${errors.join(' | ')}`);
  await context.close();
  // On a host whose policy forbids the full screen there is no button for it.
  {
    const { page, context } = await newPage(browser, noFullScreenUrl, { viewport: { width: 900, height: 700 } });
    await waitPixels(page, 'no full screen allowed: the title screen', TITLE);
    await waitFor(page, 'and no Full screen button', () => document.getElementById('fullscreen').offsetParent === null);
    await context.close();
  }

  // The notice (here: a server without the program's code) fades in, or not.
  for (const [reducedMotion, animation] of [['no-preference', 'appear'], ['reduce', 'none']]) {
    const { page, context } = await newPage(browser, noWasmUrl, { reducedMotion });
    await waitFor(page, `prefers-reduced-motion ${reducedMotion}: the notice is up`, () => !document.getElementById('notice').hidden);
    const name = await page.evaluate(() => getComputedStyle(document.getElementById('notice')).animationName);
    if (name !== animation) fail(`prefers-reduced-motion ${reducedMotion}: the notice's animation is '${name}', not '${animation}'`);
    await context.close();
  }
}

// Installed: a second visit plays with the network gone.
async function offline(browser, url) {
  const { page, context } = await newPage(browser, url, { viewport: { width: 800, height: 650 } });
  await waitPixels(page, 'first visit: the title screen', TITLE);
  await waitFor(page, 'the service worker is installed and has the page', () => navigator.serviceWorker.controller !== null);
  await context.setOffline(true);
  await page.reload();
  await waitPixels(page, 'offline: the title screen', TITLE);
  await clickSurface(page, 320, 280);
  await waitPixels(page, 'offline: the main screen', MAIN_WITH_START);
  await context.close();
}

(async () => {
  const site = await serve(SITE);
  const noWasm = await serve(SITE, { withoutWasm: true });
  const noFullScreen = await serve(SITE, { headers: { 'permissions-policy': 'fullscreen=()' } });
  const bare = await serve(SITE, { withoutMap: 'missing' });
  const fallback = await serve(SITE, { withoutMap: 'page' });
  const browser = await launch();
  log(`chromium ${browser.version()} from ${CHROMIUM}; holds from seed ${SEED} (WEB_TEST_SEED)`);
  try {
    // WEB_TEST_ONLY=name,name runs only those.
    const only = (process.env.WEB_TEST_ONLY || '').split(',').filter(Boolean);
    const run = async (name, fn) => { if (!only.length || only.includes(name)) await fn(); };
    await run('cannotLoad', () => cannotLoad(browser, noWasm.url));
    await run('hiddenStands', () => hiddenStands(browser, site.url));
    await run('offline', () => offline(browser, site.url));
    await run('touchGame', () => touchGame(browser, site.url));
    await run('touchUpright', () => touchUpright(browser, site.url));
    await run('wholeGame', () => wholeGame(browser, site.url));
    await run('demosBothWays', () => demosBothWays(browser, site.url));
    await run('fullScreenAndMotion', () => fullScreenAndMotion(browser, site.url, noFullScreen.url, noWasm.url));
    await run('highDensity', () => highDensity(browser, site.url));
    await run('mapMissing', () => mapMissing(browser, bare.url, 'not found'));
    await run('mapMissing', () => mapMissing(browser, fallback.url, 'a page sent instead'));
  } finally {
    await browser.close();
    site.server.close();
    noWasm.server.close();
    noFullScreen.server.close();
    bare.server.close();
    fallback.server.close();
  }
  log('PASS');
})().catch((e) => fail(e.stack || String(e)));
