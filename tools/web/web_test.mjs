// The browser build in headless Chromium: a served folder, an autoplayed visit that plays a wave,
// a second visit that finds the first one's coins, a fight steered by several fingers at once, a
// second tab that says the game is open already, and screenshots at a desktop's and a phone's size.
//
//   node tools/web/web_test.mjs --dir build/web [--keep-shots DIR] [--seconds S] [--only VISITS]
//
// --only runs the named visits alone (a comma-separated list of first, second, touch, language,
// tab, versus); the visits that need the tutorial done then start from a short autoplayed visit
// that stops at the menu.
//
// It drives the system's Chromium (CHROMIUM names one, else the first chromium on PATH) through
// puppeteer-core, installed beside it by scripts/web from the lock file; no browser is downloaded.
//
// One line per check ("ok", "FAIL" or "info"), then "N passed, N failed"; the exit code is 1 when
// any check failed and 2 when the test could not run at all (a bad argument, no build, no browser).

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

// puppeteer-core, loaded in main() so that a test run without it says how to get it.
let puppeteer = null;

const here = path.dirname(fileURLToPath(import.meta.url));

// Long enough for the pilot to pass the tutorial and the menu, play a wave and reach the results:
// in the browser the menu came after 24 to 40 s of tutorial (once 116 s), the first wave some
// 40 s later, its results about 25 s after that.
const kAutoplaySeconds = 150;
// The second visit starts from the stored data and ends once it has shot the results; this
// bounds it when the pilot lingers.
const kSecondVisitSeconds = 150;
// The touch visit's run: longer than the menu, a fight and the presses take on a slow machine, so
// the run never ends under the test (which closes the page once it has its figures).
const kTouchSeconds = 120;
// How long a second tab is watched after it found the data held: long enough that a game it wrongly
// started would have drawn its first frame.
const kSecondTabWatchMs = 5000;
const kSeed = 3;
// Loading the page (download, compile, the asset file) before the game's own clock starts.
const kLoadAllowanceS = 90;
// A run counts frames: on a busy machine the browser draws them slower than 60 a second. Every
// wait follows the page's frames, and gives up only when they stop for this long (a hung page) or
// when a visit takes this many times its run's length (7.5 frames a second), whichever comes first.
const kStallS = 90;
const kSlowestBrowserFactor = 8;
// The menu is shot again once its buttons have finished rising (they are still on their way when
// play first takes a touch), the fight once the fighters have dropped in and met, the results once
// the coins have counted up.
const kMenuShotAfterMs = 1500, kFightShotAfterMs = 4000, kResultsShotAfterMs = 1500;
const kDesktop = { width: 1280, height: 720, deviceScaleFactor: 1, mobile: false, touch: false };
const kPhone = { width: 844, height: 390, deviceScaleFactor: 3, mobile: true, touch: true };
// How long the fight's frame rate is counted at the phone's size (browser frames, one game frame each).
const kRateMs = 3000;
// The match opens with "3", "2", "1", "Fight!" (2.75 s of game time) before the panel acts, and
// a press held through it is dropped when the panel comes on: ▶ is pressed anew, this many frames
// at a time, until the fighter walks.
const kTryWalkFrames = 20;
// How long the fingers stay on the panel: long enough to walk a good way and land punches. On a
// busy machine the hold goes on, the taps with it, until the walk after the first tap has shown
// itself, for at most kMaxHoldFactor times as long.
const kHoldMoveS = 3.0;
const kMaxHoldFactor = 4;
const kAttackTaps = 6;
// A tap holds its finger down for this many of the page's frames, so that the game sees it down.
const kTapFrames = 4;
// Held alone, ▶ walks about 1.3 units a second; with punches in between and an opponent in the
// way, 1.5 units from the first tap on were seen. A game that takes one finger at a time stops
// at the first tap (0.3 units seen, all before it).
const kMinWalkWhileTapping = 0.75;
// A busy machine can draw a handful of frames a second, where the fighter walks far less: the walk
// while tapping is then asked for a share of the walk with ▶ alone just before (measured for
// kAloneS), at the same pace, and never less than a clear sign of walking.
const kAloneS = 1.5;
const kShareOfAloneWalk = 0.3;
const kMinWalkEvidence = 0.1;
function walkWanted(aloneRate, tappingS) {
  return Math.max(kMinWalkEvidence, Math.min(kMinWalkWhileTapping, kShareOfAloneWalk * aloneRate * tappingS));
}
const kBuildFiles = ['ragbrawl.html', 'ragbrawl.js', 'ragbrawl.wasm', 'ragbrawl.data'];
const kOptionalFiles = ['ragbrawl.worker.js'];  // a threaded build's worker
// Versus on one touch screen: two people, each on the buttons of their own half.
const kVersusButtons = ['ButtonJoinTouchLeft', 'ButtonJoinTouchRight', 'ButtonVersusFill', 'ButtonVersusStart',
  'ButtonTouch0Left', 'ButtonTouch0Right', 'ButtonTouch0Attack', 'ButtonTouch1Left', 'ButtonTouch1Right', 'ButtonTouch1Attack'];
// The versus touch visit: the join screen, two people's fight, before the run ends.
const kVersusTouchSeconds = 60;
// Each person walks this long, both at once, while the other taps attack; each fighter gets at
// least this far along the arena (a ledge or a wall may stop one walk, so it walks both ways).
const kVersusHoldS = 2.5, kMinVersusTravel = 0.3;
// The match screen as the hud_screen probe tells it.
const kHudWeaponChoice = 1, kHudFight = 2, kHudResults = 3;

const kVisits = ['first', 'second', 'touch', 'language', 'tab', 'versus'];

function usage(message) {
  if (message) console.error(`web_test: ${message}`);
  console.error(`usage: node tools/web/web_test.mjs --dir BUILD_DIR [--keep-shots DIR] [--seconds S] [--only ${kVisits.join(',')}]`);
  process.exit(2);
}

