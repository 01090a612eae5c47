// Starts the program once its WebAssembly is ready, and runs the page
// around it: full screen, the end line and its button, the service worker.
// A file of its own (no inline script), so that the page's
// Content-Security-Policy allows no script but the site's own files.
var Module = {
  onRuntimeInitialized: function () { Module._cubenet_play(); }
};
(function () {
  var ended = document.getElementById('ended');
  var canvas = document.getElementById('screen');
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
    document.getElementById('again').focus();
  });
  document.getElementById('again').addEventListener('click', function () {
    ended.hidden = true;
    Module._cubenet_play();
  });
  if ('serviceWorker' in navigator) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function () {});
    });
  }
})();
