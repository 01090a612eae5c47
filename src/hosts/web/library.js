// The browser side of the web host: the canvas and the pointer.
//
// The page's canvas covers the viewport, one canvas pixel to a device pixel,
// so that the browser shows it unscaled. The program makes the window's
// pixels itself, the picture scaled, the margins black, the focus's outline
// and a finger's loupe over them, and hands them over a block of whole rows
// at a time (cubenet_put_pixels), each a view of its memory, which never
// grows. With ?scale=whole in the page's address the program keeps whole
// scales (cubenet_whole_scale).
//
// Input comes in as a queue of events, each three numbers [kind, x, y], that
// the program takes in one at a time (cubenet_take_event). Pointer positions
// are in device pixels of the viewport, the viewport's size too, so that the
// program places the surface and maps positions back with the same code as
// on the desktop. The page drives the program: it calls it (cubenet_step)
// at every event but a mouse's move, and the program runs until its next
// wait and returns, telling how long the page may leave it
// (cubenet_schedule): without end (until the next event), or a number of
// milliseconds, after which the page calls it at the next animation frame,
// so that what it draws then is shown by that rendering. Nothing runs while
// the learner thinks.
//
// Touch: a pointer whose pointerType is 'touch' goes to the program as a
// finger (TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP, TOUCH_CANCEL), which chooses the
// target nearest it within its reach (REACH: 26 CSS pixels in device
// pixels) and clicks it as it lifts; the mouse and the pen keep the exact
// hit areas of clicks.
//
// Keys: with the page focused, Tab, Shift+Tab, the arrows, Space and Enter
// go to the program's keyboard focus as KEY events; the program draws its
// outline over the picture, and tells where it is (cubenet_tell_focus).
// Tab on the last target, and Shift+Tab on the first, leave the
// canvas for the rest of the page as Tab does anywhere; coming back by Tab
// shows the outline again. (F11 and the full-screen button are the page's.)
//
// The event kinds and the focus keys are the program's: it names each one
// (cubenet_name) before it opens the canvas, and the page uses those names
// alone, so that the two sides cannot drift apart.

