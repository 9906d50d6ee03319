// The page's side of the game's browser back-ends, called from C++ (declared extern "C" there). Each
// runs on the page's thread: a call from a worker is handed over ("__proxy"), since only the page
// has the network, the window and the document.
mergeInto(LibraryManager.library, {
  // How a transfer ended; the same numbers as Outcome in src/engine/services/web_request_web.cpp.
  $rbFetchOutcome: {answered: 0, overCap: 1, timedOut: 2, failed: 3, cancelled: 4},
  $rbFetches: {},

  // Fetches `url` (a malloc'ed copy, freed here) within `timeoutMs` for the whole transfer and
  // `maxBytes` of body, and answers through rb_web_fetch_done exactly once, unless cancelled first.
  // The browser follows redirects itself, and only to http(s) addresses.
  rb_web_fetch_start__deps: ['$rbFetches', '$rbFetchOutcome', 'malloc', 'free', 'rb_web_fetch_done'],
  rb_web_fetch_start__proxy: 'async',
  rb_web_fetch_start__sig: 'viidd',
  rb_web_fetch_start: function(id, url, timeoutMs, maxBytes) {
    var address = UTF8ToString(url);
    _free(url);
    var controller = new AbortController();
    var entry = {controller: controller, timer: 0};
    rbFetches[id] = entry;
    var finish = function(outcome, status, bytes, message) {
      if (rbFetches[id] !== entry) return;  // cancelled, or answered already
      delete rbFetches[id];
      clearTimeout(entry.timer);
      var body = 0, length = 0, text = 0;
      if (bytes && bytes.length) {
        body = _malloc(bytes.length);
        if (body) {
          HEAPU8.set(bytes, body);
          length = bytes.length;
        } else {
          outcome = rbFetchOutcome.failed;
          message = 'no memory for a body of ' + bytes.length + ' bytes';
        }
      }
      if (message) {
        var size = lengthBytesUTF8(message) + 1;
        text = _malloc(size);
        if (text) stringToUTF8(message, text, size);
      }
      _rb_web_fetch_done(id, outcome, status, body, length, text);
      if (text) _free(text);
    };
    entry.timer = setTimeout(function() {
      finish(rbFetchOutcome.timedOut, 0, null, '');
      controller.abort();
    }, timeoutMs);
    fetch(address, {signal: controller.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store'})
      .then(function(response) {
        var status = response.status;
        // A server that announces more than the cap is refused before its body arrives.
        var declared = Number(response.headers.get('Content-Length'));
        if (declared > maxBytes) {
          finish(rbFetchOutcome.overCap, status, null, '');
          controller.abort();
          return;
        }
        if (!response.ok || !response.body) {
          return response.arrayBuffer().then(function(all) {
            if (all.byteLength > maxBytes) finish(rbFetchOutcome.overCap, status, null, '');
            else finish(rbFetchOutcome.answered, status, response.ok ? new Uint8Array(all) : null, '');
          });
        }
        var reader = response.body.getReader(), chunks = [], total = 0;
        var pump = function() {
          return reader.read().then(function(part) {
            if (rbFetches[id] !== entry) return;  // timed out or cancelled meanwhile
            if (part.done) {
              var all = new Uint8Array(total), at = 0;
              chunks.forEach(function(c) { all.set(c, at); at += c.length; });
              finish(rbFetchOutcome.answered, status, all, '');
              return;
            }
            total += part.value.length;
            if (total > maxBytes) {
              finish(rbFetchOutcome.overCap, status, null, '');
              controller.abort();
              return;
            }
            chunks.push(part.value);
            return pump();
          });
        };
        return pump();
      })
      .catch(function(e) {
        finish(rbFetchOutcome.failed, 0, null, e && e.message ? e.message : String(e));
      });
  },

  // Drops transfer `id` (its request is gone, or the game is closing); it never answers.
  rb_web_fetch_cancel__deps: ['$rbFetches'],
  rb_web_fetch_cancel__proxy: 'async',
  rb_web_fetch_cancel__sig: 'vi',
  rb_web_fetch_cancel: function(id) {
    var entry = rbFetches[id];
    if (!entry) return;
    delete rbFetches[id];
    clearTimeout(entry.timer);
    entry.controller.abort();
  },

  // Opens an address in a new tab that cannot reach back into the game's page.
  rb_page_open__proxy: 'sync',
  rb_page_open__sig: 'ii',
  rb_page_open: function(url) {
    try {
      window.open(UTF8ToString(url), '_blank', 'noopener');
      return 1;
    } catch (e) {
      console.error('ragbrawl: cannot open a tab: ' + e);
      return 0;
    }
  },

  // Offers `length` bytes at `data` as a download named `name`: 1 when the download was started.
  rb_page_download__proxy: 'sync',
  rb_page_download__sig: 'iiiii',
  rb_page_download: function(name, mime, data, length) {
    try {
      // A copy: the game's memory is shared with its workers, and a Blob takes no shared bytes.
      var blob = new Blob([HEAPU8.slice(data, data + length)], {type: UTF8ToString(mime)});
      var link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = UTF8ToString(name);
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      // Revoked once the browser has surely read it.
      setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
      return 1;
    } catch (e) {
      console.error('ragbrawl: cannot offer the download: ' + e);
      return 0;
    }
  },

  // The page's inner size in CSS pixels; the window is made at this size times the pixel ratio.
  rb_page_size__proxy: 'sync',
  rb_page_size__sig: 'vii',
  rb_page_size: function(width, height) {
    HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth));
    HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight));
  },

  // The report of a finished run: one console line, and the parsed object for a test to read.
  rb_page_report__proxy: 'sync',
  rb_page_report__sig: 'vi',
  rb_page_report: function(json) {
    var text = UTF8ToString(json);
    try {
      window.ragbrawlReport = JSON.parse(text);
    } catch (e) {
      console.error('ragbrawl: the report is not JSON: ' + e);
    }
    console.log(text);
  },

  // The run ended with `code` (2: a fault, already said in the console and on the page).
  rb_page_ended__proxy: 'sync',
  rb_page_ended__sig: 'vi',
  rb_page_ended: function(code) {
    window.ragbrawlExitCode = code;
    // A run that stopped on a fault says why on the page, not only in the console.
    if (code !== 0 && window.ragbrawlPage && !document.getElementById('notes').textContent)
      window.ragbrawlPage.say(Module['ragbrawlLastError'] || 'The game stopped with exit code ' + code);
    if (Module.ragbrawlData) Module.ragbrawlData.flush();
    window.ragbrawlDone = true;
  },

  // The host of an absolute URL as the browser reads it, as a malloc'ed string: "+host" ("+" alone
  // when it has none), or "-" and why it is not a URL. No proxy: workers have the same parser.
  rb_url_host__deps: ['malloc'],
  rb_url_host: function(url) {
    var answer;
    try {
      answer = '+' + new URL(UTF8ToString(url)).hostname;
    } catch (e) {
      answer = '-' + (e && e.message ? e.message : String(e));
    }
    var size = lengthBytesUTF8(answer) + 1;
    var buffer = _malloc(size);
    if (buffer) stringToUTF8(answer, buffer, size);
    return buffer;
  },

  // The browser's languages in the order the person prefers them (navigator.languages), as a JSON
  // list of language tags in a malloc'ed buffer the caller frees.
  rb_page_languages__deps: ['malloc'],
  rb_page_languages__proxy: 'sync',
  rb_page_languages__sig: 'i',
  rb_page_languages: function() {
    var tags = (navigator.languages && navigator.languages.length) ? Array.from(navigator.languages) : [navigator.language || ''];
    var text = JSON.stringify(tags);
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    if (buffer) stringToUTF8(text, buffer, size);
    return buffer;
  },

  // The pairs of the page's query string ("?autoplay=1&seconds=120"), percent-decoded, as a JSON
  // list of [key, value] in a malloc'ed buffer the caller frees.
  rb_page_query__deps: ['malloc'],
  rb_page_query__proxy: 'sync',
  rb_page_query__sig: 'i',
  rb_page_query: function() {
    var pairs = [];
    new URLSearchParams(window.location.search).forEach(function(value, key) { pairs.push([key, value]); });
    var text = JSON.stringify(pairs);
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    if (buffer) stringToUTF8(text, buffer, size);
    return buffer;
  },
});