function parseArgs(argv) {
  const o = { dir: null, keepShots: null, seconds: kAutoplaySeconds, only: null };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => { if (i + 1 >= argv.length) usage(`${a} needs a value`); return argv[++i]; };
    if (a === '--dir') o.dir = value();
    else if (a === '--keep-shots') o.keepShots = value();
    else if (a === '--only') {
      o.only = new Set(value().split(',').map((v) => v.trim()).filter(Boolean));
      const unknown = [...o.only].filter((v) => !kVisits.includes(v));
      if (unknown.length || !o.only.size) usage(`--only takes a list of ${kVisits.join(', ')}${unknown.length ? `, not ${unknown.join(', ')}` : ''}`);
    }
    else if (a === '--seconds') {
      o.seconds = Number(value());
      if (!Number.isFinite(o.seconds) || o.seconds < 10 || o.seconds > 3600) usage('--seconds must be a number from 10 to 3600');
    } else if (a === '--help' || a === '-h') usage();
    else usage(`unknown argument '${a}'`);
  }
  if (!o.dir) usage('--dir is required');
  return o;
}

// ------------------------------------------------------------------------------------------------
// The browser: the system's Chromium (never one downloaded), driven by puppeteer-core, one browser
// per visit on the visit's profile folder (a fresh temporary one when none is given).

// Flags this machine's Chromium needs in a test: no display, no GPU (WebGL drawn by SwiftShader), no
// traffic of its own (QUIC, component and background updates, sync), and a page nobody looks at
// that keeps its full frame rate and timers and may start sound without a gesture.
const kChromiumFlags = [
  '--disable-gpu', '--enable-unsafe-swiftshader', '--disable-quic', '--no-first-run', '--no-default-browser-check',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
  '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
  '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--hide-scrollbars',
];
// Chromium needs a moment to start on a busy machine, more when its profile is new; one protocol
// call it does not answer in this long (a screenshot of a phone's 2532 × 1170 pixels included) is
// taken as a hung browser.
const kLaunchTimeoutMs = 60000, kProtocolTimeoutMs = 60000, kNavigateTimeoutMs = 60000;
// A phone takes this many fingers at once.
const kMaxTouchPoints = 10;
const kStderrTailLines = 30;

// The browser to drive: $CHROMIUM, else the first chromium on PATH; null when there is none.
function isProgram(file) {
  try { fs.accessSync(file, fs.constants.X_OK); return fs.statSync(file).isFile(); } catch { return false; }
}
function findChromium() {
  if (process.env.CHROMIUM) return isProgram(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = path.join(dir || '.', name);
      if (isProgram(file)) return file;
    }
  }
  return null;
}

// One browser on one page, with what the page said: console messages (the browser's own log
// entries, a failed download among them, arrive as console messages too) and uncaught exceptions.
class Tab {
  static async open({ chromium, viewport, profile = null, extraArgs = [] }) {
    // The sandbox cannot start as root (as in a container or CI): only then is it turned off.
    const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
    const browser = await puppeteer.launch({
      executablePath: chromium, headless: true, userDataDir: profile ?? undefined,
      args: [...kChromiumFlags, ...(asRoot ? ['--no-sandbox'] : []), `--window-size=${viewport.width},${viewport.height}`, ...extraArgs],
      defaultViewport: null, timeout: kLaunchTimeoutMs, protocolTimeout: kProtocolTimeoutMs,
    });
    const t = new Tab(browser);
    try {
      const [page] = await browser.pages();
      t.page = page ?? await browser.newPage();
      t.page.on('console', (m) => t.console.push({ type: m.type(), text: m.text(), url: m.location()?.url }));
      t.page.on('pageerror', (e) => t.exceptions.push({ text: e instanceof Error ? (e.stack || e.message) : String(e) }));
      t.page.on('error', (e) => t.exceptions.push({ text: `the page crashed (${e.message}); the tail of chromium's standard error:\n${t.stderrTail()}` }));
      await t.page.setViewport({ width: viewport.width, height: viewport.height, deviceScaleFactor: viewport.deviceScaleFactor ?? 1,
        isMobile: !!viewport.mobile, hasTouch: !!viewport.touch, isLandscape: viewport.width > viewport.height });
      if (viewport.touch) {
        const cdp = await t.page.createCDPSession();
        await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: kMaxTouchPoints });
        await cdp.detach();
      }
    } catch (e) {
      await t.close();
      throw e;
    }
    return t;
  }

  constructor(browser) {
    this.browser = browser;
    this.console = [];
    this.exceptions = [];
    this.touches = new Map();  // finger id -> { handle, x, y }
    this.stderr = [];
    browser.process()?.stderr?.on('data', (d) => {
      this.stderr.push(...String(d).split('\n').filter(Boolean));
      if (this.stderr.length > 4 * kStderrTailLines) this.stderr.splice(0, this.stderr.length - kStderrTailLines);
    });
  }

  // Without a system bus (as in a container) every start logs the same dbus complaints: noise.
  stderrTail() { return this.stderr.filter((l) => !/dbus\/(bus|object_proxy)\.cc/.test(l)).slice(-kStderrTailLines).join('\n'); }

  async navigate(url) {
    const r = await this.page.goto(url, { waitUntil: 'load', timeout: kNavigateTimeoutMs });
    if (r && !r.ok()) throw new Error(`cannot open ${url}: HTTP ${r.status()}`);
  }

  // Sets which fingers are down and where, in CSS pixels: {id: {x, y}} for every finger that is to
  // be down afterwards. Fingers missing from it lift, new ones press, the rest move.
  async setTouches(fingers) {
    const next = new Map(Object.entries(fingers).map(([id, p]) => [Number(id), p]));
    for (const [id, f] of [...this.touches]) {
      if (!next.has(id)) { this.touches.delete(id); await f.handle.end(); }
    }
    for (const [id, p] of next) {
      const f = this.touches.get(id);
      if (!f) this.touches.set(id, { handle: await this.page.touchscreen.touchStart(p.x, p.y), x: p.x, y: p.y });
      else if (f.x !== p.x || f.y !== p.y) { await f.handle.move(p.x, p.y); f.x = p.x; f.y = p.y; }
    }
  }

  // Ends the browser (politely, so the profile is written out; puppeteer kills it when that fails).
  async close() {
    if (this.closed) return;
    this.closed = true;
    await this.browser.close().catch(() => { this.browser.process()?.kill('SIGKILL'); });
  }
}

// ------------------------------------------------------------------------------------------------
// Results

