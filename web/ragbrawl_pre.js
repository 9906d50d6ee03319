// The page's set-up before the game's main(): where its folders are, the data folder brought back
// from the browser's storage (IndexedDB) and written back after changes, the console, and the audio
// that browsers start only at a gesture. Runs on the page only, not in the game's workers.
if (typeof window === 'object' && !Module['ENVIRONMENT_IS_PTHREAD']) (function() {
  // The game's default folders follow XDG: the data folder lands in the stored mount, the cache
  // (screenshots, the shared picture) stays in memory.
  var DATA_HOME = '/persistent';
  var DATA_DIR = DATA_HOME + '/ragbrawl';
  var CACHE_HOME = '/cache';
  var ASSETS = '/assets';  // where ragbrawl.data unpacks

  var say = function(text) {
    if (window.ragbrawlPage) window.ragbrawlPage.say(text);
  };

  // The drawing resolution's cap. The game draws at the canvas's size times the device's pixel
  // ratio (SDL reads window.devicePixelRatio for it); a phone at ratio 3 asks for about 3 million
  // pixels, which software WebGL and many phones cannot fill 60 times a second. Past
  // kMaxDrawnPixels the ratio is lowered so the canvas holds about that many, never below 1: text
  // still has more pixels than the page's own (1.76 a CSS pixel at 844 x 390), and the browser
  // scales the canvas up the rest of the way. Everything that converts touches reads the same ratio.
  var kMaxDrawnPixels = 1280 * 800;
  var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
            Object.getOwnPropertyDescriptor(Object.getPrototypeOf(window), 'devicePixelRatio');
  var deviceRatio = function() {
    var r = own && own.get ? own.get.call(window) : own ? own.value : 1;
    return typeof r === 'number' && r > 0 ? r : 1;
  };
  try {
    Object.defineProperty(window, 'devicePixelRatio', {
      configurable: true,
      get: function() {
        var css = Math.max(1, window.innerWidth * window.innerHeight);
        return Math.max(Math.min(1, deviceRatio()), Math.min(deviceRatio(), Math.sqrt(kMaxDrawnPixels / css)));
      },
    });
  } catch (e) {
    console.warn('ragbrawl: the drawing resolution cannot be capped here (' + e + '): drawing at the full pixel ratio');
  }

  // The game's log goes to stderr, each line marked by its kind.
  Module['print'] = function(text) { console.log(text); };
  Module['printErr'] = function(text) {
    if (/^(error: |ragbrawl: )/.test(text)) {
      console.error(text);
      Module['ragbrawlLastError'] = text.replace(/^(error|ragbrawl): /, '');
      // A fault before the first frame ends the run: the player reads it on the page too.
      if (/^ragbrawl: /.test(text)) say(text.replace(/^ragbrawl: /, ''));
    } else if (/^warning: /.test(text)) {
      console.warn(text);
    } else {
      console.log(text);
    }
  };

  // The data folder's write-back: one sync at a time; changes made while one runs are written by
  // the next, so a burst of writes costs one sync. A store the browser will not keep says so once
  // and the game plays on from memory.
  var data = {
    stored: false,  // the mount was read back from IndexedDB and can be written to it
    syncing: false,
    pending: false,
    timer: 0,
    refused: function(when, error) {
      if (!data.stored && when === 'write') return;
      data.stored = false;
      var text = 'ragbrawl: this browser does not keep the game\'s data (' + (error && error.message || error) +
                 '): coins and progress last only until the page is closed';
      console.warn(text);
      say(text.replace(/^ragbrawl: /, ''));
    },
    written: function() {
      if (!data.stored) return;
      data.pending = true;
      if (!data.syncing && !data.timer) data.timer = setTimeout(data.sync, 0);
    },
    sync: function() {
      data.timer = 0;
      if (!data.stored || data.syncing || !data.pending) return;
      data.pending = false;
      data.syncing = true;
      FS.syncfs(false, function(error) {
        data.syncing = false;
        if (error) return data.refused('write', error);
        if (data.pending) data.timer = setTimeout(data.sync, 0);
      });
    },
    // The page is going away (or may be, once hidden): write back now whatever is waiting.
    flush: function() {
      if (data.timer) clearTimeout(data.timer);
      data.timer = 0;
      if (data.stored && !data.syncing) {
        data.pending = true;
        data.sync();
      }
    },
  };
  Module['ragbrawlData'] = data;

  // The running game's probes now (as the report's "probes" would be), for a test that follows the
  // screens; null before the game runs.
  window.ragbrawlProbes = function() {
    if (!runtimeInitialized || !Module['_rb_probes_json']) return null;
    var text = Module['_rb_probes_json']();
    if (!text) return null;
    try {
      return JSON.parse(UTF8ToString(text));
    } finally {
      _free(text);
    }
  };
  // Where a button of that object name is on screen now, in the game's pixels from the bottom left,
  // with the screen's size; null when none is shown (or before the game runs).
  window.ragbrawlButton = function(name) {
    if (!runtimeInitialized || !Module['_rb_button_json']) return null;
    var size = lengthBytesUTF8(name) + 1, at = _malloc(size);
    if (!at) return null;
    stringToUTF8(name, at, size);
    var text = Module['_rb_button_json'](at);
    _free(at);
    if (!text) return null;
    try {
      return JSON.parse(UTF8ToString(text));
    } finally {
      _free(text);
    }
  };
  window.addEventListener('pagehide', data.flush);
  document.addEventListener('visibilitychange', function() {
    if (document.visibilityState === 'hidden') data.flush();
  });

  Module['preRun'] = [].concat(Module['preRun'] || [], function() {
    ENV['XDG_DATA_HOME'] = DATA_HOME;
    ENV['XDG_CACHE_HOME'] = CACHE_HOME;
    ENV['RAGBRAWL_ASSETS'] = ASSETS;
    FS.mkdirTree(DATA_DIR);
    try {
      FS.mount(IDBFS, {}, DATA_HOME);
    } catch (e) {
      data.refused('read', e);
      return;
    }
    // One game per data folder: the page holds the folder's Web Lock for as long as it lives, and a
    // second tab of the same site finds it held, says so and never starts (main() waits for it).
    if (navigator.locks && navigator.locks.request) {
      addRunDependency('ragbrawl-folder-lock');
      navigator.locks.request('ragbrawl-data-folder', { ifAvailable: true }, function(lock) {
        if (!lock) {
          Module['ragbrawlSecondTab'] = true;
          say('The game is already open in another tab of this browser: play there, or close that tab and reload this page.');
          console.warn('ragbrawl: another tab holds the data folder; this one does not start');
          return;  // the run dependency stays: this page never plays
        }
        removeRunDependency('ragbrawl-folder-lock');
        return new Promise(function() {});  // held until the page goes away
      }).catch(function(e) {
        console.warn('ragbrawl: the data folder cannot be locked (' + (e && e.message || e) + '): a second tab would not be kept out');
        removeRunDependency('ragbrawl-folder-lock');
      });
    } else {
      console.warn('ragbrawl: this browser has no Web Locks: a second tab on the same data would not be kept out');
    }
    // main() waits until the stored data is back.
    addRunDependency('ragbrawl-data');
    FS.syncfs(true, function(error) {
      if (error) {
        data.refused('read', error);
      } else {
        data.stored = true;
      }
      try {
        FS.mkdirTree(DATA_DIR);
      } catch (e) {
        // already there, from the store
      }
      removeRunDependency('ragbrawl-data');
    });
  });
})();
