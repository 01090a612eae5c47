// Chromium, Debian's `chromium`, headless, through playwright-core: one
// browser process, a browser context of its own for each page. Input goes
// through the DevTools Protocol, at fractional CSS pixels.
import {chromium} from 'playwright-core';
import {Engine, LibraryPage, initScript, onPath} from './engines.mjs';

class ChromiumPage extends LibraryPage {
  async open(browser, options) {
    this.context = await browser.newContext({
      viewport: this.viewport,
      deviceScaleFactor: this.ratio,
      hasTouch: this.touch,
      isMobile: false,
      javaScriptEnabled: options.scripts !== false,
    });
    if (initScript(options)) await this.context.addInitScript(initScript(options));
    this.page = await this.context.newPage();
    this.page.on('pageerror', (e) => this.errorList.push(String(e)));
    this.page.on('console', (m) => {
      if (m.type() === 'error') this.errorList.push(m.text());
    });
    this.cdp = await this.context.newCDPSession(this.page);
    return this;
  }

  // steps: [{type: 'start' | 'move' | 'end', id, x, y}], each a change of
  // the fingers on the screen, sent as one touch event; fingers stay down
  // from one call to the next.
  async touches(steps) {
    const down = (this.fingers ||= new Map());
    const kinds = {start: 'touchStart', move: 'touchMove', end: 'touchEnd'};
    for (const {type, id, x, y} of steps) {
      const changed = {id, x, y};
      if (type !== 'end') down.set(id, changed);
      const points = type === 'end' ? [changed] : [...down.values()];
      if (type === 'end') down.delete(id);
      await this.cdp.send('Input.dispatchTouchEvent', {type: kinds[type], touchPoints: points});
    }
  }

  press(key) {
    return this.page.keyboard.press(key);
  }

  async resize(width, height) {
    this.viewport = {width, height};
    await this.page.setViewportSize(this.viewport);
  }

  // The new size and a click in it sent together: the browser may take the
  // click in the old size or in the new one before the page's resize event.
  async resizeAndClick(width, height, x, y) {
    this.viewport = {width, height};
    await Promise.all([
      this.cdp.send('Emulation.setDeviceMetricsOverride',
                    {width, height, deviceScaleFactor: this.ratio, mobile: false}),
      this.cdp.send('Input.dispatchMouseEvent', {type: 'mousePressed', x, y, button: 'left', clickCount: 1}),
      this.cdp.send('Input.dispatchMouseEvent', {type: 'mouseReleased', x, y, button: 'left', clickCount: 1}),
    ]);
  }

  // The page zoomed as a pinch zooms it (the visual viewport's scale), for
  // a page opened with {zoom: true}.
  async zoom(scale) {
    await this.cdp.send('Emulation.setPageScaleFactor', {pageScaleFactor: scale});
  }

  screenshot() {
    return this.page.screenshot({type: 'png', scale: 'device'});
  }

  offline() {
    return this.context.setOffline(true);
  }

  async close() {
    await this.context?.close();
  }
}

export class Chromium extends Engine {
  constructor() {
    super('chromium', 'Chromium');
    this.wholeCssPixels = false;
  }

  unable() {
    return null;
  }

  // {webgl: true}: WebGL in software, as headless Chromium without a GPU
  // has none.
  async start({webgl = false} = {}) {
    const executablePath = process.env.CUBENET_CHROMIUM || onPath('chromium', 'chromium-browser');
    if (!executablePath) throw new Error('no chromium on PATH: set CUBENET_CHROMIUM');
    const args = webgl ? ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'] : [];
    this.browser = await chromium.launch({executablePath, args});
    this.version = this.browser.version();
  }

  async stop() {
    await this.browser?.close();
  }

  open(options = {}) {
    return new ChromiumPage(this, options).open(this.browser, options);
  }
}