const results = { passed: 0, failed: 0 };
function ok(name, detail = '') { results.passed++; console.log(`ok   ${name}${detail ? `: ${detail}` : ''}`); }
function fail(name, detail) { results.failed++; console.log(`FAIL ${name}: ${detail}`); }
function info(name, detail) { console.log(`info ${name}: ${detail}`); }
function check(name, good, detail) { if (good) ok(name, detail); else fail(name, detail); return good; }


function kb(n) { return `${(n / 1024).toFixed(0)} KiB`; }
function size(n) { return n >= 1e6 ? `${(n / 1e6).toFixed(2)} MB` : `${(n / 1e3).toFixed(1)} kB`; }

// ------------------------------------------------------------------------------------------------
// The page's frames: counted by the page itself, so that every wait can tell a slow page from a
// stuck one and a failure can say how fast the page ran.

const kFrameCounter = 'window.ragbrawlTestFrames = 0; (function tick() { window.ragbrawlTestFrames++; requestAnimationFrame(tick); })();';

async function pageFrames(b) { return (await b.page.evaluate('window.ragbrawlTestFrames ?? 0')) || 0; }

// Follows one visit's frames from its navigation on. `check(what)` throws when the page threw,
// when its frames have stopped for kStallS, or when the visit has passed its hard limit; `figures()`
// says how the page ran.
class Watch {
  constructor(b, label, limitS) {
    this.b = b;
    this.label = label;
    this.limitS = limitS;
    this.t0 = Date.now();
    this.drawn = 0;
    this.lastMove = Date.now();
  }
  async update() {
    const f = await pageFrames(this.b);
    if (f !== this.drawn) { this.drawn = f; this.lastMove = Date.now(); }
    return f;
  }
  figures() {
    const s = (Date.now() - this.t0) / 1000;
    return `the page drew ${this.drawn} frames in ${s.toFixed(0)} s, ${(this.drawn / Math.max(s, 0.001)).toFixed(1)} a second`;
  }
  async check(what) {
    await this.update();
    const e = this.b.exceptions[0];
    if (e) throw new Error(`${this.label}: the page threw while waiting for ${what}: ${e.text.split('\n').slice(0, 3).join(' | ')}`);
    if (Date.now() - this.lastMove > kStallS * 1000) throw new Error(`${this.label}: the page drew no frame for ${kStallS} s while waiting for ${what} (${this.figures()})`);
    if (Date.now() - this.t0 > this.limitS * 1000) throw new Error(`${this.label}: still waiting for ${what} after ${this.limitS.toFixed(0)} s (${this.figures()})`);
  }
  // Waits until `cond()` holds, through check(); a run that has ended while waiting fails at once.
  async until(what, cond) {
    while (!(await cond())) {
      await this.check(`${what} (probes now: ${JSON.stringify(await liveProbes(this.b))})`);
      if (await this.b.page.evaluate('window.ragbrawlDone === true')) throw new Error(`${this.label}: the run ended while waiting for ${what} (${this.figures()})`);
      await sleep(200);
    }
  }
  // Waits until the page has drawn `n` more frames.
  async waitFrames(n, what) {
    const until = (await this.update()) + n;
    while ((await this.update()) < until) { await this.check(what); await sleep(20); }
  }
}

// ------------------------------------------------------------------------------------------------
// The server

async function startServer(dir) {
  const proc = spawn('python3', [path.join(here, 'serve.py'), '--dir', dir, '--port', '0', '--quiet'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  proc.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`serve.py printed no address in 10 s; its standard error: ${stderr}`)), 10000);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /serving .* on (http:\/\/\S+\/)/.exec(out);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`serve.py ended (code ${code}): ${stderr.trim()}`)); });
    proc.on('error', (e) => { clearTimeout(timer); reject(new Error(`cannot start python3 for serve.py: ${e.message}`)); });
  });
  process.on('exit', () => proc.kill('SIGKILL'));
  return { url, stop: () => proc.kill('SIGTERM') };
}

function head(url) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method: 'HEAD' }, (res) => { res.resume(); resolve(res); });
    req.setTimeout(10000, () => req.destroy(new Error(`${url} did not answer in 10 s`)));
    req.on('error', reject);
    req.end();
  });
}

async function checkServer(base) {
  const problems = [];
  for (const [file, type] of [['ragbrawl.wasm', 'application/wasm'], ['ragbrawl.html', 'text/html'], ['ragbrawl.js', 'text/javascript']]) {
    const res = await head(base + file);
    const h = res.headers;
    if (res.statusCode !== 200) problems.push(`${file}: HTTP ${res.statusCode}`);
    if (!String(h['content-type']).startsWith(type)) problems.push(`${file}: Content-Type ${h['content-type']}, not ${type}`);
    if (h['cross-origin-opener-policy'] !== 'same-origin') problems.push(`${file}: no Cross-Origin-Opener-Policy: same-origin`);
    if (h['cross-origin-embedder-policy'] !== 'require-corp') problems.push(`${file}: no Cross-Origin-Embedder-Policy: require-corp`);
    if (h['cross-origin-resource-policy'] !== 'same-origin') problems.push(`${file}: no Cross-Origin-Resource-Policy: same-origin`);
    if (!/no-store/.test(h['cache-control'] || '')) problems.push(`${file}: Cache-Control ${h['cache-control']}, a reload could miss a new build`);
  }
  check('serve', problems.length === 0, problems.length ? problems.join('; ') : `COOP/COEP/CORP, application/wasm, no-store from ${base}`);
}

// ------------------------------------------------------------------------------------------------
// A visit: one browser on the game's page until the run prints its report.

function pageUrl(base, params) {
  return `${base}ragbrawl.html?${new URLSearchParams(params)}`;
}

// The page's own words about trouble: console errors, uncaught exceptions, the browser's error
// log entries (a failed download is one). The browser's own request for a site icon is not the page's.
function troubles(b) {
  const browsersOwn = (m) => /\/favicon\.ico$/.test(m.url || '');
  return [
    ...b.console.filter((m) => (m.type === 'error' || m.type === 'assert') && !browsersOwn(m))
      .map((m) => `console.${m.type}: ${m.text}${m.url ? ` (${m.url})` : ''}`),
    ...b.exceptions.map((e) => `exception: ${e.text.split('\n')[0]}`),
  ];
}

