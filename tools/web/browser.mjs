// Headless Chromium for the browser build's tests, driven over the DevTools protocol with nothing
// but Node's own modules.
//
//   const b = await Browser.launch({ width: 1280, height: 720 });   // a temporary profile
//   await b.navigate(url);
//   await b.waitFor('window.ragbrawlDone === true', { timeoutMs: 60000, what: 'the report' });
//   await b.screenshot('menu.png');
//   await b.close();
//
// Every wait has a time-out that ends in an error saying what was awaited. When the browser dies
// (or its page crashes) every pending call fails at once with the tail of its standard error, so a
// test never hangs on a dead browser.

import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

// Chromium needs a moment to start on a busy machine, more when its profile is new.
const kLaunchTimeoutMs = 30000;
// One protocol call the browser does not answer in this long is taken as a hung browser.
const kCallTimeoutMs = 30000;
const kCloseGraceMs = 5000;
const kStderrTailLines = 30;
const kPollMs = 200;
const kExitGraceMs = 300;

export function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

function httpGetJson(url, timeoutMs) {
  return new Promise((resolve, reject) => {
    const req = http.get(url, (res) => {
      let body = '';
      res.setEncoding('utf8');
      res.on('data', (c) => { body += c; });
      res.on('end', () => {
        try { resolve(JSON.parse(body)); } catch (e) { reject(new Error(`${url} answered with no JSON: ${body.slice(0, 200)}`)); }
      });
    });
    req.setTimeout(timeoutMs, () => req.destroy(new Error(`${url} did not answer in ${timeoutMs} ms`)));
    req.on('error', reject);
  });
}

// ------------------------------------------------------------------------------------------------
// A WebSocket client: Node's own when it has one (Node 22, or 20 with --experimental-websocket),
// else a small one over an HTTP upgrade that speaks just what DevTools needs (text frames,
// fragments, ping, close).

