// WebKit: WebKitGTK's MiniBrowser (Debian's webkit2gtk-driver), started by
// WebKitWebDriver with --automation, under Xvfb, through W3C WebDriver
// classic in plain HTTP. Known differences from the other two, handled here:
// - A driver holds one session (one MiniBrowser) at a time: a pool of
//   drivers, one session per page, so that pages run side by side.
// - The device pixel ratio is GDK_SCALE, a whole number, for the process:
//   a driver and an X screen (that many times the size) for each ratio.
// - Its pointer positions are whole CSS pixels (it floors fractional ones).
// - Touch actions reach the page as mouse events: no touch here.
// - No script runs before the page's own (no init scripts); page errors are
//   read from what the test server's first script collects.
// - No offline switch: the cases stop the server, as a real network loss
//   would.
// - Setting the window's size leaves full screen: in full screen the window
//   manager of the page's screen gives the page the screen's size.
import {spawn, execFileSync} from 'node:child_process';
import {appendFileSync, existsSync, lstatSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {request} from 'node:http';
import {createServer} from 'node:net';
import {Engine, Page, keyActions, sleep} from './engines.mjs';


function findMiniBrowser() {
  if (process.env.CUBENET_MINIBROWSER) return process.env.CUBENET_MINIBROWSER;
  const places = [];
  for (const lib of ['/usr/lib', '/usr/libexec']) {
    if (!existsSync(lib)) continue;
    for (const d of readdirSync(lib)) places.push(`${lib}/${d}/webkit2gtk-4.1/MiniBrowser`);
    places.push(`${lib}/webkit2gtk-4.1/MiniBrowser`);
  }
  return places.find(existsSync) || null;
}

function freePort() {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address();
      s.close(() => done(port));
    });
  });
}

// Ends a helper process: asked first, killed after 3 s.
async function end(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((done) => child.once('exit', done));
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 3000);
  await ended;
  clearTimeout(timer);
}

