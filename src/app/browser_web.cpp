#include "app/browser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include <emscripten.h>

#include <nlohmann/json.hpp>

#include "autopilot/screen_view.h"
#include "engine/core/app_state.h"
#include "engine/services/browser_page.h"
#include "platform/render.h"
#include "platform/time.h"

namespace rb {

namespace {

// What a page cannot offer: the option, and why it is refused rather than taken.
struct Refused {
    const char* option;
    const char* why;
};
constexpr Refused kRefused[] = {
    {"--headless", "a page always draws and sounds; run the native game for headless runs"},
    {"--data-dir", "the page keeps its data in the browser's own storage"},
    {"--assets", "the page's assets are the ones packed with it"},
    {"--report", "the page's report goes to the console and window.ragbrawlReport at the end of a run with seconds"},
    {"--size", "the game fills the page, at the page's size"},
    {"--capture", "a page cannot write frames to a folder; run the native game to capture"},
    {"--capture-every", "a page cannot write frames to a folder; run the native game to capture"},
    {"--capture-audio", "a page cannot write the sound to a file; run the native game to capture it"},
    {"--record", "a page cannot write a recording to a file; run the native game to record"},
    {"--input", "a page has no input scripts to read; run the native game to replay one"},
};

std::function<bool()> g_menuReady;

}  // namespace

std::vector<std::string> BrowserCommandLine(const std::string& program, std::string& fault) {
    std::vector<std::string> args{program};
    std::unique_ptr<char, decltype(&std::free)> query(rb_page_query(), &std::free);
    if (!query) {
        fault = "cannot read the page's address: out of memory";
        return {};
    }
    const nlohmann::json pairs = nlohmann::json::parse(query.get(), nullptr, false);
    if (!pairs.is_array()) {
        fault = "cannot read the page's address";
        return {};
    }
    const std::vector<std::string> flags = FlagNames();
    for (const nlohmann::json& pair : pairs) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) continue;
        const std::string option = "--" + pair[0].get<std::string>();
        const std::string value = pair[1].get<std::string>();
        for (const Refused& r : kRefused) {
            if (option == r.option) {
                fault = option + " is not for the browser: " + r.why;
                return {};
            }
        }
        // A switch is on with 1 (or no value) and off with 0; any other value goes to the parser,
        // which says what it expected.
        const bool flag = std::find(flags.begin(), flags.end(), option) != flags.end();
        if (flag && value == "0") continue;
        args.push_back(option);
        if (!(flag && (value == "1" || value.empty()))) args.push_back(value);
    }
    return args;
}

void FitWindowToPage(Options& o) {
    int w = 0, h = 0;
    rb_page_size(&w, &h);
    o.width = std::clamp(w, kMinSide, kMaxSide);
    o.height = std::clamp(h, kMinSide, kMaxSide);
}

void PublishReport(const std::string& json) { rb_page_report(json.c_str()); }

void SetMenuReadyProbe(std::function<bool()> ready) { g_menuReady = std::move(ready); }

void EndPage(int exitCode) { rb_page_ended(exitCode); }

}  // namespace rb

// window.ragbrawlProbes(): the probes as the report would give them now, and menu_ready (1 while the
// main menu's play button can take a touch), as JSON in a malloc'ed buffer the page frees. Called
// by the page between frames.
extern "C" EMSCRIPTEN_KEEPALIVE char* rb_probes_json() {
    using namespace rb;
    nlohmann::ordered_json probes = nlohmann::ordered_json::object();
    for (auto& [k, v] : AppState::Get().probes) probes[k] = v;
    probes["menu_ready"] = g_menuReady && g_menuReady() ? 1 : 0;
    const std::string text = probes.dump();
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// window.ragbrawlButton(name): where the button of that object name is on screen now, as the last
// frame drew it (the topmost of that name): its centre in the game's pixels from the bottom left and
// the screen's size, as JSON in a malloc'ed buffer the page frees; "null" when none is on screen.
// The page's tests press buttons there, wherever the layout has put them on this screen's shape.
extern "C" EMSCRIPTEN_KEEPALIVE char* rb_button_json(const char* name) {
    using namespace rb;
    ScreenView view;
    view.Read(Time::unscaledTime());
    const SeenButton* b = name ? view.Button(name) : nullptr;
    nlohmann::json out = nullptr;
    if (b) out = {{"x", b->centre.x}, {"y", b->centre.y}, {"width", Screen::width()}, {"height", Screen::height()}};
    const std::string text = out.dump();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}