class SmallWebSocket {
  constructor(url) {
    this.onopen = null; this.onmessage = null; this.onclose = null; this.onerror = null;
    this.chunks = []; this.buffered = 0; this.fragments = null; this.closed = false;
    const u = new URL(url);
    const key = crypto.randomBytes(16).toString('base64');
    const req = http.request({
      host: u.hostname, port: u.port, path: u.pathname + u.search,
      headers: { Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Key': key, 'Sec-WebSocket-Version': '13' },
    });
    req.on('upgrade', (res, socket, head) => {
      const expected = crypto.createHash('sha1').update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
      if (res.headers['sec-websocket-accept'] !== expected) {
        socket.destroy();
        this.fail(new Error('the WebSocket handshake came back with a wrong accept key'));
        return;
      }
      this.socket = socket;
      socket.setNoDelay(true);
      socket.on('data', (d) => this.feed(d));
      socket.on('close', () => this.finish());
      socket.on('error', (e) => this.fail(e));
      if (head.length) this.feed(head);
      this.onopen?.();
    });
    req.on('response', (res) => this.fail(new Error(`no WebSocket upgrade: HTTP ${res.statusCode}`)));
    req.on('error', (e) => this.fail(e));
    req.end();
  }

  fail(err) { if (!this.closed) { this.onerror?.({ error: err, message: err.message }); this.finish(); } }
  finish() { if (!this.closed) { this.closed = true; this.onclose?.({}); } }

  send(text) { this.writeFrame(0x1, Buffer.from(text, 'utf8')); }
  close() { if (this.socket && !this.closed) { this.writeFrame(0x8, Buffer.alloc(0)); this.socket.end(); } }

  writeFrame(opcode, payload) {
    if (!this.socket || this.socket.destroyed) return;
    const n = payload.length;
    const lengthBytes = n < 126 ? 0 : n < 65536 ? 2 : 8;
    const header = Buffer.alloc(2 + lengthBytes + 4);
    header[0] = 0x80 | opcode;
    if (lengthBytes === 0) header[1] = 0x80 | n;
    else if (lengthBytes === 2) { header[1] = 0x80 | 126; header.writeUInt16BE(n, 2); }
    else { header[1] = 0x80 | 127; header.writeBigUInt64BE(BigInt(n), 2); }
    // A client must mask what it sends; the mask itself need not be secret here.
    const mask = crypto.randomBytes(4);
    mask.copy(header, 2 + lengthBytes);
    const masked = Buffer.alloc(n);
    for (let i = 0; i < n; ++i) masked[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, masked]));
  }

  // Frames arrive split across packets and screenshots run to megabytes: chunks are joined only
  // once a whole frame is there.
  feed(data) {
    this.chunks.push(data); this.buffered += data.length;
    while (this.buffered >= 2) {
      const head = this.peek(Math.min(this.buffered, 14));
      const masked = (head[1] & 0x80) !== 0;
      let len = head[1] & 0x7f, at = 2;
      if (len === 126) { if (head.length < 4) return; len = head.readUInt16BE(2); at = 4; }
      else if (len === 127) { if (head.length < 10) return; len = Number(head.readBigUInt64BE(2)); at = 10; }
      if (masked) at += 4;
      if (this.buffered < at + len) return;
      const frame = this.take(at + len);
      let payload = frame.subarray(at);
      if (masked) {
        const mask = frame.subarray(at - 4, at);
        payload = Buffer.from(payload);
        for (let i = 0; i < payload.length; ++i) payload[i] ^= mask[i & 3];
      }
      this.onFrame(frame[0] & 0x80, frame[0] & 0x0f, payload);
    }
  }

  peek(n) {
    if (this.chunks[0].length < n) { this.chunks = [Buffer.concat(this.chunks)]; }
    return this.chunks[0].subarray(0, n);
  }

  take(n) {
    const all = this.chunks.length === 1 ? this.chunks[0] : Buffer.concat(this.chunks);
    const rest = all.subarray(n);
    this.chunks = rest.length ? [rest] : [];
    this.buffered = rest.length;
    return all.subarray(0, n);
  }

  onFrame(fin, opcode, payload) {
    if (opcode === 0x8) { this.close(); this.finish(); return; }
    if (opcode === 0x9) { this.writeFrame(0xa, payload); return; }
    if (opcode === 0xa) return;
    if (opcode === 0x1 || opcode === 0x2) this.fragments = [payload];
    else if (opcode === 0x0 && this.fragments) this.fragments.push(payload);
    else return;
    if (fin) {
      const text = Buffer.concat(this.fragments).toString('utf8');
      this.fragments = null;
      this.onmessage?.({ data: text });
    }
  }
}

function openWebSocket(url) {
  const ws = typeof globalThis.WebSocket === 'function' ? new globalThis.WebSocket(url) : new SmallWebSocket(url);
  return new Promise((resolve, reject) => {
    ws.onopen = () => resolve(ws);
    ws.onerror = (e) => reject(new Error(`cannot open the DevTools socket ${url}: ${e.message || e.error?.message || 'error'}`));
  });
}

// ------------------------------------------------------------------------------------------------

// The keys a test presses, as DevTools wants them: DOM key, DOM code and the Windows key code
// that Emscripten's keyboard events carry.
const kNamedKeys = {
  Enter: ['Enter', 13, '\r'], Escape: ['Escape', 27], Backspace: ['Backspace', 8], Tab: ['Tab', 9],
  ' ': ['Space', 32, ' '], ArrowLeft: ['ArrowLeft', 37], ArrowUp: ['ArrowUp', 38],
  ArrowRight: ['ArrowRight', 39], ArrowDown: ['ArrowDown', 40], F12: ['F12', 123],
};

