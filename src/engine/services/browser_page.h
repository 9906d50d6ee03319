// The page around the game in the browser build: the functions of web/ragbrawl_library.js, which
// run on the page's thread whatever thread calls them. Engine-internal; browser build only.
#pragma once

#ifdef __EMSCRIPTEN__

extern "C" {
// Opens `url` in a new tab that cannot reach back into the game's page; 0 when the browser refused.
int rb_page_open(const char* url);
// Offers `length` bytes as a download named `name` of type `mime`; 0 when the browser refused.
int rb_page_download(const char* name, const char* mime, const void* data, int length);
// The page's inner size in CSS pixels.
void rb_page_size(int* width, int* height);
// The run's report as one line of JSON: the console, and window.ragbrawlReport.
void rb_page_report(const char* json);
// The run is over with this exit code: window.ragbrawlExitCode, window.ragbrawlDone.
void rb_page_ended(int code);
// The host of an absolute URL as the browser's parser reads it, malloc'ed: "+" and the host (empty
// when it has none), or "-" and why it is no URL. Any thread: it runs on the calling one.
char* rb_url_host(const char* url);
// The query string's pairs as a JSON list of [key, value], malloc'ed; null without memory.
char* rb_page_query();
// navigator.languages as a JSON list of language tags, malloc'ed; null without memory.
char* rb_page_languages();
}

#endif
