// libcurl, opened when the first web request (or address check) needs it rather than linked: it
// brings about thirty libraries of its own (TLS, LDAP, Kerberos, SSH, ...), which the loader would
// otherwise map and relocate before the first frame of every run, most of which never fetch anything.
// Desktop only; the browser build fetches through the browser.
#pragma once

#include <curl/curl.h>

#include <string>

namespace rb {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
    const char* (*easy_strerror)(CURLcode code);
    void (*easy_cleanup)(CURL* easy);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
    CURLMcode (*multi_perform)(CURLM* multi, int* running);
    CURLMsg* (*multi_info_read)(CURLM* multi, int* queued);
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready);
    CURLMcode (*multi_wakeup)(CURLM* multi);
    CURLMcode (*multi_cleanup)(CURLM* multi);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU* u);
    CURLUcode (*url_set)(CURLU* u, CURLUPart part, const char* content, unsigned int flags);
    CURLUcode (*url_get)(const CURLU* u, CURLUPart part, char** content, unsigned int flags);
    const char* (*url_strerror)(CURLUcode code);
    void (*free)(void* p);

    // The library, opened (and curl_global_init run) on the first call from any thread; null when
    // it cannot be opened or lacks a function, with the reason in *why.
    static const CurlLibrary* Get(std::string* why = nullptr);
};

}  // namespace rb