mergeInto(LibraryManager.library, {
  $CubenetHost: {
    // What the program names at the start: the event kinds (MOVE, DOWN, UP,
    // VIEWPORT, KEY, BLUR, SHOW) and the focus keys (FOCUS_NEXT, ...).
    NAMES: ['MOVE', 'DOWN', 'UP', 'VIEWPORT', 'KEY', 'BLUR', 'SHOW', 'FOCUS_NEXT', 'FOCUS_PREVIOUS',
            'FOCUS_LEFT', 'FOCUS_RIGHT', 'FOCUS_UP', 'FOCUS_DOWN', 'FOCUS_ACTIVATE',
            'TOUCH_DOWN', 'TOUCH_MOVE', 'TOUCH_UP', 'TOUCH_CANCEL', 'REACH'],
    named: {},
    // The program's focus keys by the key's name, made when it names them.
    KEYS: null,
    queue: [],
    // The canvas is this program's (from cubenet_open to cubenet_ended:
    // the page may hold another program, which takes the events
    // meanwhile), the program runs (between its first wait and its end),
    // is being called now, and the timer or animation frame that will call
    // it next.
    open: false,
    running: false,
    stepping: false,
    timer: null,
    frame: null,
    canvas: null,
    context: null,
    // The viewport in device pixels, as last measured.
    width: 640,
    height: 400,
    deviceSize: null,
    listening: false,
    focusShown: false,
    focusAt: 0,
    focusLast: -1,  // told with the first frame
    // A Tab went to the browser, which moves the page's focus.
    tabbed: false,
    // The pointerId of the press that the program holds as the button, and
    // whether it is a finger.
    pointer: null,
    finger: false,
    // The touch's reach in device pixels, as last told.
    pushedReach: -1,
    // Calls the program, unless it is being called now (an event that the
    // program's own call of the page raised, as a focus, is taken in by
    // the call under way or the next).
    step: function () {
      var H = CubenetHost;
      if (!H.running || H.stepping) return;
      H.unschedule();
      H.stepping = true;
      try {
        _cubenet_step();
      } finally {
        H.stepping = false;
      }
    },

    unschedule: function () {
      var H = CubenetHost;
      if (H.timer !== null) clearTimeout(H.timer);
      if (H.frame !== null) cancelAnimationFrame(H.frame);
      H.timer = H.frame = null;
    },

    onKey: function (e) {
      var H = CubenetHost;
      if (e.defaultPrevented || !H.canvas || H.canvas.hidden || e.ctrlKey || e.altKey || e.metaKey) return;
      var t = e.target;
      var onPage = t === H.canvas || t === document.body || t === document.documentElement;
      // WebKitGTK names Shift+Tab (X11's ISO_Left_Tab) "Unidentified".
      var key = e.key === 'Unidentified' && e.code === 'Tab' ? 'Tab' : e.key;
      var k = H.KEYS[key];
      if (key === 'Tab') {
        if (e.shiftKey) k = H.FOCUS_PREVIOUS;
        // Out of the canvas past its last target, or before its first one;
        // and from any other element of the page, the browser's Tab.
        var leaves = t === H.canvas && H.focusShown &&
                     (e.shiftKey ? H.focusAt === 0 : H.focusAt === H.focusLast);
        if (!onPage || leaves) {
          H.tabbed = true;
          return;
        }
      }
      // A button of the page takes its own keys.
      if (k === undefined || !onPage) return;
      e.preventDefault();
      if (t !== H.canvas) H.canvas.focus({preventScroll: true});
      H.push(H.KEY, k, e.repeat ? 1 : 0);
    },

    push: function (kind, x, y) {
      if (!CubenetHost.open) return;
      var q = CubenetHost.queue;
      var last = q[q.length - 1];
      // Only the latest position matters between two button events, so
      // moves fold into one and do not wake the program; a finger's moves
      // fold too, and wake it to move the loupe.
      if ((kind === CubenetHost.MOVE || kind === CubenetHost.TOUCH_MOVE) && last &&
          last[0] === kind) {
        last[1] = x;
        last[2] = y;
        return;
      }
      q.push([kind, x, y]);
      if (kind !== CubenetHost.MOVE) CubenetHost.step();
    },

    // The pointer's device pixel in the viewport: CSS pixels times the
    // canvas's device pixels per CSS pixel.
    pushPointer: function (kind, e) {
      var H = CubenetHost;
      // The page may have been laid out for a new size whose resize event
      // has not come yet: the position is taken in that layout, so the
      // program places the surface for it first.
      if (!H.canvas.hidden) H.pushViewport();
      var r = H.canvas.getBoundingClientRect();
      var kx = r.width > 0 ? H.width / r.width : 1;
      var ky = r.height > 0 ? H.height / r.height : 1;
      H.push(kind, Math.floor((e.clientX - r.left) * kx), Math.floor((e.clientY - r.top) * ky));
    },

    pushViewport: function () {
      var H = CubenetHost;
      var r = window.devicePixelRatio || 1;
      var w = H.canvas.clientWidth * r, h = H.canvas.clientHeight * r;
      // 26 CSS pixels, 7 mm at the CSS inch.
      var reach = Math.round(26 * r);
      if (reach !== H.pushedReach) {
        H.pushedReach = reach;
        H.push(H.REACH, reach, 0);
      }
      H.width = Math.round(w);
      H.height = Math.round(h);
      // Exact where the browser tells the canvas's size in device pixels
      // (an emulated ratio, as in a browser's device mode, it does not).
      var d = H.deviceSize;
      if (d && Math.abs(d[0] - w) < 1 && Math.abs(d[1] - h) < 1) {
        H.width = d[0];
        H.height = d[1];
      }
      if (H.width === H.pushedWidth && H.height === H.pushedHeight) return;
      H.pushedWidth = H.width;
      H.pushedHeight = H.height;
      H.push(H.VIEWPORT, H.width, H.height);
    },

    listen: function () {
      if (CubenetHost.listening) return;
      CubenetHost.listening = true;
      var H = CubenetHost;
      var target = document.documentElement;
      // Each listener hears only while the canvas is this program's.
      var on = function (where, type, listener) {
        where.addEventListener(type, function (e) {
          if (H.open) listener(e);
        });
      };
      // One pointer at a time is the button: a finger, the mouse's main
      // button or a pen that goes down while none is held (a finger that
      // stays on the screen from before holds nothing), or the primary one
      // of its kind; other fingers meanwhile are ignored.
      on(target, 'pointerdown', function (e) {
        H.tabbed = false;
        if (e.button !== 0 || !H.canvas || H.canvas.hidden) return;
        // A finger never takes over a held pointer.
        if ((!e.isPrimary || e.pointerType === 'touch') && H.pointer !== null) return;
        // The page's own buttons take their clicks.
        if (e.target.closest && e.target.closest('button')) return;
        // The default action, which would move the page's focus, is
        // prevented: the keys go to the canvas after a click on it, not to
        // a button of the page clicked before.
        e.preventDefault();
        if (document.activeElement !== H.canvas) H.canvas.focus({preventScroll: true});
        try {
          target.setPointerCapture(e.pointerId);
        } catch (ignored) {
        }
        H.pointer = e.pointerId;
        H.finger = e.pointerType === 'touch';
        H.pushPointer(H.finger ? H.TOUCH_DOWN : H.DOWN, e);
      });
      on(target, 'pointermove', function (e) {
        // The held pointer, or with none held the primary mouse or pen.
        var held = H.pointer !== null;
        if (held ? e.pointerId !== H.pointer : !e.isPrimary || e.pointerType === 'touch') return;
        H.pushPointer(held && H.finger ? H.TOUCH_MOVE : H.MOVE, e);
      });
      on(target, 'pointerup', function (e) {
        if (e.pointerId !== H.pointer) return;
        H.pointer = null;
        H.pushPointer(H.finger ? H.TOUCH_UP : H.UP, e);
      });
      // A touch that the browser takes over (a pinch, say) is no click: a
      // finger is taken back, a button's release lies off the surface.
      on(target, 'pointercancel', function (e) {
        if (e.pointerId !== H.pointer) return;
        H.pointer = null;
        if (H.finger) {
          H.push(H.TOUCH_CANCEL, 0, 0);
        } else {
          H.push(H.UP, -1, -1);
        }
      });
      on(target, 'contextmenu', function (e) {
        e.preventDefault();
      });
      on(window, 'keydown', H.onKey);
      on(H.canvas, 'blur', function () {
        H.push(H.BLUR, 0, 0);
      });
      on(H.canvas, 'focus', function () {
        if (H.tabbed) H.push(H.SHOW, 0, 0);
        H.tabbed = false;
      });
      on(window, 'resize', H.pushViewport);
      // A pinch zooms the visual viewport alone: positions and the canvas's
      // box both stay in the layout viewport's CSS pixels, so a tap maps as
      // before. Where a browser resizes the layout with it, the size is
      // measured again.
      if (window.visualViewport) on(window.visualViewport, 'resize', H.pushViewport);
      if (typeof ResizeObserver !== 'undefined') {
        try {
          new ResizeObserver(function (entries) {
            var box = entries[entries.length - 1].devicePixelContentBoxSize;
            if (!box || !box[0]) return;
            var size = [box[0].inlineSize, box[0].blockSize];
            if (H.deviceSize && size[0] === H.deviceSize[0] && size[1] === H.deviceSize[1]) return;
            H.deviceSize = size;
            H.pushViewport();
          }).observe(H.canvas, {box: 'device-pixel-content-box'});
        } catch (ignored) {
          // Without device pixel boxes, the resize event and the ratio serve.
        }
      }
      // A change of the device pixel ratio alone (a zoom, another screen)
      // fires no resize everywhere.
      var watchRatio = function () {
        var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        var changed = function () {
          query.removeEventListener('change', changed);
          H.pushViewport();
          watchRatio();
        };
        query.addEventListener('change', changed);
      };
      watchRatio();
      // A hidden page renders nothing: a wait that waits for a rendering
      // goes on by its timer instead.
      on(document, 'visibilitychange', function () {
        if (document.hidden && H.frame !== null) H.step();
      });
    },
  },

  // Names one of the program's numbers: `name` a C string of ASCII.
  cubenet_name__deps: ['$CubenetHost'],
  cubenet_name: function (name, value) {
    var s = '';
    for (var i = name; HEAPU8[i] !== 0; i++) s += String.fromCharCode(HEAPU8[i]);
    CubenetHost.named[s] = value;
  },

  // Shows the canvas and takes in the viewport as the first event.
  cubenet_open__deps: ['$CubenetHost'],
  cubenet_open: function () {
    var H = CubenetHost;
    // Every name that the page uses, from the program; a missing one stops
    // here rather than make a key or a click go astray.
    H.NAMES.forEach(function (n) {
      if (typeof H.named[n] !== 'number') throw new Error('cubenet: the program did not name ' + n);
      H[n] = H.named[n];
    });
    H.KEYS = {Tab: H.FOCUS_NEXT, ArrowLeft: H.FOCUS_LEFT, ArrowRight: H.FOCUS_RIGHT,
              ArrowUp: H.FOCUS_UP, ArrowDown: H.FOCUS_DOWN, ' ': H.FOCUS_ACTIVATE,
              Enter: H.FOCUS_ACTIVATE};
    H.canvas = document.getElementById('screen');
    // Kept in the page's memory (willReadFrequently) and shown without
    // waiting for the page's other content (desynchronized): on two cores
    // with software rendering, a changed canvas of the browser's own GPU
    // kind held Chromium and WebKit to 25 to 35 renderings a second and the
    // fold to 23 to 36 frames a second; this way they keep about 47, and
    // WebKit's putImageData of a whole picture in 4K takes 34 ms, not 165.
    H.context = H.canvas.getContext('2d', {alpha: false, desynchronized: true, willReadFrequently: true});
    H.pushedWidth = H.pushedHeight = H.pushedReach = -1;
    H.open = true;
    H.queue = [];
    H.pointer = null;
    H.focusShown = false;
    H.canvas.hidden = false;
    H.listen();
    H.pushViewport();
    // The keys work from the start, with no click first.
    H.canvas.focus({preventScroll: true});
  },

  // Puts the w x h window pixels at `pixels` (R, G, B, A in memory order,
  // rows of w) on the page's canvas with their top left at device pixel
  // (x, y), in a window of window_w x window_h device pixels: the canvas
  // takes that size first when it has another (and is black then).
  cubenet_put_pixels__deps: ['$CubenetHost'],
  cubenet_put_pixels: function (pixels, x, y, w, h, window_w, window_h) {
    var H = CubenetHost, c = H.canvas;
    if (c.width !== window_w || c.height !== window_h) {
      c.width = window_w;
      c.height = window_h;
    }
    H.context.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4),
                                         w, h), x, y);
  },

  // 1 when the page's address asks for whole scales only (?scale=whole).
  cubenet_whole_scale: function () {
    return /(^|[?&])scale=whole(&|$)/.test(location.search) ? 1 : 0;
  },

  // Where the keyboard focus is: shown or not, at `position` in the focus
  // order, whose last position is `last` (for Tab to leave the canvas past
  // its last target; the screen's targets may change while it runs).
  cubenet_tell_focus__deps: ['$CubenetHost'],
  cubenet_tell_focus: function (shown, position, last) {
    CubenetHost.focusShown = shown !== 0;
    CubenetHost.focusAt = position;
    CubenetHost.focusLast = last;
  },

  // Takes the oldest event into out[0..2]; 0 when there is none.
  cubenet_take_event__deps: ['$CubenetHost'],
  cubenet_take_event: function (out) {
    var e = CubenetHost.queue.shift();
    if (!e) return 0;
    HEAP32[out >> 2] = e[0];
    HEAP32[(out >> 2) + 1] = e[1];
    HEAP32[(out >> 2) + 2] = e[2];
    return 1;
  },

  // The program waits: the page calls it again at the next event, and when
  // `sleep_ms` is not negative, at the first animation frame from that many
  // milliseconds on (on a hidden page, which renders nothing, by the timer
  // alone).
  cubenet_schedule__deps: ['$CubenetHost'],
  cubenet_schedule: function (sleep_ms) {
    var H = CubenetHost;
    H.running = true;
    H.unschedule();
    if (sleep_ms < 0) return;
    // A frame's time early: the animation frame that comes within it is the
    // one at the wait's end.
    H.timer = setTimeout(function () {
      H.timer = null;
      if (document.hidden) {
        H.step();
        return;
      }
      H.frame = requestAnimationFrame(function () {
        H.frame = null;
        H.step();
      });
    }, Math.max(0, sleep_ms - 16));
  },

  // Milliseconds: monotonic within the page, and different from one visit
  // to the next, as the problem order's seed needs.
  cubenet_clock_ms: function () {
    return Math.floor(performance.timeOrigin + performance.now());
  },

  // The run is over: the page takes the canvas away and offers a new one.
  cubenet_ended__deps: ['$CubenetHost'],
  cubenet_ended: function (status) {
    CubenetHost.open = false;
    CubenetHost.running = false;
    CubenetHost.unschedule();
    CubenetHost.queue = [];
    CubenetHost.focusShown = false;
    window.dispatchEvent(new CustomEvent('cubenet-ended', {detail: status}));
  },
});