// The report, whichever way the page gave it: window.ragbrawlReport, and one console line that
// holds the JSON object.
async function readReport(b) {
  const fromWindow = await b.page.evaluate('window.ragbrawlReport ?? null');
  const line = [...b.console].reverse().find((m) => m.type === 'log' && /^\s*\{[\s\S]*"frames"[\s\S]*\}\s*$/.test(m.text));
  let fromConsole = null;
  if (line) { try { fromConsole = JSON.parse(line.text); } catch { /* a line that only looks like it */ } }
  return { fromWindow, fromConsole, report: fromWindow || fromConsole };
}

// The probes of the running game, when the page offers them.
async function liveProbes(b) {
  return b.page.evaluate('typeof window.ragbrawlProbes === "function" ? window.ragbrawlProbes() : null');
}

async function shoot(b, opts, label, screen) {
  const png = await b.page.screenshot(opts.keepShots ? { path: path.join(opts.keepShots, `${label}-${screen}.png`) } : {});
  return png.length;
}

const kScreenNames = { [kHudWeaponChoice]: 'weapon choice', [kHudFight]: 'fight', [kHudResults]: 'results' };

// Follows an autoplayed run until it ends, with `untilShots` until the three screens are shot, with
// `untilMenu` until the pilot has reached the main menu.
// The live probes tell the screens: the menu once it has stood a moment, a fight a few seconds
// in, the results once their panel is up.
async function followRun(b, watch, { seconds, opts, label, untilShots, untilMenu }) {
  const t0 = Date.now();
  const run = { shots: {}, timeline: [], probesOffered: null, live: null, done: false };
  let menuSince = null, menuSettled = false, fightSince = null, lastScreen = null;
  for (;;) {
    run.done = await b.page.evaluate('window.ragbrawlDone === true');
    if (run.done) return run;
    // An exception means the game stopped: waiting on would only run into the time-out.
    await watch.check(`the end of the ${seconds} s run (screens so far: ${run.timeline.join(', ') || 'none'})`);
    run.probesOffered ??= (await b.page.evaluate('typeof window.ragbrawlProbes')) === 'function';
    const p = run.probesOffered ? await liveProbes(b) : null;  // null until the game's first frame
    if (p) {
      run.live = p;
      const hud = p.hud_screen;
      const screen = p.menu_ready === 1 ? 'menu' : kScreenNames[hud];
      if (screen && screen !== lastScreen) run.timeline.push(`${screen} ${((Date.now() - t0) / 1000).toFixed(0)} s`);
      lastScreen = screen ?? lastScreen;
      const shots = run.shots;
      // The pilot may leave the menu at once: the first sight of it is kept until a settled one.
      if (p.menu_ready === 1) menuSince ??= Date.now(); else menuSince = null;
      if (!shots.menu && menuSince) shots.menu = await shoot(b, opts, label, 'menu');
      if (!menuSettled && menuSince && Date.now() - menuSince > kMenuShotAfterMs) { shots.menu = await shoot(b, opts, label, 'menu'); menuSettled = true; }
      if (hud === kHudFight) fightSince ??= Date.now(); else fightSince = null;
      if (!shots.fight && fightSince && Date.now() - fightSince > kFightShotAfterMs) shots.fight = await shoot(b, opts, label, 'fight');
      if (!shots.results && hud === kHudResults) { await sleep(kResultsShotAfterMs); shots.results = await shoot(b, opts, label, 'results'); }
      if (untilShots && shots.menu && shots.fight && shots.results) return run;
      if (untilMenu && p.menu_ready === 1) return run;
    }
    await sleep(250);
  }
}

// The page writes its data folder back to the browser's storage a moment after each change: a
// visit closes only once nothing is waiting to be written, or the next visit could miss it.
const kDataWrittenBack = '(() => { const d = typeof Module === "object" && Module.ragbrawlData; '
  + 'return !d || !d.stored || (!d.syncing && !d.pending && !d.timer); })()';

async function dataWrittenBack(b, watch) {
  while (!(await b.page.evaluate(kDataWrittenBack))) { await watch.check('the data folder written back to the browser\'s storage'); await sleep(100); }
}

async function autoplayVisit({ base, profile, viewport, seconds, opts, label, untilShots = false, untilMenu = false }) {
  const b = await Tab.open({ chromium: opts.chromium, viewport, profile });
  try {
    await b.page.evaluateOnNewDocument(kFrameCounter);
    const started = Date.now();
    const watch = new Watch(b, label, kLoadAllowanceS + seconds * kSlowestBrowserFactor);
    await b.navigate(pageUrl(base, { autoplay: 1, seconds, seed: kSeed }));
    const isolated = await b.page.evaluate('crossOriginIsolated');
    const run = await followRun(b, watch, { seconds, opts, label, untilShots, untilMenu });
    const { fromWindow, fromConsole, report } = run.done ? await readReport(b) : {};
    const exitCode = await b.page.evaluate('window.ragbrawlExitCode ?? null');
    await dataWrittenBack(b, watch);
    return { ...run, report, fromWindow, fromConsole, exitCode, isolated, wall: (Date.now() - started) / 1000, troubles: troubles(b),
             pace: watch.figures() };
  } finally {
    await b.close();
  }
}

// A fresh profile in a browser set to `lang`, at `params`: the language the game speaks
// (the probe text_language, 0 中文, 1 English, 2 Tiếng Việt) once its first frame is drawn.
async function languageVisit({ base, lang, params, opts }) {
  const b = await Tab.open({ chromium: opts.chromium, viewport: kDesktop, extraArgs: [`--lang=${lang}`, `--accept-lang=${lang}`] });
  try {
    await b.navigate(pageUrl(base, { seconds: 30, ...params }));
    const languages = await b.page.evaluate('JSON.stringify(navigator.languages)');
    const deadline = Date.now() + 90_000;
    for (;;) {
      const p = await liveProbes(b);
      if (p && p.text_language !== undefined) return { language: p.text_language, untranslated: p.untranslated_texts ?? 0, languages, troubles: troubles(b) };
      if (Date.now() > deadline) throw new Error(`no text_language probe after 90 s (navigator.languages ${languages})`);
      await sleep(500);
    }
  } finally {
    await b.close();
  }
}

