// Passes per second and CPU of the game on its web page in headless chromium,
// idle (the main screen, nothing to do) and burning (five fires running),
// beside the desktop program in a window under a private Xvfb, measured in
// the same run. `make web-measure`; MEASURE_SECONDS=N for longer phases.
//
// Usage: node web_measure.cjs SITE_DIR NPM_DIR DESKTOP_BURNWATCH
//
// CPU is the time the processes spent on a core, user and system, over the
// phase's wall time (100% = one core): for the page, all of chromium's
// processes and, apart, the page's main thread (the DevTools task time);
// for the desktop, the program and, apart, the Xvfb that shows it. The
// page counts its passes itself; the desktop reports its own once a second
// (BURNWATCH_STATS). GO is held down a moment, as a player's click is: a
// click inside the markers' blink is not taken. The page is measured with
// its main loop paced by timers (as it ships) and by the display's frames
// (?pace=frames), with the canvas uploads it makes (putImageData calls and
// their pixels), and beside them a blank page (chromium's own cost) and
// canvases of the picture's size with no game, still or drawn again at a
// given rate: the floor of what chromium costs to show a changing picture.
// Chromium's CPU is also given by kind of process (the renderer that runs
// the page, the gpu-process that composites, in software here, ...).
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const [SITE, NPM_DIR, DESKTOP] = process.argv.slice(2);
const SECONDS = Number(process.env.MEASURE_SECONDS || 10);
const { chromium } = require(path.resolve(NPM_DIR, 'node_modules', 'playwright-core'));
const CHROMIUM = ['/usr/lib/chromium/chromium', '/usr/bin/chromium'].find((p) => fs.existsSync(p));
const TICK = 100 / Number(execFileSync('getconf', ['CLK_TCK']).toString());  // % of a core per tick per second
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU ticks of a process and all its descendants, in all and by the kind
// of process (chromium's --type: renderer, gpu-process, utility...; the
// browser process itself is 'browser').
function treeTicksByKind(rootPid) {
  const children = new Map();
  const ticks = new Map();
  const kinds = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ppid = Number(f[1]);
      ticks.set(Number(d), Number(f[11]) + Number(f[12]));
      const type = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${d}/cmdline`, 'utf8').replace(/\0/g, ' '));
      kinds.set(Number(d), type ? type[1] : 'browser');
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(d));
    } catch (e) { /* gone meanwhile */ }
  }
  const byKind = {};
  let sum = 0;
  const todo = [rootPid];
  while (todo.length) {
    const p = todo.pop();
    const t = ticks.get(p) || 0;
    sum += t;
    byKind[kinds.get(p)] = (byKind[kinds.get(p)] || 0) + t;
    todo.push(...(children.get(p) || []));
  }
  return { sum, byKind };
}
function treeTicks(rootPid) { return treeTicksByKind(rootPid).sum; }
// Percent of a core by kind of process between two readings.
function kindsCpu(a, b, secs) {
  const out = {};
  for (const k of Object.keys(b.byKind)) out[k] = ((b.byKind[k] - (a.byKind[k] || 0)) * TICK) / secs;
  return out;
}
function kindsText(k) {
  return Object.keys(k).filter((n) => k[n] >= 0.05).sort().map((n) => `${n} ${k[n].toFixed(1)}`).join(', ');
}

// The chromium that playwright started: a child of this process.
function browserPid() {
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      const cmd = fs.readFileSync(`/proc/${d}/cmdline`, 'utf8');
      if (ppid === process.pid && cmd.startsWith(CHROMIUM)) return Number(d);
    } catch (e) { /* gone meanwhile */ }
  }
  throw new Error('chromium process not found');
}

function serve(root, extra) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
  const base = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name = new URL(req.url, 'http://x').pathname;
    if (extra[name]) { res.writeHead(200, { 'content-type': 'text/html' }); res.end(extra[name]); return; }
    if (name === '/') name = '/index.html';
    const file = path.resolve(base, '.' + name);
    if (!file.startsWith(base + path.sep)) { res.writeHead(404); res.end(); return; }
    fs.readFile(file, (err, data) => {
      if (err) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function pictureRect(w, h) {
  let pw, ph;
  if (w * 3 > h * 4) { ph = h; pw = Math.floor((h * 4) / 3); } else { pw = w; ph = Math.floor((w * 3) / 4); }
  return { x: Math.floor((w - pw) / 2), y: Math.floor((h - ph) / 2), w: pw, h: ph };
}

// The clicks from the main screen to five fires burning.
const TO_FIRE = [[40, 199], [40, 315], [40, 315], [40, 315], [40, 315], [40, 315], [40, 291]];
const GO = [40, 279];
const GO_HOLD_MS = 1500;  // longer than a blink of the markers

// A page with a line of text on it: what chromium costs by itself. (With
// nothing at all to paint, headless chromium keeps asking for frames and
// the empty page costs as much as a picture changing 18 times a second.)
const BLANK_PAGE = '<!doctype html><title>blank</title><p>A blank page.</p>';
async function measureBlank(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1152, height: 900 } });
  await page.goto(url + 'blank.html');
  const pid = browserPid();
  const t0 = Date.now(), c0 = treeTicksByKind(pid);
  await sleep(SECONDS * 1000);
  const secs = (Date.now() - t0) / 1000, c1 = treeTicksByKind(pid);
  const row = { name: 'blank page', passesPerSecond: 0, cpu: ((c1.sum - c0.sum) * TICK) / secs, kinds: kindsCpu(c0, c1, secs) };
  await page.close();
  return [row];
}

// The floor: chromium showing a canvas of the picture's size with no game,
// still, or with a small part of it drawn again (as a burning map changes:
// a few hundred pixels) at a given rate, each drawing at an animation frame.
const FLOOR_PAGE = `<!doctype html><title>floor</title>
<style>html,body{margin:0;background:#000}canvas{display:block}</style>
<canvas id="c"></canvas>
<script>
// rate: draws a second; w, h: the canvas's pixels (shown at 1152 x 864 CSS
// px); pixelated: CSS scaling without smoothing; desync: a desynchronized
// context.
const q = new URLSearchParams(location.search);
const W = Number(q.get('w') || 1152), H = Number(q.get('h') || 864);
const c = document.getElementById('c');
c.width = W; c.height = H;
c.style.width = '1152px'; c.style.height = '864px';
if (q.get('pixelated')) c.style.imageRendering = 'pixelated';
const ctx = c.getContext('2d', { alpha: false, desynchronized: !!q.get('desync') });
const img = ctx.createImageData(W, H);
for (let i = 0; i < img.data.length; i += 4) { img.data[i + 1] = (i >> 4) & 255; img.data[i + 3] = 255; }
ctx.putImageData(img, 0, 0);
const rate = Number(q.get('rate') || 0);
const side = Math.max(4, Math.round(24 * W / 1152));
let n = 0;
window.drawn = 0;
if (rate > 0) setInterval(() => requestAnimationFrame(() => {
  const x = (n * 37) % (W - side), y = (n * 53) % (H - side); n++;
  for (let i = 0; i < side * side; i++) img.data[((y + Math.floor(i / side)) * W + x + (i % side)) * 4] = n & 255;
  ctx.putImageData(img, 0, 0, x, y, side, side);
  window.drawn++;
}), 1000 / rate);
</script>`;
async function measureFloor(browser, url, query) {
  const page = await browser.newPage({ viewport: { width: 1152, height: 900 } });
  await page.goto(url + 'floor.html?' + query);
  await sleep(2000);
  const pid = browserPid();
  const d0 = await page.evaluate(() => window.drawn);
  const t0 = Date.now(), c0 = treeTicksByKind(pid);
  await sleep(SECONDS * 1000);
  const secs = (Date.now() - t0) / 1000, c1 = treeTicksByKind(pid);
  const d1 = await page.evaluate(() => window.drawn);
  const row = { name: `canvas ${query}`, passesPerSecond: 0,
                cpu: ((c1.sum - c0.sum) * TICK) / secs, kinds: kindsCpu(c0, c1, secs), drawsPerSecond: (d1 - d0) / secs };
  await page.close();
  return [row];
}

// variant: the page's query ('' as it ships; pace=frames, ...).
async function measurePage(browser, url, variant) {
  const page = await browser.newPage({ viewport: { width: 1152, height: 900 } });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  await page.goto(url + (variant ? '?' + variant : ''));
  const pace = variant || 'as shipped';
  await page.waitForFunction(() => window.Module && Module.bwStats && Module.bwStats().presents > 0);
  const canvas = await page.evaluate(() => ({ w: document.getElementById('canvas').width, h: document.getElementById('canvas').height }));
  const r = pictureRect(canvas.w, canvas.h);
  const at = (sx, sy) => [r.x + ((sx + 0.5) * r.w) / 640, r.y + ((sy + 0.5) * r.h) / 350];
  const click = async (sx, sy, holdMs = 0) => {
    const [x, y] = at(sx, sy);
    await page.mouse.move(x, y);
    await page.mouse.down();
    if (holdMs > 0) await sleep(holdMs);
    await page.mouse.up();
  };
  const pid = browserPid();

  async function phase(name) {
    const taskTime = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const s0 = await page.evaluate(() => Module.bwStats());
    const t0 = Date.now(), c0 = treeTicksByKind(pid), m0 = await taskTime();
    await sleep(SECONDS * 1000);
    const s1 = await page.evaluate(() => Module.bwStats());
    const t1 = Date.now(), c1 = treeTicksByKind(pid), m1 = await taskTime();
    const secs = (t1 - t0) / 1000;
    return {
      kinds: kindsCpu(c0, c1, secs),
      name: `${name}, ${pace}`,
      passesPerSecond: (s1.passes - s0.passes) / secs,
      presentsPerSecond: (s1.presents - s0.presents) / secs,
      uploadsPerSecond: (s1.uploads - s0.uploads) / secs,
      megapixelsPerSecond: (s1.uploadedPixels - s0.uploadedPixels) / secs / 1e6,
      cpu: ((c1.sum - c0.sum) * TICK) / secs,
      mainThread: ((m1 - m0) * 100) / secs,
    };
  }

  await click(320, 280);
  await page.waitForFunction(() => Module.bwStats().passes > 500);
  const idle = await phase('page, idle');
  for (const [x, y] of TO_FIRE) { await click(x, y); await sleep(400); }
  await sleep(6000);  // five placements, a second each
  await click(...GO, GO_HOLD_MS);
  await sleep(3000);
  const burning = await phase('page, burning');
  await page.screenshot({ path: path.join(os.tmpdir(), 'burnwatch-measure-page.png') });
  await page.close();
  return [idle, burning];
}

async function measureDesktop() {
  if (!DESKTOP || !fs.existsSync(DESKTOP)) return [];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'burnwatch-measure.'));
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'pipe', 'ignore'] });
  const display = await new Promise((resolve) => xvfb.stdout.once('data', (d) => resolve(':' + d.toString().trim())));
  const env = { ...process.env, DISPLAY: display };
  // Where fmap.dat is: the repository root, from which make runs this.
  const game = spawn(path.resolve(DESKTOP), [], { cwd: process.cwd(), env: { ...env, BURNWATCH_STATS: '1' },
                                                 stdio: ['ignore', 'ignore', 'pipe'] });
  // Its passes of each second, as it reports them on stderr.
  const secondsOfPasses = [];
  let errText = '';
  game.stderr.on('data', (d) => {
    errText += d;
    let nl;
    while ((nl = errText.indexOf('\n')) >= 0) {
      const m = /^burnwatch stats: passes (\d+) /.exec(errText.slice(0, nl));
      if (m) secondsOfPasses.push(Number(m[1]));
      errText = errText.slice(nl + 1);
    }
  });
  const x = (args) => execFileSync('xdotool', args, { env }).toString();
  let win = '';
  for (let i = 0; i < 300 && !win; i++) {
    try { win = x(['search', '--name', '^BURNWATCH$']).split('\n')[0]; } catch (e) { await sleep(100); }
  }
  await sleep(1500);
  const g = {};
  for (const line of x(['getwindowgeometry', '--shell', win]).split('\n')) {
    const [k, v] = line.split('=');
    if (k) g[k] = Number(v);
  }
  const r = pictureRect(g.WIDTH, g.HEIGHT);
  const click = async (sx, sy, holdMs = 0) => {
    x(['mousemove', String(Math.round(g.X + r.x + ((sx + 0.5) * r.w) / 640)), String(Math.round(g.Y + r.y + ((sy + 0.5) * r.h) / 350))]);
    x(['mousedown', '1']);
    if (holdMs > 0) await sleep(holdMs);
    x(['mouseup', '1']);
  };
  async function phase(name) {
    const t0 = Date.now(), c0 = treeTicks(game.pid), x0 = treeTicks(xvfb.pid), n0 = secondsOfPasses.length;
    await sleep(SECONDS * 1000);
    const secs = (Date.now() - t0) / 1000;
    const cpu = ((treeTicks(game.pid) - c0) * TICK) / secs, xcpu = ((treeTicks(xvfb.pid) - x0) * TICK) / secs;
    const seconds = secondsOfPasses.slice(n0);
    const passes = seconds.length ? seconds.reduce((a, b) => a + b, 0) / seconds.length : 0;
    return { name, passesPerSecond: passes, cpu, xvfb: xcpu };
  }
  try {
    await click(320, 280);
    await sleep(2000);
    const idle = await phase('desktop, idle');
    for (const [sx, sy] of TO_FIRE) { await click(sx, sy); await sleep(400); }
    await sleep(6000);
    await click(...GO, GO_HOLD_MS);
    await sleep(3000);
    const burning = await phase('desktop, burning');
    execFileSync('import', ['-window', 'root', path.join(os.tmpdir(), 'burnwatch-measure-desktop.png')], { env });
    return [idle, burning];
  } finally {
    game.kill('SIGTERM');
    xvfb.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// MEASURE_VARIANTS: the page's queries to measure, comma-separated ('-' is
// the page as it ships; default: as it ships and paced by frames);
// MEASURE_REPEAT: rounds of everything, to see how much a figure moves on a
// shared machine; MEASURE_DESKTOP=0 leaves out the desktop program.
const VARIANTS = (process.env.MEASURE_VARIANTS !== undefined ? process.env.MEASURE_VARIANTS : '-,pace=frames')
  .split(',').filter(Boolean).map((v) => (v === '-' ? '' : v));
const REPEAT = Number(process.env.MEASURE_REPEAT || 1);
// MEASURE_FLOOR: the canvases without a game, their queries separated by
// spaces ('' leaves them out).
const FLOORS = (process.env.MEASURE_FLOOR !== undefined ? process.env.MEASURE_FLOOR : 'rate=0 rate=18 rate=60')
  .split(' ').filter(Boolean);
const DESKTOP_TOO = process.env.MEASURE_DESKTOP !== '0';

(async () => {
  const server = await serve(SITE, { '/blank.html': BLANK_PAGE, '/floor.html': FLOOR_PAGE });
  const asRoot = process.getuid() === 0;
  const launch = () => chromium.launch({
    executablePath: CHROMIUM, headless: true, chromiumSandbox: !asRoot,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const url = `http://127.0.0.1:${server.address().port}/`;
  const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');
  let rows = [];
  const loads = [];
  for (let round = 1; round <= REPEAT; round++) {
    loads.push(load());
    let browser = await launch();
    try {
      for (const v of VARIANTS) rows = rows.concat((await measurePage(browser, url, v)).map((r) => ({ ...r, round })));
      await browser.close();
      // The canvases and the blank page in a chromium of their own, once its
      // start-up is over (the first half minute of a new chromium costs it
      // several % of a core).
      browser = await launch();
      await sleep(5000);
      for (const f of FLOORS) rows = rows.concat((await measureFloor(browser, url, f)).map((r) => ({ ...r, round })));
      rows = rows.concat((await measureBlank(browser, url)).map((r) => ({ ...r, round })));
    } finally {
      await browser.close();
    }
    if (DESKTOP_TOO) rows = rows.concat((await measureDesktop()).map((r) => ({ ...r, round })));
    loads.push(load());
  }
  server.close();
  const pad = (s, n) => String(s).padEnd(n);
  console.log(`${SECONDS} s a phase, ${REPEAT} round(s), 1152 x 864 picture, ${os.cpus().length} cores (${os.cpus()[0].model})`);
  console.log(`load average (1, 5, 15 min) at each round's start and end: ${loads.join(' | ')}`);
  console.log(pad('', 46) + pad('passes/s', 10) + pad('CPU %', 8) + 'apart');
  for (const r of rows) {
    let apart = r.mainThread !== undefined
      ? `page main thread ${r.mainThread.toFixed(1)}%, ${r.presentsPerSecond.toFixed(0)} frames/s, ` +
        `${r.uploadsPerSecond.toFixed(0)} canvas uploads/s of ${r.megapixelsPerSecond.toFixed(2)} Mpixel/s`
      : r.xvfb !== undefined ? `Xvfb ${r.xvfb.toFixed(1)}%`
      : r.drawsPerSecond !== undefined ? `${r.drawsPerSecond.toFixed(0)} draws/s, no game` : 'all of chromium, nothing loaded';
    if (r.kinds) apart += `; by process: ${kindsText(r.kinds)}`;
    const name = REPEAT > 1 ? `${r.round}: ${r.name}` : r.name;
    console.log(pad(name, 46) + pad(r.passesPerSecond.toFixed(0), 10) + pad(r.cpu.toFixed(1), 8) + apart);
  }
  console.log(`screens: ${path.join(os.tmpdir(), 'burnwatch-measure-page.png')}, ${path.join(os.tmpdir(), 'burnwatch-measure-desktop.png')}`);
})().catch((e) => { console.error(e); process.exit(1); });
