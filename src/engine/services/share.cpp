#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "engine/services/addresses.h"
#include "engine/services/browser_page.h"
#include "engine/core/local_file.h"
#include "engine/services/share_service.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/share.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace rb {

namespace {

#ifndef __EMSCRIPTEN__
// Names tried for shares within one second before giving up: no one shares a hundred times a second.
constexpr int kMaxSameSecond = 100;
#endif
// The toast draws after the widgets and the immediate-mode pass, over everything.
constexpr int kToastPassOrder = 300;
constexpr int kToastTextPixels = 22;
constexpr float kToastFadeSeconds = 0.4f;

// The toast under a shared picture, in the player's language: {0} is the file.
constexpr const char* kSavedText = "已保存到 {0}";
constexpr const char* kDownloadedText = "已下载 {0}";

struct ShareState {
    std::string lastOpened;
    std::string lastSaved;
    std::string toast;      // the saved file's path
    const char* toastText = kSavedText;  // what is said of it: kSavedText or kDownloadedText
    double toastUntil = 0;  // on the unscaled game clock, so headless captures repeat
};

ShareState& S() {
    static ShareState s;
    return s;
}

// Shown in a warning: control characters as \xNN, and no more than a line's worth.
std::string Printable(std::string_view text) {
    constexpr std::size_t kShown = 200;
    std::string out;
    for (unsigned char c : text.substr(0, kShown)) {
        if (c < 0x20 || c == 0x7f) out += Format("\\x%02X", c);
        else out += static_cast<char>(c);
    }
    if (text.size() > kShown) out += "...";
    return out;
}

double Now() { return Runtime::Get().clock().unscaledTime; }

// The bytes of a regular file no longer than the cap; a pipe or a device is refused, not waited for.
std::optional<std::vector<std::uint8_t>> ReadShared(const std::string& path, std::string* fault) {
    LocalFile f = ReadRegularFile(path, ShareService::kMaxShareBytes);
    switch (f.fault) {
        case LocalFile::Fault::None: return std::move(f.bytes);
        case LocalFile::Fault::Open:
        case LocalFile::Fault::Read: *fault = f.reason; break;
        case LocalFile::Fault::NotRegular: *fault = "not a regular file"; break;
        case LocalFile::Fault::TooLarge: *fault = "larger than " + std::to_string(ShareService::kMaxShareBytes >> 20) + " MB"; break;
    }
    return std::nullopt;
}

// The source's own extension when it is a plain one (".png", ".jpg"), else ".png".
std::string Extension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    if (ext.size() < 2 || ext.size() > 5) return ".png";
    for (char& c : ext) {
        if (&c != &ext[0] && !std::isalnum(static_cast<unsigned char>(c))) return ".png";
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

// The local date and time to the second, as share names carry it.
std::string StampNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &tm);
    return stamp;
}

// The n-th name for a share of this second: ragbrawl-share-<stamp>[-n]<ext>.
std::string ShareName(const std::string& stamp, int n, const std::string& ext) {
    return "ragbrawl-share-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ext;
}

#ifndef __EMSCRIPTEN__
// Writes `bytes` to a new file in `folder` whose name no other file has: O_EXCL, so an existing
// file (another share of the same second, or anything else) is never overwritten.
std::string SaveNew(const fs::path& folder, const std::string& ext, const std::vector<std::uint8_t>& bytes, std::string* fault) {
    const std::string stamp = StampNow();
    for (int n = 1; n <= kMaxSameSecond; ++n) {
        std::string name = ShareName(stamp, n, ext);
        std::string path = (folder / name).string();
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            *fault = "cannot create " + path + ": " + std::strerror(errno);
            return {};
        }
        std::size_t put = 0;
        errno = 0;
        while (put < bytes.size()) {
            ssize_t w = write(fd, bytes.data() + put, bytes.size() - put);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            put += static_cast<std::size_t>(w);
        }
        const int writeErrno = errno;
        const bool closed = close(fd) == 0;
        if (put == bytes.size() && closed) return path;
        *fault = "cannot write " + path + ": " + std::strerror(writeErrno ? writeErrno : EIO);
        unlink(path.c_str());
        return {};
    }
    *fault = "every name for this second is taken in " + folder.string();
    return {};
}
#endif