// At exit every helper still running is killed; an X server is asked to
// end instead, which removes its socket.
const children = new Set();
process.once('exit', () => {
  for (const c of children) c.kill(c.xDisplay === undefined ? 'SIGKILL' : 'SIGTERM');
});
function track(child) {
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

// What tells a file from another made later at the same path: its inode and
// change time, as "INODE SECONDS.NANOSECONDS"; null where there is no file.
function fileIdentity(path) {
  try {
    const st = lstatSync(path, {bigint: true});
    return `${st.ino} ${st.ctimeNs / 1000000000n}.${String(st.ctimeNs % 1000000000n).padStart(9, '0')}`;
  } catch {
    return null;
  }
}

// Adds an Xvfb to the record that CUBENET_X_RECORD names, if it names one,
// for the check that the tests leave no X server behind
// (tests/e2e/left_behind.py): display, process, start time, socket.
function recordXServer(xvfb) {
  const record = process.env.CUBENET_X_RECORD;
  if (!record) return;
  const started = readFileSync(`/proc/${xvfb.pid}/stat`, 'utf8').split(') ').pop().split(' ')[19];
  appendFileSync(record, `${xvfb.xDisplay} ${xvfb.pid} ${started} ${xvfb.socket || '-'}\n`);
}

// Removes the socket that an Xvfb which has ended left (one killed leaves
// it), as long as it is the same file: a newer server on the same display
// number keeps its own. (Started with -displayfd, Xvfb keeps no lock.)
function removeServerFiles(xvfb) {
  if (!xvfb || xvfb.xDisplay === undefined || !xvfb.socket) return;
  const socket = `/tmp/.X11-unix/X${xvfb.xDisplay}`;
  if (fileIdentity(socket) === xvfb.socket) rmSync(socket, {force: true});
}

// An X screen of its own (Xvfb on a display number it picks), with openbox
// on it when `wm`.
class Display {
  static async start(width, height, wm) {
    const d = new Display();
    d.xvfb = track(spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`,
                                  '-nolisten', 'tcp'], {stdio: ['ignore', 'ignore', 'pipe', 'pipe']}));
    let err = '';
    d.xvfb.stderr.on('data', (b) => (err += b));
    d.name = await new Promise((done, fail) => {
      let out = '';
      d.xvfb.stdio[3].on('data', (b) => {
        out += b;
        if (out.includes('\n')) done(':' + out.trim());
      });
      d.xvfb.once('exit', () => fail(new Error(`Xvfb did not start: ${err.trim()}`)));
    });
    d.xvfb.xDisplay = Number(d.name.slice(1));
    d.xvfb.socket = fileIdentity(`/tmp/.X11-unix/X${d.xvfb.xDisplay}`);
    recordXServer(d.xvfb);
    try {
      if (wm) await d.startWm();
    } catch (e) {
      await d.stop();
      throw e;
    }
    return d;
  }

  // openbox, ready once it has taken over the root window; one that exits
  // at start or takes too long, as openbox now and then does on a busy
  // machine, is started again.
  async startWm() {
    for (let attempt = 1; ; attempt++) {
      this.wm = track(spawn('openbox', ['--sm-disable'], {env: {...process.env, DISPLAY: this.name},
                                                          stdio: 'ignore'}));
      for (const deadline = Date.now() + 10000; this.wm.exitCode === null && Date.now() < deadline;) {
        let out = '';
        try {
          out = execFileSync('xprop', ['-display', this.name, '-root', '_NET_SUPPORTING_WM_CHECK'],
                             {stdio: ['ignore', 'pipe', 'ignore']}).toString();
        } catch {
          // not yet
        }
        if (out.includes('window id')) return;
        await sleep(50);
      }
      await end(this.wm);
      if (attempt === 3) throw new Error(`openbox did not start on ${this.name}`);
    }
  }

  async stop() {
    await end(this.wm);
    await end(this.xvfb);
    removeServerFiles(this.xvfb);
  }
}

// One WebDriver command, on a connection of its own: the driver closes idle
// connections at will, and a kept one may be closed just as it is used.
function call(base, method, path, body) {
  const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
  return new Promise((done, fail) => {
    const r = request(base + path, {
      method, agent: false,
      headers: data ? {'Content-Type': 'application/json; charset=utf-8', 'Content-Length': data.length} : {},
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        try {
          const v = JSON.parse(Buffer.concat(chunks).toString('utf8')).value;
          if (v && v.error) fail(new Error(`WebDriver ${method} ${path}: ${v.error}: ${v.message}`));
          else done(v);
        } catch (e) {
          fail(new Error(`WebDriver ${method} ${path}: ${res.statusCode}, ${e.message}`));
        }
      });
      res.on('error', fail);
    });
    r.on('error', (e) => fail(new Error(`WebDriver ${method} ${path}: ${e.message}`)));
    r.end(data);
  });
}

// WebKitWebDriver on a free port, on a display, at a GDK_SCALE.
class Driver {
  static async start(display, scale) {
    for (let attempt = 0; ; attempt++) {
      const d = new Driver();
      d.port = await freePort();
      d.base = `http://127.0.0.1:${d.port}`;
      d.process = track(spawn('WebKitWebDriver', [`--port=${d.port}`], {
        env: {...process.env, DISPLAY: display.name, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1'},
        stdio: 'ignore',
      }));
      for (let i = 0; i < 250 && d.process.exitCode === null; i++) {
        try {
          if ((await call(d.base, 'GET', '/status')).ready !== undefined) return d;
        } catch {
          // not listening yet
        }
        await sleep(20);
      }
      await end(d.process);
      if (attempt === 2) throw new Error('WebKitWebDriver did not start');
    }
  }

  stop() {
    return end(this.process);
  }
}

class WebKitPage extends Page {
  async open(driver, options) {
    this.driver = driver;
    const caps = {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: this.engine.miniBrowser, args: ['--automation']},
    };
    const s = await call(driver.base, 'POST', '/session', {capabilities: {alwaysMatch: caps}});
    this.base = `${driver.base}/session/${s.sessionId}`;
    this.engine.version = `${s.capabilities.browserName} ${s.capabilities.browserVersion}`;
    // The window is the viewport and the browser's own bar above it, whose
    // size resize() learns.
    this.chrome = driver.chrome || [0, 38];
    await this.resize(this.viewport.width, this.viewport.height);
    return this;
  }

  call(method, path, body) {
    return call(this.base, method, path, body);
  }

  sync(script, args = []) {
    return this.call('POST', '/execute/sync', {script, args});
  }

  goto(url) {
    return this.call('POST', '/url', {url});
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  async evaluate(fn, arg = null) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(arguments[0])).then(
        (value) => done({value: value === undefined ? null : value}),
        (e) => done({error: String(e && e.stack || e)}));`;
    const got = await this.call('POST', '/execute/async', {script, args: [arg]});
    if (got && got.error) throw new Error(`in the page: ${got.error}`);
    return got ? got.value : null;
  }

  pointer(x, y) {
    return {
      type: 'pointer', id: 'mouse', parameters: {pointerType: 'mouse'},
      actions: [{type: 'pointerMove', x: Math.floor(x), y: Math.floor(y), origin: 'viewport'},
                {type: 'pointerDown', button: 0}, {type: 'pointerUp', button: 0}],
    };
  }

  click(x, y) {
    return this.call('POST', '/actions', {actions: [this.pointer(x, y)]});
  }

  tap() {
    throw new Error("WebKit's driver sends touch as mouse events");
  }

  touches() {
    throw new Error("WebKit's driver sends touch as mouse events");
  }

  press(name) {
    return this.call('POST', '/actions', {actions: [{type: 'key', id: 'keyboard', actions: keyActions(name)}]});
  }

  async resize(width, height) {
    this.viewport = {width, height};
    // In full screen the window has the screen's size; setting it would
    // leave full screen.
    if (this.base && (await this.inFullScreen())) return this.fullScreenSize(width, height);
    // The window takes its size a moment after the command returns; where
    // the page is not the size asked for once it is still, the browser's bar
    // is another size than thought.
    const inner = () => this.sync('return [innerWidth, innerHeight]');
    for (let attempt = 1; ; attempt++) {
      await this.call('POST', '/window/rect', {width: width + this.chrome[0], height: height + this.chrome[1]});
      if (await this.waitFor(([w, h]) => innerWidth === w && innerHeight === h, [width, height], 2000)) return;
      let [w, h] = await inner();
      for (let still = await inner(); String(still) !== String([w, h]); still = await inner()) {
        [w, h] = still;
        await sleep(200);
      }
      if (w === width && h === height) return;
      if (attempt === 3) throw new Error(`the page is ${w}x${h}, not ${width}x${height}`);
      this.chrome = [this.chrome[0] + width - w, this.chrome[1] + height - h];
      this.driver.chrome = this.chrome;
    }
  }

  async resizeAndClick(width, height, x, y) {
    this.viewport = {width, height};
    // The driver refuses a point outside the viewport it knows; where the
    // click comes before the window has grown, it goes again as soon as the
    // driver takes it.
    const clickSoon = async () => {
      for (const end = Date.now() + 5000; ; await sleep(10)) {
        try {
          return await this.click(x, y);
        } catch (e) {
          if (!/out of bounds/.test(String(e.message)) || Date.now() > end) throw e;
        }
      }
    };
    await Promise.all([
      this.call('POST', '/window/rect', {width: width + this.chrome[0], height: height + this.chrome[1]}),
      clickSoon(),
    ]);
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  offline() {
    // The cases stop the server.
  }

  async errors() {
    try {
      const now = await this.sync('return window.__cubenetErrors ? window.__cubenetErrors.splice(0) : []');
      this.errorList.push(...now);
    } catch {
      // a page between two loads
    }
    return this.errorList;
  }

  // The driver goes back to the pool with its session ended; a driver that
  // fails to end it (on a busy machine it may drop the connection as the
  // browser exits) is stopped instead, and the case is over all the same.
  async close() {
    try {
      if (this.base) await call(this.base, 'DELETE', '');
      this.engine.give(this.driver);
    } catch {
      await this.engine.discard(this.driver);
    }
  }
}

// The narrowest page that MiniBrowser's window gives, in CSS pixels.
const MIN_WIDTH = 447;

export class WebKit extends Engine {
  constructor() {
    super('webkit', 'WebKit');
    this.wholeCssPixels = true;
    this.hasTouch = false;
    this.displays = new Map();
    this.screens = 0;
  }

  unable({touch = false, ratio = 1, viewport = null, zoom = false, scripts = true} = {}) {
    if (zoom) return 'its driver has no way to pinch-zoom the page';
    if (!scripts) return "its driver has no way to turn the page's scripts off";
    if (touch === 'needed') return "its driver sends touch actions as mouse events: WebKit's touch path is not reached";
    if (!Number.isInteger(ratio)) return `it takes its device pixel ratio from GDK_SCALE, a whole number: not ${ratio}`;
    // MiniBrowser's window keeps the width of its toolbar.
    if (viewport && viewport.width < MIN_WIDTH) {
      return `its window is at least ${MIN_WIDTH} CSS pixels wide: not ${viewport.width}`;
    }
    return null;
  }

  async start() {
    this.miniBrowser = findMiniBrowser();
    if (!this.miniBrowser) throw new Error('no MiniBrowser of webkit2gtk-4.1: set CUBENET_MINIBROWSER');
  }

  async stop() {
    await this.stopAll();
    // A display that did not start has stopped its own processes.
    await Promise.allSettled([...this.displays.values()].map(async (d) => (await d).stop()));
    this.displays.clear();
  }

  // The display for a ratio and a screen: by default one that holds the
  // largest viewport of the cases with no window manager; with `screen`
  // that size (CSS pixels) and openbox on it, one for each page: the
  // window manager gives the keyboard to one window at a time, and two
  // pages on one screen would take it from each other.
  display(ratio, screen) {
    const key = screen ? `${ratio}:${screen.width}x${screen.height}:${++this.screens}` : `${ratio}`;
    if (!this.displays.has(key)) {
      const [w, h] = screen ? [screen.width, screen.height] : [2048, 1400];
      this.displays.set(key, Display.start(w * ratio, h * ratio, !!screen));
    }
    return {key, display: this.displays.get(key)};
  }

  async open(options = {}) {
    const ratio = options.ratio || 1;
    const {key, display} = this.display(ratio, options.screen);
    const driver = await this.take(key, async () => Driver.start(await display, ratio));
    try {
      return await new WebKitPage(this, options).open(driver, options);
    } catch (e) {
      await this.discard(driver);
      throw e;
    }
  }
}