// Waits until a page expression holds, as long as a page takes to load.
async function waitForPage(b, expression, what) {
  await b.page.waitForFunction(expression, { polling: 200, timeout: kLoadAllowanceS * 1000 })
    .catch((e) => { throw new Error(`waiting for ${what}: ${e.message}`); });
}

// A second tab on the data of a running game: the game's page with an embedded copy of itself (a
// frame of the same site shares the tab's storage and its locks). The copy must say so on its page
// and never start; the first plays on.
async function secondTabVisit({ base, profile, opts }) {
  const b = await Tab.open({ chromium: opts.chromium, viewport: kDesktop, profile });
  try {
    await b.navigate(pageUrl(base, { seconds: kSecondVisitSeconds, seed: kSeed }));
    await waitForPage(b, 'typeof window.ragbrawlProbes === "function" && window.ragbrawlProbes() !== null', 'the first tab\'s game');
    await b.page.evaluate(`(() => { const f = document.createElement('iframe'); f.id = 'secondTab';
      f.src = ${JSON.stringify(pageUrl(base, { seconds: kSecondVisitSeconds, seed: kSeed }))}; document.body.appendChild(f); return true; })()`);
    const frame = "document.getElementById('secondTab').contentWindow";
    await waitForPage(b, `(() => { const w = ${frame}; return !!(w && w.Module && w.Module.ragbrawlSecondTab); })()`, 'the second tab finding the data held');
    await sleep(kSecondTabWatchMs);
    const started = await b.page.evaluate(`(() => { const w = ${frame}; return typeof w.ragbrawlProbes === 'function' && w.ragbrawlProbes() !== null; })()`);
    const says = await b.page.evaluate(`${frame}.document.body.innerText`);
    const firstPlays = (await liveProbes(b)) !== null && !(await b.page.evaluate('window.ragbrawlDone === true && (window.ragbrawlExitCode ?? 0) !== 0'));
    return { started, says, firstPlays, troubles: troubles(b) };
  } finally {
    await b.close();
  }
}

// ------------------------------------------------------------------------------------------------
// Where a button is: the game says where it drew it (window.ragbrawlButton), in its own pixels from
// the bottom left; the canvas maps them to the page. A button the game does not show (a panel still
// coming in, the control panel during the count-down) has no place to press: the test waits until
// it is shown and stands still, as a person would, and fails when it never is.

// A button that has stood within this many of the game's pixels over kButtonStillFrames of the
// page's frames has finished coming in (a tween carries a rising button further than that a frame).
const kButtonStillPixels = 1.5, kButtonStillFrames = 3;
// Longer than any panel's entrance or the match's count-down at a few frames a second.
const kButtonWaitS = 60;

async function buttonOnPage(b, name) {
  return b.page.evaluate(`(() => { const c = document.querySelector('canvas');
    const s = typeof window.ragbrawlButton === 'function' ? window.ragbrawlButton(${JSON.stringify(name)}) : undefined;
    if (s === undefined) return { missing: true };
    if (!c || !s || !(s.width > 0 && s.height > 0)) return null;
    const r = c.getBoundingClientRect();
    return { x: r.left + s.x * r.width / s.width, y: r.top + (s.height - s.y) * r.height / s.height, gameX: s.x, gameY: s.y }; })()`);
}

async function screenPoint(b, watch, name) {
  const t0 = Date.now();
  let last = null;
  for (;;) {
    const at = await buttonOnPage(b, name);
    if (at?.missing) throw new Error('the page has no window.ragbrawlButton() to say where its buttons are');
    if (at && last && Math.hypot(at.gameX - last.gameX, at.gameY - last.gameY) <= kButtonStillPixels) return { x: at.x, y: at.y };
    last = at;
    const what = `${name} on screen${at ? ', standing still' : ''}`;
    if (Date.now() - t0 > kButtonWaitS * 1000) throw new Error(`${watch.label}: the game showed no ${what} in ${kButtonWaitS} s (probes now: ${JSON.stringify(await liveProbes(b))}; ${watch.figures()})`);
    if (at) await watch.waitFrames(kButtonStillFrames, what);
    else { await watch.check(what); await sleep(100); }
  }
}

async function tapWith(b, watch, name, finger = 0) {
  const p = await screenPoint(b, watch, name);
  await b.setTouches({ [finger]: p });
  await watch.waitFrames(kTapFrames, `a tap on ${name}`);
  await b.setTouches({});
}

