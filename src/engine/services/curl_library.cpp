/*
 * Opens libcurl at run time and hands out one shared table of its function pointers. The first
 * call to Get tries the library names, resolves the functions and runs libcurl's global start-up;
 * later calls only read the outcome. The table, the success flag and the failure text are statics
 * written inside one call_once, so a failure is as final as a success: it is not retried while the
 * program runs.
 */
#include "engine/services/curl_library.h"

#include <mutex>

#include "engine/core/shared_library.h"

namespace rb {

namespace {
template <class Fn>
bool Resolve(void* lib, const char* name, Fn& fn, std::string& why) {
    return ResolveSymbol(lib, "libcurl", name, fn, why);
}
}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string* why) {
    static std::once_flag once;
    static CurlLibrary lib;
    static bool ok = false;
    static std::string fault;
    // Other threads that call meanwhile wait here until the first has finished, so none sees a
    // half-filled table.
    std::call_once(once, [] {
        // The names distributions give the library (the second: builds against GnuTLS).
        std::string why;
        void* handle = OpenSharedLibrary({"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"}, why);
        if (!handle) {
            fault = "web requests are unavailable: libcurl cannot be opened (" + why + ")";
            return;
        }
        // The single & evaluates all its operands, so one missing function does not stop the
        // look-up of the others as && would.
        bool all = Resolve(handle, "curl_global_init", lib.global_init, fault) &
                   Resolve(handle, "curl_easy_init", lib.easy_init, fault) &
                   Resolve(handle, "curl_easy_setopt", lib.easy_setopt, fault) &
                   Resolve(handle, "curl_easy_getinfo", lib.easy_getinfo, fault) &
                   Resolve(handle, "curl_easy_strerror", lib.easy_strerror, fault) &
                   Resolve(handle, "curl_easy_cleanup", lib.easy_cleanup, fault) &
                   Resolve(handle, "curl_multi_init", lib.multi_init, fault) &
                   Resolve(handle, "curl_multi_add_handle", lib.multi_add_handle, fault) &
                   Resolve(handle, "curl_multi_remove_handle", lib.multi_remove_handle, fault) &
                   Resolve(handle, "curl_multi_perform", lib.multi_perform, fault) &
                   Resolve(handle, "curl_multi_info_read", lib.multi_info_read, fault) &
                   Resolve(handle, "curl_multi_poll", lib.multi_poll, fault) &
                   Resolve(handle, "curl_multi_wakeup", lib.multi_wakeup, fault) &
                   Resolve(handle, "curl_multi_cleanup", lib.multi_cleanup, fault) &
                   Resolve(handle, "curl_url", lib.url, fault) &
                   Resolve(handle, "curl_url_cleanup", lib.url_cleanup, fault) &
                   Resolve(handle, "curl_url_set", lib.url_set, fault) &
                   Resolve(handle, "curl_url_get", lib.url_get, fault) &
                   Resolve(handle, "curl_url_strerror", lib.url_strerror, fault) &
                   Resolve(handle, "curl_free", lib.free, fault);
        if (!all) {
            fault = "web requests are unavailable: " + fault;
            return;  // the handle stays open: harmless, and nothing else may be using it
        }
        // Once, before any other call, as libcurl asks (it is not thread-safe in every build).
        if (lib.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            fault = "web requests are unavailable: libcurl did not start";
            return;
        }
        // Set last, so the table is handed out only when every function was found and libcurl
        // started.
        ok = true;
    });
    // The stored reason is given again on each failing call, not just the first.
    if (!ok && why) *why = fault;
    return ok ? &lib : nullptr;
}

}  // namespace rb