void DrawToast(Canvas* c) {
    ShareState& s = S();
    if (!c || s.toast.empty()) return;
    const double left = s.toastUntil - Now();
    if (left <= 0) {
        s.toast.clear();
        return;
    }
    const float alpha = static_cast<float>(std::min(1.0, left / kToastFadeSeconds));
    TextStyle style;
    style.pixelSize = kToastTextPixels;
    const float margin = kToastTextPixels * 0.6f;
    // A path wider than the screen shows its file name only.
    std::string text = Texts::Show(s.toastText, {s.toast});
    if (c->MeasureText(text, style) > c->width() - 4 * margin) text = Texts::Show(s.toastText, {fs::path(s.lastSaved).filename().string()});
    TextureRef t = c->Text(text, style);
    if (!t) return;
    const float w = static_cast<float>(t.width) + 2 * margin, h = static_cast<float>(t.height) + margin;
    // At the top edge: the bottom of a screen is where its buttons are (the results' Menu and Replay
    // among them), and a toast over them would take the look, if not the touch, from them.
    const float x = (static_cast<float>(c->width()) - w) * 0.5f, y = margin * 0.5f;
    c->FillRect({x, y, w, h}, Color(0.08f, 0.08f, 0.1f, 0.85f * alpha));
    c->DrawTexture(t, {x + margin, y + margin * 0.5f, static_cast<float>(t.width), static_cast<float>(t.height)}, Color(1, 1, 1, alpha));
}

[[maybe_unused]] const bool g_toastPass = (RenderSystem::Get().AddPass(kToastPassOrder, DrawToast), true);

}  // namespace

// ---------------------------------------------------------------------------------------------
// Opening an address
// ---------------------------------------------------------------------------------------------

bool SystemLinks::OpenURL(std::string_view url) {
    if (std::string fault = OpenAddressFault(url); !fault.empty()) {
        Debug::LogWarning("cannot open the address '" + Printable(url) + "': " + fault);
        return false;
    }
    const std::string address(url);
    if (Application::isHeadless()) {
        Debug::Log("Opened: " + address + " (headless: handed to nothing)");
    } else {
#ifdef __EMSCRIPTEN__
        // A new tab, which gets no handle on the game's page (a market:// link goes to the
        // browser, which hands it to the store where there is one).
        if (!rb_page_open(address.c_str())) {
            Debug::LogWarning("cannot open the address " + address + ": the browser refused a new tab");
            return false;
        }
#else
        // SDL starts the desktop's opener (xdg-open) with the address as its one argument: no shell.
        if (SDL_OpenURL(address.c_str()) != 0) {
            Debug::LogWarning("cannot open the address " + address + ": " + SDL_GetError());
            return false;
        }
#endif
        Debug::Log("Opened: " + address);
    }
    S().lastOpened = address;
    return true;
}

const std::string& SystemLinks::lastOpened() { return S().lastOpened; }

// ---------------------------------------------------------------------------------------------
// The share sheet
// ---------------------------------------------------------------------------------------------