// The touch visit: the stored data of the first visits (tutorial done), no pilot, a phone's
// screen with real touch events. Play from the menu, start the match, then hold ▶ with one finger
// while another taps attack.
async function touchVisit({ base, profile, opts }) {
  const b = await Tab.open({ chromium: opts.chromium, viewport: kPhone, profile });
  try {
    await b.page.evaluateOnNewDocument(kFrameCounter);
    const watch = new Watch(b, 'touch', kLoadAllowanceS + kTouchSeconds * kSlowestBrowserFactor);
    await b.navigate(pageUrl(base, { seconds: kTouchSeconds, seed: kSeed }));
    const need = [];
    if (await b.page.evaluate('typeof window.ragbrawlProbes') !== 'function') need.push('window.ragbrawlProbes()');
    if (need.length) return { missing: need, troubles: troubles(b) };
    const probe = async (name) => (await liveProbes(b))?.[name];
    const until = (what, cond) => watch.until(what, cond);
    await until('the main menu', async () => (await probe('menu_ready')) === 1);
    await sleep(kMenuShotAfterMs);
    if (opts.keepShots) await shoot(b, opts, 'touch-phone', 'menu');
    await tapWith(b, watch, 'ButtonPlay');
    await until('the weapon choice or the fight', async () => [kHudWeaponChoice, kHudFight].includes(await probe('hud_screen')));
    if ((await probe('hud_screen')) === kHudWeaponChoice) {
      await sleep(500);
      await tapWith(b, watch, 'ButtonStart');
      await until('the fight', async () => (await probe('hud_screen')) === kHudFight);
    }
    const walk = async () => (await probe('player_walk_distance')) ?? 0;
    // Through the count-down the panel is away: ▶ is pressed once it shows, anew until the fighter
    // walks (a press held as the panel comes on may be dropped).
    let presses = 0, move = null;
    for (;;) {
      move = await screenPoint(b, watch, 'ButtonRight');
      const from = await walk();
      await b.setTouches({ 1: move });
      ++presses;
      await watch.waitFrames(kTryWalkFrames, 'the fight to take a press of ▶');
      if ((await walk()) > from) break;
      await b.setTouches({});
      await watch.waitFrames(2, 'a finger lifted from ▶');
    }
    const attack = await screenPoint(b, watch, 'ButtonAttack');
    const before = await liveProbes(b);
    const aloneStarted = Date.now();
    await sleep(kAloneS * 1000);
    const aloneS = (Date.now() - aloneStarted) / 1000, walkedAlone = (await walk()) - (before.player_walk_distance ?? 0);
    const holdStarted = Date.now();
    const heldS = () => (Date.now() - holdStarted) / 1000;
    const tapEveryMs = kHoldMoveS * 1000 / (kAttackTaps + 1);
    let firstTap = null, taps = 0;
    // The taps go on, ▶ held, for the hold's time; on a slow page beyond it (up to kMaxHoldFactor
    // times) while the walk since the first tap is still short of what the check asks for.
    for (;;) {
      await sleep(tapEveryMs * 0.6);
      firstTap ??= await liveProbes(b);
      await b.setTouches({ 1: move, 2: attack });
      ++taps;
      await watch.waitFrames(kTapFrames, 'an attack tap');
      await sleep(tapEveryMs * 0.4);
      await b.setTouches({ 1: move });
      const walkedSinceTap = (await walk()) - (firstTap.player_walk_distance ?? 0);
      if (heldS() >= kHoldMoveS && taps >= kAttackTaps && walkedSinceTap >= walkWanted(walkedAlone / aloneS, heldS())) break;
      if (heldS() >= kHoldMoveS * kMaxHoldFactor) break;
      await watch.check('the taps with ▶ held');
    }
    await sleep(tapEveryMs);
    const held = heldS();
    if (opts.keepShots) await shoot(b, opts, 'touch-phone', 'fight');
    await b.setTouches({});
    await sleep(300);
    const after = await liveProbes(b);
    // The fight's frame rate at the phone's size, once the fingers are up (so the hold above keeps
    // its timing), and what the canvas draws.
    const rate = await b.page.evaluate(`new Promise((done) => {
      const c = document.querySelector('canvas'); let n = 0; const t0 = performance.now();
      const step = (t) => { ++n; if (t - t0 < ${kRateMs}) requestAnimationFrame(step);
        else done({ fps: n * 1000 / (t - t0), width: c ? c.width : 0, height: c ? c.height : 0 }); };
      requestAnimationFrame(step); })`);
    return { before, firstTap, after, rate, presses, taps, heldS: held, walkedAlone, aloneS, pace: watch.figures(), troubles: troubles(b) };
  } finally {
    await b.close();
  }
}

// The versus touch visit: the stored data of the first visits, no pilot, a phone's screen held by
// two people. Each takes one half on the join screen, the match starts with the free slots empty,
// then both walk at once on their own half's buttons, one way and then the other, tapping attack.
async function versusTouchVisit({ base, profile, opts }) {
  const b = await Tab.open({ chromium: opts.chromium, viewport: kPhone, profile });
  try {
    await b.page.evaluateOnNewDocument(kFrameCounter);
    const watch = new Watch(b, 'versus touch', kLoadAllowanceS + kVersusTouchSeconds * kSlowestBrowserFactor);
    await b.navigate(pageUrl(base, { seconds: kVersusTouchSeconds, seed: kSeed }));
    if (await b.page.evaluate('typeof window.ragbrawlProbes') !== 'function') return { missing: ['window.ragbrawlProbes()'], troubles: troubles(b) };
    const probe = async (name) => (await liveProbes(b))?.[name];
    const until = (what, cond) => watch.until(what, cond);
    const tap = (b, name, finger) => tapWith(b, watch, name, finger);
    await until('the main menu', async () => (await probe('menu_ready')) === 1);
    await sleep(kMenuShotAfterMs);
    await tap(b, 'ButtonVersus');
    await sleep(800);
    await tap(b, 'ButtonJoinTouchLeft', 1);
    await sleep(300);
    await tap(b, 'ButtonJoinTouchRight', 2);
    await sleep(300);
    await tap(b, 'ButtonVersusFill');
    await sleep(300);
    if (opts.keepShots) await shoot(b, opts, 'versus-phone', 'join');
    await tap(b, 'ButtonVersusStart');
    await until('the versus fight', async () => (await probe('versus_fighting')) === 1);
    await sleep(1000);  // the fighters land from their spawn points
    const pts = {};
    for (const name of kVersusButtons.slice(4)) pts[name] = await screenPoint(b, watch, name);
    const before = await liveProbes(b);
    // Half 0 walks right and half 1 left, then the other way; each taps its attack now and then.
    for (const [walk0, walk1] of [['ButtonTouch0Right', 'ButtonTouch1Left'], ['ButtonTouch0Left', 'ButtonTouch1Right']]) {
      const steps = 5;
      for (let i = 0; i < steps; ++i) {
        await b.setTouches({ 1: pts[walk0], 2: pts[walk1] });
        await sleep((kVersusHoldS * 1000) / steps * 0.6);
        // Both people's buttons held, early in the round.
        if (opts.keepShots && i === 1 && walk0 === 'ButtonTouch0Right') await shoot(b, opts, 'versus-phone', 'fight');
        await b.setTouches({ 1: pts[walk0], 2: pts[walk1], 3: pts[i % 2 ? 'ButtonTouch0Attack' : 'ButtonTouch1Attack'] });
        await sleep((kVersusHoldS * 1000) / steps * 0.4);
      }
    }
    await b.setTouches({});
    await sleep(300);
    const after = await liveProbes(b);
    return { before, after, troubles: troubles(b) };
  } finally {
    await b.close();
  }
}

// ------------------------------------------------------------------------------------------------

function gzipSize(file) { return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length; }

const fixed = (n, digits = 0) => (typeof n === 'number' ? n.toFixed(digits) : String(n));

function frameLine(label, v) {
  const r = v.report, fu = r.frame_us || {};
  info(`${label}: frames`, `median ${fixed(fu.median)} µs, p99 ${fixed(fu.p99)} µs, max ${fixed(fu.max)} µs over ${r.frames} frames `
    + `(${fixed(r.sim_seconds, 1)} s of game in ${fixed(r.wall_seconds, 1)} s); first_frame_ms ${fixed(r.first_frame_ms)}, `
    + `first_menu_frame_ms ${fixed(r.first_menu_frame_ms)}, rss_mb ${fixed(r.rss_mb)}`);
}

