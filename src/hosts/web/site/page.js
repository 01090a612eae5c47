// Starts the program once its WebAssembly is ready, and runs the page
// around it: the loading line, the hint on a screen held upright, full
// screen, the end line and its buttons, the line of an error, the service
// worker.
// A file of its own (no inline script), so that the page's
// Content-Security-Policy allows no script but the site's own files.
(function () {
  var ended = document.getElementById('ended');
  var canvas = document.getElementById('screen');
  // The puzzle (0), the explorer (1) with ?mode=explore, or the fold mode
  // (2) with ?mode=fold; the end line's buttons start any, the one of the
  // run that ended focused.
  // Each with the page's title of its own, as the desktop's windows have.
  var modes = [
    {button: 'again', label: '立方体の展開図のパズル', help: 'keys-help', title: '立方体の展開図'},
    {button: 'explore', label: '立方体を自由に切って開く', help: 'keys-help-explore',
     title: '立方体の展開図 \u2014 自由に切って開く'},
    {button: 'fold', label: '正方形を組み立てて立方体を調べる', help: 'keys-help-fold',
     title: '立方体の展開図 \u2014 組み立てて調べる'},
  ];
  var mode = {explore: 1, fold: 2}[new URLSearchParams(location.search).get('mode')] || 0;
  var loading = document.getElementById('loading');
  var turn = document.getElementById('turn');
  var root = document.documentElement;
  var whole = /(^|[?&])scale=whole(&|$)/.test(location.search);

  // The page's lines are pictures of the program's glyphs, 16 pixels high,
  // each shown at a whole number k of device pixels to a pixel of the font:
  // the largest k at which every line of a group keeps within `share` of
  // the viewport's width and its glyphs within `high` of its height.
  var ratio = function () { return window.devicePixelRatio || 1; };
  var natural = function (img) {
    return [Number(img.getAttribute('width')), Number(img.getAttribute('height'))];
  };
  var lineScale = function (imgs, share, high) {
    var w = root.clientWidth * ratio(), h = root.clientHeight * ratio();
    var k = Infinity;
    imgs.forEach(function (img) {
      var n = natural(img);
      k = Math.min(k, Math.floor(share * w / n[0]), Math.floor(high * h / n[1]));
    });
    return Math.max(1, k);
  };
  // A line over the picture or the black (`line` the element round its
  // picture) at k, its top left at device pixel (x, y): placed and scaled
  // by a transform, which unlike a layout's box (in 64ths of a CSS pixel)
  // lands on device pixels at any ratio.
  var placeLine = function (line, k, x, y) {
    var r = ratio();
    line.style.left = line.style.top = '0';
    line.style.transform = 'translate(' + Math.round(x) / r + 'px, ' + Math.round(y) / r +
                           'px) scale(' + k / r + ')';
  };
  // The end screen's lines are laid out as the boxes of its buttons: at the
  // largest k up to the fitting one whose CSS size the layout keeps exactly
  // (at device pixel ratios 1 and 2 any), else at the fitting one.
  var endLines = Array.prototype.slice.call(ended.querySelectorAll('img'));
  var sizeEndLines = function () {
    var r = ratio(), most = lineScale(endLines, 0.8, 1 / 16), k = most;
    var exact = function (k) {
      return endLines.every(function (img) {
        return natural(img).every(function (n) { return Number.isInteger(n * k * 64 / r); });
      });
    };
    while (k > 1 && !exact(k)) k--;
    if (!exact(k)) k = most;
    endLines.forEach(function (img) {
      var n = natural(img);
      img.style.width = n[0] * k / r + 'px';
      img.style.height = n[1] * k / r + 'px';
    });
  };
  var lines = function () {
    var w = root.clientWidth * ratio(), h = root.clientHeight * ratio();
    var img = loading.querySelector('img'), n = natural(img);
    var k = lineScale([img], 0.8, 1 / 16);
    placeLine(loading, k, (w - n[0] * k) / 2, (h - n[1] * k) / 2);
    sizeEndLines();
    placeTurn();
  };
  // The picture's scale in a w x h viewport, as the program fits it.
  var scaleIn = function (w, h) {
    var s = Math.min(w / 640, h / 400);
    return whole ? Math.max(1, Math.floor(s)) : s;
  };
  // Held upright, where the picture would be under 60 % of its area held
  // sideways: the hint, in the middle of the black band below the picture,
  // its glyphs at most a 32nd of the screen high.
  var placeTurn = function () {
    var w = root.clientWidth * ratio(), h = root.clientHeight * ratio();
    var upright = scaleIn(w, h), sideways = scaleIn(h, w);
    var show = !canvas.hidden && h > w && upright * upright < 0.6 * sideways * sideways;
    turn.hidden = !show;
    if (!show) return;
    var img = turn.querySelector('img'), n = natural(img);
    var band = (h - 400 * upright) / 2;
    var k = lineScale([img], 0.9, Math.min(0.5 * band / h, 1 / 32));
    placeLine(turn, k, (w - n[0] * k) / 2, h - band / 2 - n[1] * k / 2);
  };
  lines();
  window.addEventListener('resize', lines);

  // Whether the last input was a pointer's or a key's: the page's buttons
  // show their focus ring only after a key.
  window.addEventListener('pointerdown', function () { root.dataset.input = 'pointer'; }, true);
  window.addEventListener('keydown', function () { root.dataset.input = 'key'; }, true);

  // The pictures that the page asks for only once the program has started
  // (data-src): on a slow network they would otherwise share it with the
  // program's own files.
  var loadLater = function () {
    Array.prototype.forEach.call(document.querySelectorAll('img[data-src]'), function (img) {
      img.src = img.getAttribute('data-src');
      img.removeAttribute('data-src');
    });
  };
  var endedLine = document.getElementById('ended-line');
  var failedLine = document.getElementById('failed-line');
  var buttons = ended.querySelector('.buttons');
  // `failed`: the end screen says that the program ended with an error;
  // `dead`: it cannot start again either (it could not start at all, or it
  // stopped for good), and the buttons go too.
  var stopped = false;
  var showEnd = function (failed, dead) {
    canvas.hidden = true;
    turn.hidden = true;
    loading.hidden = true;
    endedLine.hidden = failed;
    failedLine.hidden = !failed;
    buttons.hidden = dead;
    ended.hidden = false;
    if (!dead) document.getElementById(modes[mode].button).focus();
  };
  // WebKitGTK 2.50's JavaScriptCore now and then traps in the program's
  // first drawing ("Out of bounds memory access"), in about one load in 40
  // of a program built small and fewer of this one: when its baseline code
  // takes over a long loop from its interpreter, which the same program
  // never does in Chromium or Firefox, nor in JavaScriptCore with that
  // entry turned off. The same fault has handed the canvas a block of no
  // pixels, which the program never puts, and which the canvas refuses
  // (InvalidStateError, IndexSizeError). The program's memory cannot be
  // trusted after either, so the page loads again, once, and starts the
  // mode that was starting (from the end line too): a second fault there,
  // or one at any later moment, is the line of an error.
  var RETRIED = 'cubenet-retried-after-trap', RESUME = 'cubenet-mode-after-trap';
  var session = function () {
    try {
      return window.sessionStorage;
    } catch (e) {
      return null;
    }
  };
  var forget = function (key) {
    var s = session();
    if (s) s.removeItem(key);
  };
  // A start that such a fault took back goes on here, in the mode it was
  // for; without session storage the page's own address says the mode.
  var stored = session(), resumed = stored ? stored.getItem(RESUME) : null;
  forget(RESUME);
  if (resumed !== null && modes[Number(resumed)]) mode = Number(resumed);
  var retryAfterTrap = function (e) {
    var W = window.WebAssembly, s = session();
    var refused = !!e && (e.name === 'InvalidStateError' || e.name === 'IndexSizeError');
    if (!W || !(e instanceof W.RuntimeError || refused) || !s || s.getItem(RETRIED)) return false;
    try {
      s.setItem(RETRIED, '1');
      s.setItem(RESUME, String(mode));
    } catch (full) {
      return false;
    }
    stopped = true;
    console.warn('cubenet: the browser stopped the program at its start (' + e + '); loading it again');
    location.reload();
    return true;
  };
  var play = function (m) {
    mode = m;
    document.title = modes[m].title;
    canvas.setAttribute('aria-label', modes[m].label);
    canvas.setAttribute('aria-describedby', modes[m].help);
    ended.hidden = true;
    try {
      program._cubenet_play(m);
    } catch (e) {
      if (!retryAfterTrap(e)) throw e;
      return;
    }
    if (stopped) return;
    // The program has drawn its first frame by the time it first waits,
    // when this returns: the browser shows it in place of the loading line.
    forget(RETRIED);
    loading.hidden = true;
    placeTurn();
    loadLater();
  };
  // The page's two programs, each a factory of instances of its own: the
  // puzzle's alone (cubenet.js, a script of the page's, whose first frame
  // needs no more), and the one of every mode (cubenet-modes.js), loaded
  // when the explorer or the fold mode is first asked for; from then on it
  // runs every mode. `program` is the instance made last, once it has
  // started, and `programModes` how many modes it has; `making` the kind
  // of one under way, `wanted` the mode to start as soon as it has.
  var PUZZLE = {factory: 'CubenetPuzzle', modes: 1};
  var ALL_MODES = {factory: 'CubenetModes', script: 'cubenet-modes.js', modes: 3};
  var program = null, programModes = 0, making = null, wanted = mode;
  var make = function (kind) {
    making = kind;
    var factory = window[kind.factory];
    if (typeof factory !== 'function') {
      stop();
      return;
    }
    var instance = {
      onAbort: stop,
      onRuntimeInitialized: function () {
        program = instance;
        programModes = kind.modes;
        making = null;
        // (What is thrown here would be lost in the factory's promise,
        // settled by now.)
        try {
          play(wanted);
        } catch (e) {
          console.error('cubenet: the program could not start: ' + e);
          stop();
        }
      },
    };
    // Its WebAssembly could not be had, compiled or instantiated.
    factory(instance).then(null, stop);
  };
  // Starts mode m with a program that has it, once there is one.
  var begin = function (m) {
    wanted = m;
    if (making) return;
    if (m < programModes) {
      play(m);
      return;
    }
    if (typeof window[ALL_MODES.factory] === 'function') {
      make(ALL_MODES);
      return;
    }
    making = ALL_MODES;
    var script = document.createElement('script');
    script.src = scriptAddress(ALL_MODES.script);
    script.onload = function () { make(ALL_MODES); };
    script.onerror = stop;
    document.head.appendChild(script);
  };
  // A script's address. Where the browser enforces Trusted Types (a policy
  // of require-trusted-types-for 'script'), one that a policy of the page's
  // own made, which lets through the site's own scripts (the program of
  // every mode, the service worker) and nothing else; the plain address
  // elsewhere, or where no policy of that name is allowed.
  var policy;
  var scriptAddress = function (name) {
    if (policy === undefined) {
      policy = null;
      if (window.trustedTypes && trustedTypes.createPolicy) {
        var own = [ALL_MODES.script, 'sw.js'].map(function (f) {
          return new URL(f, location.href).href;
        });
        try {
          policy = trustedTypes.createPolicy('cubenet', {
            createScriptURL: function (url) {
              if (own.indexOf(new URL(url, location.href).href) < 0) {
                throw new TypeError('not a script of the page\'s: ' + url);
              }
              return url;
            },
          });
        } catch (e) {
          policy = null;
        }
      }
    }
    return policy ? policy.createScriptURL(name) : name;
  };
  // The program cannot run: its files could not be fetched, its
  // WebAssembly compiled (a policy without 'wasm-unsafe-eval') or
  // instantiated, or it stopped for good (an abort, a trap, an exit). In
  // place of the loading line or the picture, the line of an error, for
  // good.
  var stop = function () {
    if (stopped) return;
    stopped = true;
    loadLater();
    showEnd(true, true);
  };
  var fatal = function (e) {
    var W = window.WebAssembly;
    return !!e && ((W && (e instanceof W.RuntimeError || e instanceof W.CompileError ||
                          e instanceof W.LinkError)) ||
                   (e.name === 'ExitStatus' && e.status !== 0));
  };
  // The puzzle's script runs after this one, before the page's
  // DOMContentLoaded: where its factory is not there then, it did not
  // come. The other modes' program is asked for at once.
  if (mode === 0) {
    document.addEventListener('DOMContentLoaded', function () { make(PUZZLE); });
  } else {
    begin(mode);
  }
  // Before the program has started, any error left to the page (its
  // WebAssembly's fetch refused, for one), and after it, the program's own.
  window.addEventListener('error', function (e) {
    if (program === null || fatal(e.error)) stop();
  });
  window.addEventListener('unhandledrejection', function (e) {
    if (program === null || fatal(e.reason)) stop();
  });
  // Full screen: the page's button and F11, through the Fullscreen API; the
  // picture follows the viewport's new size as after any resize.
  var full = document.getElementById('fullscreen');
  var toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      // Held sideways where the browser lets a page ask for it.
      document.documentElement.requestFullscreen().then(function () {
        if (screen.orientation && screen.orientation.lock) {
          return screen.orientation.lock('landscape');
        }
      }).catch(function () {});
    }
  };
  if (document.fullscreenEnabled) {
    full.hidden = false;
    full.addEventListener('click', toggleFullscreen);
    document.addEventListener('fullscreenchange', function () {
      var label = document.fullscreenElement ? '全画面表示を終わる' : '全画面表示';
      full.setAttribute('aria-label', label);
      full.title = label + ' (F11)';
    });
    window.addEventListener('keydown', function (e) {
      if (e.key !== 'F11' || e.ctrlKey || e.altKey || e.metaKey) return;
      e.preventDefault();
      if (!e.repeat) toggleFullscreen();
    });
  }
  // The run is over, with its status: 0 when the learner ended it, any
  // other when the program ended with an error, which the end line then
  // says instead.
  window.addEventListener('cubenet-ended', function (e) {
    if (!stopped) showEnd(e.detail !== 0, false);
  });
  modes.forEach(function (m, i) {
    document.getElementById(m.button).addEventListener('click', function () { begin(i); });
  });
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register(scriptAddress('sw.js')).catch(function () {});
    });
  }
})();
