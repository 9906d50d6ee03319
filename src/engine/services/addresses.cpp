/*
 * Decides whether an address may be fetched, used for remote configuration or opened, and converts
 * between file addresses and paths. The checks return the fault as text, with an empty string for
 * an acceptable address. Each looks at the raw text first, then at the scheme, and web addresses
 * finally go to a real URL parser to see that they name a host. That parser is the browser's in a
 * web build and libcurl's elsewhere.
 */
#include "engine/services/addresses.h"

#ifndef __EMSCRIPTEN__
#include "engine/services/curl_library.h"
#endif

#include <cctype>
#include <cstdlib>
#include <memory>

#include "engine/services/browser_page.h"

namespace rb {

namespace {

// The cast matters: std::isalnum is undefined for negative values, which a plain char may hold for
// non-ASCII bytes.
bool IsSchemeChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Spaces and control characters end an address in most parsers and split it in a shell, so an
// address that holds one means something other than it shows.
std::string TextFault(std::string_view url) {
    if (url.empty()) return "the address is empty";
    if (url.size() > kMaxAddressBytes) return "the address is longer than " + std::to_string(kMaxAddressBytes) + " bytes";
    // Read as unsigned, bytes of 0x80 and above pass; as signed chars they would be negative and
    // count as control characters.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the address holds a space or a control character";
    return {};
}

#ifdef __EMSCRIPTEN__
// The host of an absolute URL as the browser's own parser reads it (the one its fetch() uses); empty
// (with the reason in *why) when it reads none.
std::string HostOf(std::string_view url, std::string* why) {
    // The parser wants a terminated C string, which a string_view does not promise.
    const std::string text(url);
    std::unique_ptr<char, decltype(&std::free)> answer(rb_url_host(text.c_str()), &std::free);
    if (!answer) {
        *why = "out of memory";
        return {};
    }
    const std::string_view a(answer.get());
    // A leading '+' marks success and the host follows it; otherwise the text after the first
    // character is the reason. A lone '+' is a parsed address with an empty host.
    if (a.empty() || a[0] != '+') {
        *why = "not a valid address: " + std::string(a.empty() ? a : a.substr(1));
        return {};
    }
    if (a.size() == 1) {
        *why = "the address has no host";
        return {};
    }
    return std::string(a.substr(1));
}
#else
// The host of an absolute URL as libcurl's own parser reads it; empty (with the reason in *why) when
// it reads none.
std::string HostOf(std::string_view url, std::string* why) {
    const CurlLibrary* curl = CurlLibrary::Get(why);
    if (!curl) return {};
    std::unique_ptr<CURLU, void (*)(CURLU*)> u(curl->url(), curl->url_cleanup);
    if (!u) {
        *why = "out of memory";
        return {};
    }
    const std::string text(url);
    // With no flags set, libcurl neither guesses a missing scheme nor accepts one it does not
    // support.
    if (CURLUcode rc = curl->url_set(u.get(), CURLUPART_URL, text.c_str(), 0); rc != CURLUE_OK) {
        *why = std::string("not a valid address: ") + curl->url_strerror(rc);
        return {};
    }
    char* host = nullptr;
    // The host string is allocated by libcurl and must go back through its own free, on the
    // failure path too; it is copied before that.
    if (curl->url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
        curl->free(host);
        *why = "the address has no host";
        return {};
    }
    std::string out(host);
    curl->free(host);
    return out;
}
#endif

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Gives the scheme in lower case, so "HTTPS:" and "https:" compare equal. The result is empty when
// there is no colon, when the first character is not a letter, or when something like '/' comes
// before the colon.
std::string SchemeOf(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    std::string scheme;
    for (char c : url.substr(0, colon)) {
        if (!IsSchemeChar(c)) return {};
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// The host is looked up last, so the parser sees only http and https text that has passed the
// cheaper checks.
std::string WebAddressFault(std::string_view url) {
    if (std::string fault = TextFault(url); !fault.empty()) return fault;
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return "not an address: it does not start with http:// or https://";
    if (scheme == "file")
        return "file:// addresses are not fetched: a web request never reads the game's own disk, only http:// and https://";
    if (scheme != "http" && scheme != "https") return scheme + ": addresses are not fetched, only http:// and https://";
    std::string why;
    if (HostOf(url, &why).empty()) return why;
    return {};
}

// Allows what WebAddressFault allows, plus local files. A file address is accepted exactly when
// FilePathOf can turn it into a path.
std::string RemoteConfigAddressFault(std::string_view url) {
    if (std::string fault = TextFault(url); !fault.empty()) return fault;
    const std::string scheme = SchemeOf(url);
    if (scheme == "file") {
        if (!FilePathOf(url)) return "a file:// address needs an absolute path and nothing after it, as in file:///path/to/config.json";
        return {};
    }
    if (scheme != "http" && scheme != "https") return "expected an http://, https:// or file:// address";
    return WebAddressFault(url);
}

std::string OpenAddressFault(std::string_view url) {
    if (std::string fault = TextFault(url); !fault.empty()) return fault;
    const std::string scheme = SchemeOf(url);
    if (scheme.empty()) return "not an address: it does not start with http://, https:// or market://";
    if (scheme != "http" && scheme != "https" && scheme != "market")
        return scheme + ": addresses are not opened, only http://, https:// and market:// ones";
    std::string_view rest = url.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//" || rest.size() == 2) return "the address has nothing after " + scheme + "://";
    // A market address has no host to look up, so it needs only some text after the slashes.
    if (scheme != "market") return WebAddressFault(url);
    return {};
}

std::optional<std::string> FilePathOf(std::string_view url) {
    if (SchemeOf(url) != "file" || url.substr(4, 3) != "://") return std::nullopt;
    std::string_view rest = url.substr(7);
    if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/') return std::nullopt;  // a relative path, or another host's file
    // A raw '?' or '#' would begin a query or fragment. A file name that contains one must have it
    // escaped, as %3F or %23.
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '%') {
            // Both digits must lie inside the text. A bad first digit leaves lo at -1 as well, so
            // one test covers both. "%20" gives 2 * 16 + 0 = 32, a space.
            int hi = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1, lo = hi >= 0 ? HexValue(rest[i + 2]) : -1;
            if (lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so an escaped control character such as %00, which would end the
        // path early in C file calls, is refused as well.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        path += c;
    }
    return path;
}

// The reverse of FilePathOf: '/' and plain name characters stay, and every other byte is escaped,
// including '%', '?' and '#', so they come back as part of the name. A space, 0x20, becomes %20
// from its high and low four bits. The path must start with '/', which is not checked here.
std::string FileUrlOf(std::string_view absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace rb