function keyDescription(key) {
  if (kNamedKeys[key]) { const [code, vk, text] = kNamedKeys[key]; return { key, code, windowsVirtualKeyCode: vk, text }; }
  if (/^[a-z]$/i.test(key)) return { key, code: `Key${key.toUpperCase()}`, windowsVirtualKeyCode: key.toUpperCase().charCodeAt(0), text: key };
  if (/^[0-9]$/.test(key)) return { key, code: `Digit${key}`, windowsVirtualKeyCode: key.charCodeAt(0), text: key };
  throw new Error(`browser.key: no key named '${key}' (letters, digits, ${Object.keys(kNamedKeys).map((k) => k === ' ' ? "' '" : k).join(', ')})`);
}

function remoteText(arg) {
  if (arg.type === 'string') return arg.value;
  if ('value' in arg) return typeof arg.value === 'object' ? JSON.stringify(arg.value) : String(arg.value);
  return arg.unserializableValue ?? arg.description ?? `[${arg.type}]`;
}

// Node ends on Ctrl-C or a time-out's SIGTERM without running its exit handlers, which would leave
// the browsers (in process groups of their own) running: such a signal becomes an ordinary exit.
let signalsHandled = false;
function exitOnSignals() {
  if (signalsHandled) return;
  signalsHandled = true;
  for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
    process.on(signal, () => process.exit(128 + number));
  }
}

export class Browser {
  // Starts Chromium on a page of about:blank. `profile` is a folder to keep the browser's storage
  // in (made if missing, kept on close); without one a temporary folder is used and removed.
  static async launch({ width = 1280, height = 720, profile = null, executable = process.env.CHROMIUM || 'chromium', extraArgs = [] } = {}) {
    const b = new Browser();
    b.tempProfile = !profile;
    b.profile = profile ? path.resolve(profile) : fs.mkdtempSync(path.join(os.tmpdir(), 'ragbrawl-chromium-'));
    fs.mkdirSync(b.profile, { recursive: true });
    // A port file left by an earlier run would point at a browser that is gone.
    fs.rmSync(path.join(b.profile, 'DevToolsActivePort'), { force: true });
    const args = [
      '--headless', '--no-sandbox', '--enable-unsafe-swiftshader', `--user-data-dir=${b.profile}`,
      `--window-size=${width},${height}`, '--remote-debugging-port=0', '--remote-debugging-address=127.0.0.1',
      '--no-first-run', '--no-default-browser-check', '--disable-background-networking', '--hide-scrollbars',
      // A page nobody looks at must keep its full frame rate and timers.
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio', '--disable-dev-shm-usage',
      ...extraArgs, 'about:blank',
    ];
    // Its own process group, so closing takes the renderer and GPU processes along.
    b.proc = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
    b.stderr = [];
    b.proc.stderr.setEncoding('utf8');
    let partial = '';
    b.proc.stderr.on('data', (d) => {
      const lines = (partial + d).split('\n');
      partial = lines.pop();
      b.stderr.push(...lines);
      if (b.stderr.length > 4 * kStderrTailLines) b.stderr.splice(0, b.stderr.length - kStderrTailLines);
    });
    b.exited = null;
    b.exitPromise = new Promise((resolve) => {
      b.proc.on('exit', (code, signal) => { b.exited = { code, signal }; b.failAll(b.deathMessage()); resolve(); });
    });
    b.proc.on('error', (e) => {
      b.exited = { code: null, signal: null, error: e };
      b.failAll(`cannot start ${executable}: ${e.message}${e.code === 'ENOENT' ? ' (Debian: apt-get install chromium; or set CHROMIUM)' : ''}`);
    });
    b.kill = () => { try { process.kill(-b.proc.pid, 'SIGKILL'); } catch { /* gone already */ } };
    b.killOnExit = () => {
      b.kill();
      if (b.tempProfile) fs.rmSync(b.profile, { recursive: true, force: true, maxRetries: 3 });
    };
    process.on('exit', b.killOnExit);
    exitOnSignals();
    try {
      await b.connect();
      await b.setViewport({ width, height });
    } catch (e) {
      await b.close();
      throw e;
    }
    return b;
  }