bool ShareSheet::Share(const std::string& filePath, std::string_view subject, std::string_view text) {
    auto refuse = [&](const std::string& why) {
        Debug::LogWarning("cannot share " + Printable(filePath) + ": " + why);
        return false;
    };
    std::string fault;
    auto bytes = ReadShared(filePath, &fault);
    if (!bytes) return refuse(fault);
#ifdef __EMSCRIPTEN__
    // A page has no pictures folder: the picture is offered as a download, which the browser saves
    // (or asks where to) under this name.
    const std::string ext = Extension(filePath);
    const std::string saved = ShareName(StampNow(), 1, ext);
    const char* mime = ext == ".jpg" || ext == ".jpeg" ? "image/jpeg" : "image/png";
    if (bytes->size() > static_cast<std::size_t>(INT32_MAX) ||
        !rb_page_download(saved.c_str(), mime, bytes->data(), static_cast<int>(bytes->size())))
        return refuse("the browser refused the download");
    ShareState& s = S();
    s.lastSaved = saved;
    s.toast = saved;
    s.toastText = kDownloadedText;
    Debug::Log("Shared: offered as the download " + saved);
#else
    const std::string folder = ShareService::SharedPicturesFolder();
    if (folder.empty()) return refuse("there is no home folder ($HOME is not set) to save it in");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return refuse("cannot create the pictures folder " + folder + ": " + ec.message());
    std::string saved = SaveNew(folder, Extension(filePath), *bytes, &fault);
    if (saved.empty()) return refuse(fault);
    ShareState& s = S();
    s.lastSaved = saved;
    s.toast = saved;
    s.toastText = kSavedText;
    Debug::Log("Shared: saved to " + saved);
#endif
    s.toastUntil = Now() + ShareService::kToastSeconds;
    if (!subject.empty() || !text.empty())
        Debug::Log("share: subject \"" + Printable(subject) + "\", text \"" + Printable(text) + "\"");
    return true;
}

const std::string& ShareSheet::lastSavedPath() { return S().lastSaved; }

// ---------------------------------------------------------------------------------------------
// The engine side
// ---------------------------------------------------------------------------------------------

namespace {
// user-dirs.dirs names a dozen folders in a few hundred bytes.
constexpr std::size_t kMaxUserDirsBytes = 64u << 10;

// A folder as user-dirs.dirs writes it, "$HOME/relative" or absolute (quotes taken off); empty for
// anything else.
std::string UserDir(std::string value, const std::string& home) {
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) return home + value.substr(5);
    if (value.empty() || value[0] != '/') return {};
    return value;
}
}  // namespace

std::string ShareService::PicturesFolder(const char* home, const char* xdgConfigHome, const char* xdgPicturesDir) {
    if (!home || !*home) return {};
    const std::string h = home;
    std::string chosen = xdgPicturesDir && *xdgPicturesDir ? UserDir(xdgPicturesDir, h) : std::string();
    if (chosen.empty()) {
        const fs::path config = xdgConfigHome && *xdgConfigHome ? fs::path(xdgConfigHome) : fs::path(h) / ".config";
        LocalFile file = ReadRegularFile((config / "user-dirs.dirs").string(), kMaxUserDirsBytes);
        std::istringstream in(std::string(file.bytes.begin(), file.bytes.end()));
        for (std::string line; std::getline(in, line);) {
            std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
            if (std::string dir = UserDir(line.substr(start + 17), h); !dir.empty()) chosen = dir;
        }
    }
    // A pictures folder equal to the home folder means the user switched it off.
    while (chosen.size() > 1 && chosen.back() == '/') chosen.pop_back();
    std::string bareHome = h;
    while (bareHome.size() > 1 && bareHome.back() == '/') bareHome.pop_back();
    if (chosen.empty() || chosen == bareHome) return (fs::path(h) / "Pictures").string();
    return chosen;
}

std::string ShareService::SharedPicturesFolder() {
    const AppState& app = AppState::Get();
    if (app.headless || app.ownDataDir) return (fs::path(app.dataDir) / kDataPicturesFolder).string();
    return PicturesFolder(std::getenv("HOME"), std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_PICTURES_DIR"));
}

std::string ShareService::toast() {
    ShareState& s = S();
    return s.toast.empty() || s.toastUntil <= Now() ? std::string() : Texts::Show(s.toastText, {s.toast});
}

void ShareService::Reset() { S() = ShareState{}; }

}  // namespace rb