function reportProbes(r) { return r && typeof r.probes === 'object' && r.probes ? r.probes : null; }

async function main() {
  const opts = parseArgs(process.argv.slice(2));
  const dir = path.resolve(opts.dir);
  const missing = kBuildFiles.filter((f) => !fs.existsSync(path.join(dir, f)));
  if (missing.length) {
    console.error(`web_test: ${dir} lacks ${missing.join(', ')}: build the browser build first (scripts/web)`);
    process.exit(2);
  }
  try {
    ({ default: puppeteer } = await import('puppeteer-core'));
  } catch (e) {
    console.error(`web_test: cannot load puppeteer-core (${e.message.split('\n')[0]}): scripts/web test installs it (npm ci in tools/web)`);
    process.exit(2);
  }
  opts.chromium = findChromium();
  if (!opts.chromium) {
    console.error(process.env.CHROMIUM ? `web_test: CHROMIUM names ${process.env.CHROMIUM}, which is no program`
      : 'web_test: no chromium on PATH: install Debian\'s (apt-get install chromium), or set CHROMIUM to a Chromium to drive');
    process.exit(2);
  }
  if (opts.keepShots) fs.mkdirSync(opts.keepShots, { recursive: true });
  const shipped = [...kBuildFiles, ...kOptionalFiles.filter((f) => fs.existsSync(path.join(dir, f)))];
  info('sizes', shipped.map((f) => { const p = path.join(dir, f); return `${f} ${size(fs.statSync(p).size)} (gzip -9 ${size(gzipSize(p))})`; }).join(', '));

  const server = await startServer(dir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ragbrawl-web-profile-'));
  process.on('exit', () => fs.rmSync(profile, { recursive: true, force: true }));
  try {
    await checkServer(server.url);

    const runs = (visit) => !opts.only || opts.only.has(visit);
    // 1. A fresh profile, the pilot through the tutorial and the menu into a match.
    const t0 = Date.now();
    let coins1 = null;
    const v1 = runs('first') ? await autoplayVisit({ base: server.url, profile, viewport: kDesktop, seconds: opts.seconds, opts, label: 'desktop' }).catch((e) => ({ error: e })) : null;
    if (!v1) {
      // The visits chosen alone start where a player who finished the tutorial stands.
      const setUp = await autoplayVisit({ base: server.url, profile, viewport: kDesktop, seconds: opts.seconds, opts, label: 'set-up', untilMenu: true }).catch((e) => ({ error: e }));
      if (setUp.error) fail('set-up visit', setUp.error.message);
      else { coins1 = setUp.live?.coins ?? null; info('set-up visit', `the pilot reached the menu with ${coins1} coins; ${setUp.pace}`); }
    } else if (v1.error) fail('first visit', v1.error.message);
    else {
      const p = reportProbes(v1.report);
      check('first visit: cross-origin isolated', v1.isolated === true, `crossOriginIsolated ${v1.isolated}`);
      check('first visit: report', !!p && v1.fromWindow && v1.fromConsole && (v1.exitCode ?? 0) === 0,
        `window.ragbrawlReport ${v1.fromWindow ? 'set' : 'missing'}, console JSON line ${v1.fromConsole ? 'found' : 'missing'}, exit code ${v1.exitCode ?? 'not given'}, ${(v1.wall).toFixed(0)} s in the browser`);
      if (p) {
        check('first visit: a wave played', p.waves >= 1, `waves ${p.waves}, matches ${p.matches}, wins ${p.wins}, losses ${p.losses}, scene ${v1.report.scene}; `
          + `screens ${v1.timeline.join(', ') || 'none'}; ${v1.pace}`);
        check('first visit: nan_count 0', p.nan_count === 0, `nan_count ${p.nan_count}`);
        coins1 = p.coins;
        info('first visit: coins', `coins ${p.coins} (coins_start ${p.coins_start}, earned ${p.coins_earned}, tutorial ${p.tutorial_coins})`);
        frameLine('first visit', v1);
      }
      check('first visit: no console error or exception', v1.troubles.length === 0, v1.troubles.length ? v1.troubles.slice(0, 5).join(' || ') : 'none');
    }

    // 2. The same profile again, at a phone's size, until its three screens are shot: the stored
    // coins are what the first visit left (the pilot's coins_start, live or from the report).
    const v2 = !runs('second') ? null : await autoplayVisit({ base: server.url, profile, viewport: kPhone, seconds: kSecondVisitSeconds, opts, label: 'phone', untilShots: true }).catch((e) => ({ error: e }));
    if (!v2) { /* not chosen */ } else if (v2.error) fail('second visit', v2.error.message);
    else {
      const p = reportProbes(v2.report) ?? v2.live;
      if (!p) fail('second visit: stored coins', 'neither a report nor live probes to read coins_start from');
      else {
        check('second visit: finds the first visit\'s coins', coins1 !== null && p.coins_start === coins1,
          `coins_start ${p.coins_start}, the first visit ended with ${coins1}; tutorial_step ${p.tutorial_step ?? 'absent (not replayed)'}; ${v2.pace}`);
        check('second visit: nan_count 0', p.nan_count === 0, `nan_count ${p.nan_count}`);
      }
      if (v2.report) frameLine('second visit', v2);
      else info('second visit', `closed after ${v2.wall.toFixed(0)} s, once its screens were shot`);
      check('second visit: no console error or exception', v2.troubles.length === 0, v2.troubles.length ? v2.troubles.slice(0, 5).join(' || ') : 'none');
    }

    // 3. Several fingers at once on the control panel.
    const v3 = !runs('touch') ? null : await touchVisit({ base: server.url, profile, opts }).catch((e) => ({ error: e }));
    if (!v3) { /* not chosen */ } else if (v3.error) fail('touch', v3.error.message);
    else if (v3.missing) fail('touch', `the page lacks ${v3.missing.join(', ')}`);
    else {
      // How much a probe grew while the fingers were down; null when the page does not have it.
      // A probe appears at its first count, so one missing stood at 0.
      const at = (p, name) => p[name] ?? 0;
      const has = (name) => name in v3.after;
      const needs = 'the page gives no such probe during a match';
      const walked = at(v3.after, 'player_walk_distance') - at(v3.before, 'player_walk_distance');
      const walkedWhileTapping = at(v3.after, 'player_walk_distance') - at(v3.firstTap, 'player_walk_distance');
      const attacks = at(v3.after, 'player_attacks') - at(v3.before, 'player_attacks');
      if (!has('player_walk_distance')) fail('touch: holding ▶ walks on while the other finger taps', `player_walk_distance: ${needs}`);
      else {
        const wanted = walkWanted(v3.walkedAlone / v3.aloneS, v3.heldS);
        check('touch: holding ▶ walks on while the other finger taps', walkedWhileTapping >= wanted,
          `player_walk_distance grew by ${v3.walkedAlone.toFixed(2)} in ${v3.aloneS.toFixed(1)} s with ▶ alone, then by ${(walked - v3.walkedAlone).toFixed(2)} `
          + `over a hold of ${v3.heldS.toFixed(1)} s with taps, ${walkedWhileTapping.toFixed(2)} of it after the second finger's first tap (${wanted.toFixed(2)} wanted; `
          + `▶ pressed ${v3.presses} times before the fighter walked; ${v3.pace})`);
      }
      if (!has('player_attacks')) fail('touch: tapping attack while walking attacks', `player_attacks: ${needs}`);
      else check('touch: tapping attack while walking attacks', attacks >= 1, `player_attacks grew by ${attacks} over ${v3.taps} taps with ▶ held (${v3.pace})`);
      if (v3.rate) info('touch: the fight\'s frame rate at 844 × 390, device scale 3',
        `${v3.rate.fps.toFixed(1)} frames a second over ${kRateMs / 1000} s, drawing ${v3.rate.width} × ${v3.rate.height} pixels`);
      check('touch: no console error or exception', v3.troubles.length === 0, v3.troubles.length ? v3.troubles.slice(0, 5).join(' || ') : 'none');
    }

    // 4. The language: the browser's own on a fresh profile, or the address's language= option.
    for (const c of !runs('language') ? [] : [
      { name: 'language: a Vietnamese browser', lang: 'vi-VN', params: {}, want: 2 },
      { name: 'language: a Chinese browser', lang: 'zh-CN', params: {}, want: 0 },
      { name: 'language: a French browser speaks English', lang: 'fr-FR', params: {}, want: 1 },
      { name: 'language: ?language=vi in an English browser', lang: 'en-US', params: { language: 'vi' }, want: 2 },
    ]) {
      const v = await languageVisit({ base: server.url, ...c, opts }).catch((e) => ({ error: e }));
      if (v.error) fail(c.name, v.error.message);
      else check(c.name, v.language === c.want && v.untranslated === 0 && v.troubles.length === 0,
        `text_language ${v.language} (want ${c.want}), untranslated_texts ${v.untranslated}, navigator.languages ${v.languages}${v.troubles.length ? `; ${v.troubles.slice(0, 3).join(' || ')}` : ''}`);
    }

    // 4b. A second tab on the same data says so and does not play.
    const vTab = !runs('tab') ? null : await secondTabVisit({ base: server.url, profile, opts }).catch((e) => ({ error: e }));
    if (!vTab) { /* not chosen */ } else if (vTab.error) fail('second tab', vTab.error.message);
    else {
      check('second tab: says the game is open elsewhere and does not start', !vTab.started && /already open in another tab/.test(vTab.says),
        `started ${vTab.started}; its page says: ${JSON.stringify(vTab.says.slice(0, 160))}`);
      check('second tab: the first tab plays on', vTab.firstPlays, `the first tab's probes ${vTab.firstPlays ? 'still live' : 'gone'}`);
    }

    // 3b. Two people on one touch screen, in versus.
    const v4 = !runs('versus') ? null : await versusTouchVisit({ base: server.url, profile, opts }).catch((e) => ({ error: e }));
    if (!v4) { /* not chosen */ } else if (v4.error) fail('versus touch', v4.error.message);
    else if (v4.missing) fail('versus touch', `the page lacks ${v4.missing.join(', ')}`);
    else {
      const grew = (slot) => (v4.after[`versus_travel_${slot}`] ?? 0) - (v4.before[`versus_travel_${slot}`] ?? 0);
      check('versus touch: each half walks its own fighter, both at once', grew(0) >= kMinVersusTravel && grew(1) >= kMinVersusTravel,
        `versus_travel_0 grew by ${grew(0).toFixed(2)}, versus_travel_1 by ${grew(1).toFixed(2)} over two ${kVersusHoldS} s walks`);
      check('versus touch: no console error or exception', v4.troubles.length === 0, v4.troubles.length ? v4.troubles.slice(0, 5).join(' || ') : 'none');
    }

    // 5. The screenshots, one set per size.
    for (const [label, v] of [['desktop', v1], ['phone', v2]]) {
      if (!v) continue;
      const name = `screenshots (${label})`;
      if (v.error) { fail(name, 'the visit did not finish'); continue; }
      if (v.timeline.length) info(`screens (${label})`, v.timeline.join(', '));
      const got = ['menu', 'fight', 'results'].filter((s) => v.shots[s]);
      const lacking = ['menu', 'fight', 'results'].filter((s) => !v.shots[s]);
      if (!v.probesOffered) fail(name, 'the page has no window.ragbrawlProbes() to tell the screens apart');
      else check(name, lacking.length === 0, `${got.map((s) => `${s} ${kb(v.shots[s])}`).join(', ')}${lacking.length ? `; never reached: ${lacking.join(', ')} (screens ${v.timeline.join(', ') || 'none'}; ${v.pace})` : ''}${opts.keepShots ? ` in ${opts.keepShots}` : ''}`);
    }
    info('time', `${((Date.now() - t0) / 1000).toFixed(0)} s in the browser`);
  } finally {
    server.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${results.passed} passed, ${results.failed} failed`);
  process.exitCode = results.failed ? 1 : 0;
}

main().catch((e) => {
  console.log(`FAIL web_test: ${e.stack || e.message}`);
  console.log(`${results.passed} passed, ${results.failed + 1} failed`);
  process.exit(1);
});