  constructor() {
    this.nextId = 1; this.pending = new Map(); this.listeners = new Map(); this.waiters = new Set();
    this.console = []; this.exceptions = []; this.logEntries = []; this.crashed = null; this.closing = false;
  }

  // Without a system bus (as in a container) every start logs the same dbus complaints: noise.
  stderrTail() { return this.stderr.filter((l) => !/dbus\/(bus|object_proxy)\.cc/.test(l)).slice(-kStderrTailLines).join('\n'); }

  deathMessage() {
    if (this.exited?.error) return `chromium could not start: ${this.exited.error.message}`;
    const what = !this.exited ? 'chromium closed its DevTools connection'
      : `chromium ended (${this.exited.signal ? `signal ${this.exited.signal}` : `code ${this.exited.code}`})`;
    return `${what}; the tail of its standard error:\n${this.stderrTail()}`;
  }

  failAll(message) {
    if (this.closing) message = `the browser was closed`;
    this.dead = message;
    for (const { reject } of this.pending.values()) reject(new Error(message));
    this.pending.clear();
    for (const w of this.waiters) w(new Error(message));
    this.waiters.clear();
  }

  async connect() {
    const portFile = path.join(this.profile, 'DevToolsActivePort');
    const deadline = Date.now() + kLaunchTimeoutMs;
    let port = null;
    while (!port) {
      if (this.dead) throw new Error(this.dead);
      if (Date.now() > deadline) throw new Error(`chromium did not open its DevTools port in ${kLaunchTimeoutMs / 1000} s; the tail of its standard error:\n${this.stderrTail()}`);
      const fromLog = this.stderr.map((l) => /DevTools listening on ws:\/\/[^:]+:(\d+)\//.exec(l)).find(Boolean);
      if (fromLog) port = Number(fromLog[1]);
      else if (fs.existsSync(portFile)) port = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]) || null;
      if (!port) await sleep(50);
    }
    this.port = port;
    let page = null;
    while (!page) {
      if (this.dead) throw new Error(this.dead);
      if (Date.now() > deadline) throw new Error(`chromium listed no page target on port ${port} in ${kLaunchTimeoutMs / 1000} s`);
      const targets = await httpGetJson(`http://127.0.0.1:${port}/json`, 5000).catch(() => []);
      page = targets.find((t) => t.type === 'page' && t.webSocketDebuggerUrl);
      if (!page) await sleep(100);
    }
    this.ws = await openWebSocket(page.webSocketDebuggerUrl);
    this.ws.onmessage = (e) => this.onMessage(typeof e.data === 'string' ? e.data : Buffer.from(e.data).toString('utf8'));
    // The socket usually closes just before the process is reaped: a moment's grace lets the
    // message carry the exit status.
    this.ws.onclose = () => setTimeout(() => { if (!this.dead) this.failAll(this.deathMessage()); }, kExitGraceMs);
    this.ws.onerror = () => {};

