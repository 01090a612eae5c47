// Starts the program once its WebAssembly is ready, and runs the page
// around it: full screen, the end line and its buttons, the service worker.
// A file of its own (no inline script), so that the page's
// Content-Security-Policy allows no script but the site's own files.
var Module = {};
(function () {
  var ended = document.getElementById('ended');
  var canvas = document.getElementById('screen');
  // The puzzle (0), or the explorer (1) with ?mode=explore; the end line's
  // buttons start either, the one of the run that ended focused.
  var modes = [
    {button: 'again', label: '立方体の展開図のパズル', help: 'keys-help'},
    {button: 'explore', label: '立方体を自由に切って開く', help: 'keys-help-explore'},
  ];
  var mode = new URLSearchParams(location.search).get('mode') === 'explore' ? 1 : 0;
  var play = function (m) {
    mode = m;
    canvas.setAttribute('aria-label', modes[m].label);
    canvas.setAttribute('aria-describedby', modes[m].help);
    ended.hidden = true;
    Module._cubenet_play(m);
  };
  Module.onRuntimeInitialized = function () { play(mode); };
  // Full screen: the page's button and F11, through the Fullscreen API; the
  // picture follows the viewport's new size as after any resize.
  var full = document.getElementById('fullscreen');
  var toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else {
      document.documentElement.requestFullscreen().catch(function () {});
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
  window.addEventListener('cubenet-ended', function () {
    canvas.hidden = true;
    ended.hidden = false;
    document.getElementById(modes[mode].button).focus();
  });
  modes.forEach(function (m, i) {
    document.getElementById(m.button).addEventListener('click', function () { play(i); });
  });
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    });
  }
})();
