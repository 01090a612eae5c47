// Firefox, Debian's `firefox-esr`, headless, over WebDriver BiDi through
// puppeteer-core: a user context of its own for each page, in a browser
// process that it has to itself while it is open (of two windows of one
// process only one has the focus: the other's canvas would lose it, and it
// could not take full screen). BiDi rounds a fractional pointer position to
// the nearest whole CSS pixel, so clicks go to whole ones, and it refuses a
// pointer outside the viewport.
import puppeteer from 'puppeteer-core';
import {Engine, LibraryPage, initScript, keyActions, onPath} from './engines.mjs';

class FirefoxPage extends LibraryPage {
  async open(browser, options) {
    this.browser = browser;
    this.context = await browser.createBrowserContext();
    this.page = await this.context.newPage();
    this.page.on('pageerror', (e) => this.errorList.push(String(e)));
    this.page.on('console', (m) => {
      if (m.type() === 'error') this.errorList.push(m.text());
    });
    await this.setViewport();
    if (initScript(options)) await this.page.evaluateOnNewDocument(initScript(options));
    return this;
  }

  setViewport() {
    return this.page.setViewport({...this.viewport, deviceScaleFactor: this.ratio, hasTouch: this.touch});
  }

  // A tap in one command to the browser, the finger lifted at once after it
  // lands. Sent as two (down, then up: puppeteer's tap), the lift may come
  // so late on a busy machine that the page takes the tap for a long press,
  // which clicks no button.
  tap(x, y) {
    return this.page.mainFrame().browsingContext.performActions([{
      type: 'pointer', id: 'tap', parameters: {pointerType: 'touch'},
      actions: [{type: 'pointerMove', x: Math.round(x), y: Math.round(y)},
                {type: 'pointerDown', button: 0, width: 1, height: 1, pressure: 0.5},
                {type: 'pointerUp', button: 0}],
    }]);
  }

  // Fingers stay down from one call to the next.
  async touches(steps) {
    const down = (this.fingers ||= new Map());
    for (const {type, id, x, y} of steps) {
      if (type === 'start') {
        down.set(id, await this.page.touchscreen.touchStart(x, y));
      } else if (type === 'move') {
        await down.get(id).move(x, y);
      } else {
        await down.get(id).end();
        down.delete(id);
      }
    }
  }

  async press(name) {
    for (const {type, value} of keyActions(name)) {
      if (type === 'keyDown') await this.page.keyboard.down(value);
      else await this.page.keyboard.up(value);
    }
  }

  // In full screen the page has the headless screen's size.
  async resize(width, height) {
    this.viewport = {width, height};
    if (await this.inFullScreen()) await this.fullScreenSize(width, height);
    else await this.setViewport();
  }

  // A click that lies outside the old size goes in as soon as the new size
  // is there.
  async resizeAndClick(width, height, x, y) {
    this.viewport = {width, height};
    const resized = this.setViewport();
    await this.page.mouse.click(x, y).catch(async (e) => {
      if (!/out of bounds/.test(e.message)) throw e;
      await resized;
      await this.page.mouse.click(x, y);
    });
    await resized;
  }

  async screenshot() {
    return Buffer.from(await this.page.screenshot({type: 'png'}));
  }

  offline() {
    return this.page.setOfflineMode(true);
  }

  // The browser goes back to the pool; one that fails to close the page's
  // context is stopped instead, and the case is over all the same.
  async close() {
    try {
      await this.context?.close();
      this.engine.give(this.browser);
    } catch {
      await this.engine.discard(this.browser);
    }
  }
}

export class Firefox extends Engine {
  constructor() {
    super('firefox', 'Firefox');
    this.wholeCssPixels = true;
  }

  unable({zoom = false, scripts = true} = {}) {
    if (zoom) return 'its driver has no way to pinch-zoom the page';
    if (!scripts) return "its driver has no way to turn one page's scripts off";
    return null;
  }

  async start() {
    this.executablePath = process.env.CUBENET_FIREFOX || onPath('firefox-esr', 'firefox');
    if (!this.executablePath) throw new Error('no firefox-esr on PATH: set CUBENET_FIREFOX');
    // One to begin with, the others as pages need them.
    this.give(await this.take(this.screenKey(), () => this.launch()));
  }

  // The headless screen's size, which full screen takes: 1366 x 768 unless
  // a page asks for another.
  screenKey(screen = {width: 1366, height: 768}) {
    return `${screen.width}x${screen.height}`;
  }

  async launch(key = this.screenKey()) {
    const [width, height] = key.split('x');
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: this.executablePath, headless: true,
      env: {...process.env, MOZ_HEADLESS_WIDTH: width, MOZ_HEADLESS_HEIGHT: height},
    });
    this.version = await browser.version();
    browser.stop = () => browser.close();
    return browser;
  }

  stop() {
    return this.stopAll();
  }

  async open(options = {}) {
    const key = this.screenKey(options.screen);
    const browser = await this.take(key, () => this.launch(key));
    try {
      return await new FirefoxPage(this, options).open(browser, options);
    } catch (e) {
      await this.discard(browser);
      throw e;
    }
  }
}