    this.on('Runtime.consoleAPICalled', (p) => this.console.push({ type: p.type, text: p.args.map(remoteText).join(' ') }));
    this.on('Runtime.exceptionThrown', (p) => {
      const d = p.exceptionDetails;
      this.exceptions.push({ text: d.exception?.description || d.text, url: d.url, line: d.lineNumber });
    });
    this.on('Log.entryAdded', (p) => this.logEntries.push({ level: p.entry.level, source: p.entry.source, text: p.entry.text, url: p.entry.url }));
    this.on('Inspector.targetCrashed', () => { this.crashed = true; this.failAll(`the page crashed; the tail of chromium's standard error:\n${this.stderrTail()}`); });
    await Promise.all(['Page.enable', 'Runtime.enable', 'Log.enable'].map((m) => this.send(m)));
  }

  onMessage(text) {
    let msg;
    try { msg = JSON.parse(text); } catch { return; }
    if (msg.id !== undefined) {
      const call = this.pending.get(msg.id);
      if (!call) return;
      this.pending.delete(msg.id);
      if (msg.error) call.reject(new Error(`${call.method}: ${msg.error.message}${msg.error.data ? ` (${msg.error.data})` : ''}`));
      else call.resolve(msg.result);
    } else if (msg.method) {
      for (const fn of this.listeners.get(msg.method) || []) fn(msg.params);
    }
  }

  on(method, fn) {
    if (!this.listeners.has(method)) this.listeners.set(method, []);
    this.listeners.get(method).push(fn);
    return () => { const l = this.listeners.get(method); l.splice(l.indexOf(fn), 1); };
  }

  send(method, params = {}, { timeoutMs = kCallTimeoutMs } = {}) {
    if (this.dead) return Promise.reject(new Error(this.dead));
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method} got no answer from chromium in ${timeoutMs / 1000} s`));
      }, timeoutMs);
      this.pending.set(id, {
        method,
        resolve: (r) => { clearTimeout(timer); resolve(r); },
        reject: (e) => { clearTimeout(timer); reject(e); },
      });
      this.ws.send(JSON.stringify({ id, method, params }));
    });
  }

  // Resolves on the first event of `method` for which `accept` holds; rejects after the time-out
  // or when the browser dies.
  waitForEvent(method, { timeoutMs = kCallTimeoutMs, accept = () => true, what = method } = {}) {
    if (this.dead) return Promise.reject(new Error(this.dead));
    return new Promise((resolve, reject) => {
      let off = null;
      const done = (err, value) => {
        clearTimeout(timer); off?.(); this.waiters.delete(done);
        if (err) reject(err); else resolve(value);
      };
      const timer = setTimeout(() => done(new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`)), timeoutMs);
      this.waiters.add(done);
      off = this.on(method, (p) => { if (accept(p)) done(null, p); });
    });
  }

  async navigate(url, { timeoutMs = 60000 } = {}) {
    const loaded = this.waitForEvent('Page.loadEventFired', { timeoutMs, what: `the page ${url} to load` });
    const r = await this.send('Page.navigate', { url });
    if (r.errorText) { loaded.catch(() => {}); throw new Error(`cannot open ${url}: ${r.errorText}`); }
    await loaded;
  }

  // A script run in every document the page opens from now on, before the document's own scripts.
  async addInitScript(source) {
    await this.send('Page.addScriptToEvaluateOnNewDocument', { source });
  }

  // The value of a JavaScript expression in the page (promises awaited); a thrown error becomes
  // an error here with the page's message.
  async evaluate(expression, { timeoutMs = kCallTimeoutMs } = {}) {
    const r = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true }, { timeoutMs });
    if (r.exceptionDetails) {
      const d = r.exceptionDetails;
      throw new Error(`the page threw evaluating ${expression.slice(0, 80)}: ${d.exception?.description || d.text}`);
    }
    return r.result.value;
  }

  // Polls an expression until it is truthy and returns its value. On time-out the error names
  // `what` and the expression's last value.
  async waitFor(expression, { timeoutMs = 30000, what = expression, pollMs = kPollMs } = {}) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      last = await this.evaluate(expression, { timeoutMs: Math.max(1000, Math.min(kCallTimeoutMs, deadline - Date.now() + 1000)) });
      if (last) return last;
      if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (last ${JSON.stringify(last)})`);
      await sleep(pollMs);
    }
  }

  async screenshot(file) {
    const r = await this.send('Page.captureScreenshot', { format: 'png' }, { timeoutMs: 60000 });
    const png = Buffer.from(r.data, 'base64');
    if (file) { fs.mkdirSync(path.dirname(path.resolve(file)), { recursive: true }); fs.writeFileSync(file, png); }
    return png;
  }

  // A phone or a desktop window: CSS pixels, device pixels per CSS pixel, and whether touches
  // are real touch events (mouse events are then never made from them).
  async setViewport({ width, height, deviceScaleFactor = 1, mobile = false, touch = false }) {
    await this.send('Emulation.setDeviceMetricsOverride', {
      width, height, deviceScaleFactor, mobile,
      screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
    });
    await this.enableTouch(touch);
  }

  async enableTouch(enabled = true) {
    await this.send('Emulation.setTouchEmulationEnabled', { enabled, maxTouchPoints: enabled ? 10 : 1 });
    await this.send('Emulation.setEmitTouchEventsForMouse', { enabled: false });
    this.touches = new Map();
  }

  // Sets which fingers are down and where, in CSS pixels: {id: {x, y}} for every finger that is
  // to be down afterwards. Fingers missing from it lift, new ones press, the rest move.
  async setTouches(fingers) {
    if (!this.touches) throw new Error('browser.setTouches: call enableTouch() (or setViewport with touch) first');
    const next = new Map(Object.entries(fingers).map(([id, p]) => [Number(id), p]));
    const point = (id, p) => ({ id, x: p.x, y: p.y, radiusX: 8, radiusY: 8, force: 1 });
    // DevTools lifts the points a touchEnd lists (all of them when it lists none), presses the
    // new points of a touchStart and moves those of a touchMove.
    const lifted = [...this.touches].filter(([id]) => !next.has(id));
    if (lifted.length) {
      await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: next.size ? lifted.map(([id, p]) => point(id, p)) : [] });
    }
    const points = [...next].map(([id, p]) => point(id, p));
    const pressed = [...next.keys()].some((id) => !this.touches.has(id));
    const moved = [...next].some(([id, p]) => this.touches.has(id) && (this.touches.get(id).x !== p.x || this.touches.get(id).y !== p.y));
    if (pressed || moved) await this.send('Input.dispatchTouchEvent', { type: pressed ? 'touchStart' : 'touchMove', touchPoints: points });
    this.touches = next;
  }

  async mouse(type, x, y, { button = 'left' } = {}) {
    const t = { down: 'mousePressed', up: 'mouseReleased', move: 'mouseMoved' }[type];
    if (!t) throw new Error(`browser.mouse: type '${type}' is not down, up or move`);
    await this.send('Input.dispatchMouseEvent', { type: t, x, y, button: t === 'mouseMoved' ? 'none' : button, clickCount: t === 'mouseMoved' ? 0 : 1 });
  }

  async click(x, y) { await this.mouse('move', x, y); await this.mouse('down', x, y); await this.mouse('up', x, y); }

  async key(key, { hold = 'tap' } = {}) {
    const k = keyDescription(key);
    const down = k.text ? { type: 'keyDown', ...k } : { type: 'rawKeyDown', ...k };
    if (hold !== 'up') await this.send('Input.dispatchKeyEvent', down);
    if (hold !== 'down') await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key: k.key, code: k.code, windowsVirtualKeyCode: k.windowsVirtualKeyCode });
  }

  // Ends the browser: politely first, so the profile is written out, then by force. Removes the
  // profile only when it was a temporary one.
  async close() {
    if (this.closedAlready) return;
    this.closedAlready = true;
    this.closing = true;
    if (!this.exited && this.ws && !this.dead) {
      await this.send('Browser.close', {}, { timeoutMs: kCloseGraceMs }).catch(() => {});
    }
    if (!this.exited) await Promise.race([this.exitPromise, sleep(kCloseGraceMs)]);
    if (!this.exited) { this.kill(); await Promise.race([this.exitPromise, sleep(kCloseGraceMs)]); }
    // Helpers of the group that outlived the browser itself.
    try { process.kill(-this.proc.pid, 'SIGKILL'); } catch { /* none left */ }
    process.removeListener('exit', this.killOnExit);
    try { this.ws?.close(); } catch { /* already closed */ }
    if (this.tempProfile) fs.rmSync(this.profile, { recursive: true, force: true });
  }
}
