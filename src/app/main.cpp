// ragbrawl: the options, the folders, then the window loop or the headless loop, then the report.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/heap.h>
#endif

#include <nlohmann/json.hpp>

#ifdef __EMSCRIPTEN__
#include "app/browser.h"
#endif
#include "app/frame_times.h"
#include "app/options.h"
#include "autopilot/autopilot.h"
#include "engine/core/app_state.h"
#include "engine/core/local_file.h"
#include "engine/core/runtime.h"
#include "engine/input/input_system.h"
#include "engine/prefs/folder_lock.h"
#include "engine/prefs/local_date.h"
#include "engine/ui/ui_system.h"
#include "match/game.h"
#include "progress/persisten_data.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/text.h"
#include "platform/time.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace rb {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;  // a headless frame, and the first frame of a window
// The wave change's slow motion (the match's own values), which --slow-motion holds for the whole run.
constexpr float kSlowMotionScale = Game::kSlowMotionScale, kSlowMotionStep = Game::kSlowMotionStep;

int Fault(const std::string& what) {
    std::cerr << "ragbrawl: " << what << "\n";
    return 2;
}

// ---------------------------------------------------------------------------------------------
// The folders
// ---------------------------------------------------------------------------------------------

std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/ragbrawl";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/ragbrawl";
    return "ragbrawl-data";
}

// The asset folder when --assets is not given: $RAGBRAWL_ASSETS; else the installed one, at the same
// place relative to the program as `cmake --install` puts it (<prefix>/share/ragbrawl/assets), so a
// moved or relocated prefix still finds its own; else an assets/ folder above the program (a build
// inside the source tree); else the source tree's. Empty, with the reason in `fault`, when none has scenes.
std::string DefaultAssetDir(const char* argv0, std::string& fault) {
    if (const char* a = std::getenv("RAGBRAWL_ASSETS"); a && *a) return a;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    const fs::path installed = (exe.parent_path() / RAGBRAWL_INSTALLED_ASSETS).lexically_normal();
    std::vector<fs::path> candidates = {installed};
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path()) candidates.push_back(p / "assets");
    candidates.push_back(RAGBRAWL_SOURCE_ASSETS);
    for (const fs::path& c : candidates)
        if (fs::is_directory(c / "scenes", ec)) return c.string();
    fault = "cannot find the game's assets: no scenes/ folder in " + installed.string() + ", in an assets/ folder above " +
            exe.parent_path().string() + " or in " + RAGBRAWL_SOURCE_ASSETS +
            "; give the folder with --assets DIR or RAGBRAWL_ASSETS";
    return "";
}

// The user's cache folder, beside the data folder's default.
std::string DefaultCacheDir() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/ragbrawl";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/ragbrawl";
    return "ragbrawl-cache";
}

struct Folders {
    std::string data, assets, cache;
};

// The data, cache and capture folders made, and the report's folder there: a run of hours must not end
// with a report that has nowhere to go. None, with the reason printed, when one is not.
std::optional<Folders> PrepareFolders(const Options& o, const char* argv0) {
    auto fault = [](const std::string& what) {
        Fault(what);
        return std::optional<Folders>();
    };
    Folders f;
    f.assets = o.assetDir;
    if (f.assets.empty()) {
        std::string missing;
        f.assets = DefaultAssetDir(argv0, missing);
        if (f.assets.empty()) return fault(missing);
    }
    const std::string data = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) return fault("cannot create the data folder " + data + ": " + ec.message());
    f.data = fs::absolute(data, ec).string();
    if (ec) return fault("cannot find the data folder " + data + ": " + ec.message());
    // A run given its own data folder keeps its cache there too, so tests never touch the user's.
    const std::string cache = o.dataDir.empty() ? DefaultCacheDir() : (fs::path(f.data) / "cache").string();
    fs::create_directories(cache, ec);
    if (ec) return fault("cannot create the cache folder " + cache + ": " + ec.message());
    f.cache = fs::absolute(cache).string();
    if (!o.captureDir.empty()) {
        fs::create_directories(o.captureDir, ec);
        if (ec) return fault("cannot create the capture folder " + o.captureDir + ": " + ec.message());
    }
    if (!o.audioCapture.empty()) {
        fs::path folder = fs::path(o.audioCapture).parent_path();
        if (fs::is_directory(o.audioCapture, ec)) return fault("the sound capture " + o.audioCapture + " is a folder; --capture-audio takes a file name");
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return fault("cannot write the sound capture to " + o.audioCapture + ": there is no folder " + folder.string());
    }
    if (!o.report.empty() && o.report != "-") {
        fs::path folder = fs::path(o.report).parent_path();
        if (fs::is_directory(o.report, ec)) return fault("the report " + o.report + " is a folder; --report takes a file name or -");
        // A pipe would hold the end of the run until something reads it, or for ever.
        if (const fs::file_status st = fs::status(o.report, ec);
            fs::exists(st) && !fs::is_regular_file(st) && !fs::is_character_file(st))
            return fault("the report " + o.report + " is " + (fs::is_fifo(st) ? "a pipe" : "not a file") +
                         "; --report takes a file name or -");
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return fault("cannot write the report to " + o.report + ": there is no folder " + folder.string());
    }
    return f;
}

EngineOptions EngineOptionsFor(const Options& o, const Folders& f, std::uint32_t seed) {
    EngineOptions e;
    e.headless = o.headless;
    e.width = o.width;
    e.height = o.height;
    e.seed = seed;
    e.dataDir = f.data;
    e.assetDir = f.assets;
    e.captureDir = o.captureDir;
    e.captureEvery = o.captureEvery;
    e.audioCapture = o.audioCapture;
    e.inputFile = o.inputFile;
    e.autoplay = o.autoplay;
    e.autoplayMode = o.mode;
    e.autoplayPlayers = o.players;
    e.autoplayNovice = o.autoplayStyle == "novice";
    e.ads = o.ads;
    e.remoteConfigUrl = o.remoteConfig;
    e.language = o.language;
    return e;
}

// The scene loader may log the fault itself; the player reads it once either way.
#ifndef RAGBRAWL_LABS
// A name the game's scenes lack and the development scenes (scenes/labs/, beside them in the
// source tree, never installed) hold.
bool IsDevelopmentScene(const std::string& scene) {
    std::error_code ec;
    const std::string& assets = AppState::Get().assetDir;
    return !std::filesystem::exists(assets + "/scenes/" + scene + ".json", ec) &&
           std::filesystem::exists(assets + "/scenes/labs/" + scene + ".json", ec);
}
#endif

bool OpenFirstScene(const std::string& scene) {
#ifndef RAGBRAWL_LABS
    // The development scenes and their components are built into ragbrawl-labs only.
    if (IsDevelopmentScene(scene)) {
        Debug::LogError(scene + " is a development scene (scenes/labs/): it opens in ragbrawl-labs, the development "
                                "program built beside ragbrawl, not in the game");
        return false;
    }
#endif
    // The loader hands its fault back instead of logging it, so it is said here exactly once.
    std::string error;
    if (SceneManager::LoadScene(scene, &error)) return true;
    if (error.empty()) error = "cannot open the scene " + scene;
#ifndef RAGBRAWL_LABS
    // Where the labs are not even there to find (an install), a missing name may still be one.
    std::error_code ec;
    if (!std::filesystem::exists(AppState::Get().assetDir + "/scenes/" + scene + ".json", ec))
        error += " (the development scenes, the labs, open only in ragbrawl-labs, which is never installed)";
#endif
    Debug::LogError(error);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------------------------

double RssMb() {
#ifdef __EMSCRIPTEN__
    // A page's memory is its wasm heap, which grows and never shrinks: its size is what the page holds.
    return static_cast<double>(emscripten_get_heap_size()) / (1024.0 * 1024.0);
#else
    std::ifstream in("/proc/self/status");
    for (std::string key; in >> key;) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::getline(in, key);
    }
    return 0;
#endif
}

struct Run {
    long frames = 0;
    double wallSeconds = 0;
    FrameTimes frameUs;
    // Milliseconds from the process's start to the end of: the first frame; the first frame with the
    // main menu up (its play button laid out, its entrance under way); the first frame on which that
    // button could take a touch. Negative: not reached.
    double firstFrameMs = -1, menuDrawnMs = -1, firstMenuFrameMs = -1;
    // Resident memory at the end of every minute of game time, so a long run shows whether it grows.
    std::vector<double> rssEveryMinute;
};

// Frames of a minute of game time at the headless frame rate.
constexpr long kFramesPerMinute = 3600;

// ---------------------------------------------------------------------------------------------
// Start-up time
// ---------------------------------------------------------------------------------------------

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The process's start: the first moment of its own code less the processor time spent before it (exec
// and the dynamic loader, nearly all processor work once the files are cached). bench/minimal_sdl2.c
// measures from the same origin, so the two figures compare.
double g_startedAt = 0;
[[gnu::constructor(101)]] void MarkStart() { g_startedAt = Seconds(CLOCK_MONOTONIC) - Seconds(CLOCK_PROCESS_CPUTIME_ID); }
double MsSinceStart() { return (Seconds(CLOCK_MONOTONIC) - g_startedAt) * 1000.0; }

// The main menu's play button, by the name the menu gives it.
constexpr std::string_view kMenuPlayButton = "ButtonPlay";

enum class MenuButton { Absent, Shown, TakesTouch };

// Shown: the play button's hit area is live in the widget trees (the menu is up). TakesTouch: besides,
// its widget is on screen and not transparent, and no other hit area lies over its centre, so a
// touch there would press it.
MenuButton MenuPlayButton() {
    const UISystem& ui = UISystem::Get();
    for (const UIEntry& e : ui.Gather(false, true)) {
        if (!e.collider || e.object->name != kMenuPlayButton) continue;
        const UIWidget* w = e.widget ? e.widget : e.object->GetComponent<UIWidget>();
        if (!w || w->finalAlpha() <= 0.01f) return MenuButton::Shown;
        const Rect r = w->screenRect();
        if (r.width < 1 || r.height < 1) return MenuButton::Shown;
        const Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        return ui.HitTest(centre) == e.object ? MenuButton::TakesTouch : MenuButton::Shown;
    }
    return MenuButton::Absent;
}

// One run's loop state: headless, every frame is kFrameSeconds of game time; in a window, the time
// since the last frame.
struct Loop {
    long maxFrames = -1;  // -1: until the game quits
    Clock::time_point last;
};

Loop StartLoop(const Options& o) {
    Loop loop;
    loop.maxFrames = o.seconds > 0 ? static_cast<long>(std::llround(o.seconds / kFrameSeconds)) : -1;
    if (o.headless && loop.maxFrames < 0) Debug::Log("headless run without --seconds: it runs until the game quits");
    loop.last = Clock::now();
    return loop;
}

// Runs one frame; false once the run is over (before the frame, or after it).
bool StepFrame(const Options& o, Run& run, Loop& loop) {
    Runtime& rt = Runtime::Get();
    if (rt.quitRequested || (loop.maxFrames >= 0 && run.frames >= loop.maxFrames)) return false;
    double dt = kFrameSeconds;
    auto t0 = Clock::now();
    if (!o.headless) {
        if (run.frames > 0) dt = std::chrono::duration<double>(t0 - loop.last).count();
        loop.last = t0;
    }
    rt.Frame(dt);
    run.frameUs.Add(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    ++run.frames;
    if (run.frames % kFramesPerMinute == 0) run.rssEveryMinute.push_back(RssMb());
    if (run.firstFrameMs < 0) run.firstFrameMs = MsSinceStart();
    if (run.firstMenuFrameMs < 0) {
        const MenuButton play = MenuPlayButton();
        if (play != MenuButton::Absent && run.menuDrawnMs < 0) run.menuDrawnMs = MsSinceStart();
        if (play == MenuButton::TakesTouch) run.firstMenuFrameMs = MsSinceStart();
    }
    if (rt.SystemsWantQuit()) return false;
    return !rt.quitRequested && (loop.maxFrames < 0 || run.frames < loop.maxFrames);
}

// The native loop, paced to the target frame rate when the presenter does not wait for the display.
[[maybe_unused]] void RunFrames(const Options& o, Run& run, Loop& loop) {
    for (;;) {
        auto t0 = Clock::now();
        if (!StepFrame(o, run, loop)) break;
        if (!o.headless) {
            int fps = std::max(1, Application::targetFrameRate());
            auto next = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The recording
// ---------------------------------------------------------------------------------------------

// What a replay needs besides the file: the options that shape the run, as comment lines.
std::string RecordingHeader(const Options& o, std::uint32_t seed) {
    std::string shape = "--seed " + std::to_string(seed) + " --scene " + o.scene + " --size " + std::to_string(o.width) + "x" +
                        std::to_string(o.height);
    if (o.headless) shape += " --headless";
    if (o.seconds > 0) {
        char seconds[32];
        for (int digits = 1; digits <= 17; ++digits)  // the fewest digits that give the same run length back
            if (std::snprintf(seconds, sizeof seconds, "%.*g", digits, o.seconds); std::strtod(seconds, nullptr) == o.seconds) break;
        shape += std::string(" --seconds ") + seconds;
    }
    if (o.date) {
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", o.date->year, o.date->month, o.date->day);
        shape += std::string(" --date ") + date;
    }
    if (o.slowMotion) shape += " --slow-motion";
    if (o.ads != "watch") shape += " --ads " + o.ads;
    if (!o.remoteConfig.empty()) shape += " --remote-config " + o.remoteConfig;
    if (o.language >= 0) shape += " --language " + std::string(Texts::Code(o.language));
    return "# ragbrawl input recording: each line is an event the input took, timed by the frame that took it\n"
           "# recorded with " + shape + (o.autoplay ? " --autoplay " + o.autoplayStyle + (o.mode == "versus" ? " --mode versus --players " + std::to_string(o.players) : std::string()) : std::string()) + (o.inputFile.empty() ? "" : " --input " + o.inputFile) +
           "\n# replay: ragbrawl " + shape + " --input FILE, on a copy of the data folder as this run found it\n";
}

// --record opens its file before the first frame (emptying it): a fault is said here, not an hour in.
bool StartRecording(const Options& o, std::uint32_t seed) {
    if (o.recordFile.empty()) return true;
    std::error_code ec, ecRecord, ecInput;
    if (!o.inputFile.empty() && (fs::equivalent(o.recordFile, o.inputFile, ec) ||
                                 fs::absolute(o.recordFile, ecRecord).lexically_normal() ==
                                     fs::absolute(o.inputFile, ecInput).lexically_normal())) {
        Fault("--record and --input name the same file " + o.recordFile + "; the recording would overwrite the script it replays");
        return false;
    }
    std::string error;
    if (InputSystem::Get().StartRecording(o.recordFile, RecordingHeader(o, seed), &error)) return true;
    Fault(error);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The report
// ---------------------------------------------------------------------------------------------


// The report as JSON text: indented, or on one line when indent is negative.
std::string ReportText(const Run& run, int exitCode, int indent = 2) {
    nlohmann::ordered_json r;
    r["scene"] = SceneManager::GetActiveScene().name;
    r["frames"] = run.frames;
    r["sim_seconds"] = Runtime::Get().clock().unscaledTime;
    r["wall_seconds"] = run.wallSeconds;
    r["frame_us"] = {{"median", run.frameUs.Quantile(0.5)}, {"p99", run.frameUs.Quantile(0.99)}, {"max", run.frameUs.max()}};
    r["rss_mb"] = RssMb();
    r["rss_mb_every_minute"] = run.rssEveryMinute;
    auto ms = [](double v) { return v < 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(v); };
    r["first_frame_ms"] = ms(run.firstFrameMs);
    r["menu_drawn_ms"] = ms(run.menuDrawnMs);
    r["first_menu_frame_ms"] = ms(run.firstMenuFrameMs);
    r["probes"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : AppState::Get().probes) r["probes"][k] = v;
    if (exitCode != 0) r["exit_code"] = exitCode;
    return r.dump(indent) + (indent < 0 ? "" : "\n");
}

// False, with the reason printed, when the report did not reach its file in full.
[[maybe_unused]] bool WriteReport(const std::string& to, const std::string& text) {
    errno = 0;
    if (to == "-") {
        std::cout << text << std::flush;
        if (std::cout) return true;
        Fault(std::string("cannot write the report to standard output: ") + (errno ? std::strerror(errno) : "write failed"));
        return false;
    }
    std::string why;
    const int fd = OpenOutputFile(to, false, &why);
    if (fd >= 0) {
        bool ok = WriteAll(fd, text.data(), text.size());
        int error = ok ? 0 : errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            error = errno;
        }
        if (ok) return true;
        why = std::strerror(error);
    }
    Fault("cannot write the report to " + to + ": " + why);
    return false;
}

}  // namespace
}  // namespace rb

namespace rb {
namespace {

// A run from its first frame to its end, kept while the browser drives the frames.
struct Session {
    Options options;
    Run run;
    Loop loop;
    Clock::time_point started;
};

// The end of a run that reached its frames: the recording closed, the report, the facilities down.
int FinishRun(Session& s) {
    Runtime& rt = Runtime::Get();
    const Options& o = s.options;
    s.run.wallSeconds = std::chrono::duration<double>(Clock::now() - s.started).count();
    if (std::string fault; !InputSystem::Get().StopRecording(&fault)) {
        Fault(fault);
        rt.exitCode = 2;
    }
    int exitCode = rt.exitCode;
#ifdef __EMSCRIPTEN__
    // The page's report: the same object as --report -, on one console line, after a bounded run.
    if (o.seconds > 0) PublishReport(ReportText(s.run, exitCode, -1));
#else
    if (!o.report.empty() && !WriteReport(o.report, ReportText(s.run, exitCode)) && exitCode == 0) exitCode = 2;
#endif
    rt.Reset();
    rt.ShutdownSystems();
    return exitCode;
}

#ifdef __EMSCRIPTEN__
// One frame for each of the browser's animation frames; the last one ends the run.
void BrowserFrame(void* session) {
    Session& s = *static_cast<Session*>(session);
    if (StepFrame(s.options, s.run, s.loop)) return;
    emscripten_cancel_main_loop();
    EndPage(FinishRun(s));
}
#endif

// From the command line to the first frame; the exit code when the run ends before it.
std::optional<int> StartRun(Session& s, int argc, char** argv) {
    int exitCode = 0;
    std::optional<Options> options = ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    s.options = *options;
    Options& o = s.options;
#ifdef __EMSCRIPTEN__
    FitWindowToPage(o);
#endif
    std::optional<Folders> folders = PrepareFolders(o, argv[0]);
    if (!folders) return 2;
    // Before anything in the folder is read: a second game would overwrite the first one's data.
    if (std::string held; !LockDataFolder(folders->data, &held)) return Fault(held);

    AppState& app = AppState::Get();
    app.headless = o.headless;
    app.assetDir = folders->assets;
    app.dataDir = folders->data;
    app.ownDataDir = !o.dataDir.empty();
    app.cacheDir = folders->cache;
    if (o.date) PinToday(*o.date);
    const std::uint32_t seed =
        o.seed ? *o.seed : o.headless ? 1u : static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    Random::InitState(seed);
    if (!StartRecording(o, seed)) return 2;

    Runtime& rt = Runtime::Get();
    s.started = Clock::now();
    if (o.autoplay) Autopilot::Install();
    rt.InitSystems(EngineOptionsFor(o, *folders, seed));
    if (rt.quitRequested) {  // a facility could not start (a bad input file, no display, ...)
        rt.ShutdownSystems();
        return rt.exitCode ? rt.exitCode : 2;
    }
    // The player's stored choice of language, now that the store is open (the system's while there
    // is none); --language holds for the run instead.
    if (Texts::RunLanguage() < 0) {
        const int language = PersistenData::Language();
        Texts::SetLanguage(language >= 0 && language < Texts::kLanguages ? language : Texts::kChinese);
    }
    if (!OpenFirstScene(o.scene)) {
        rt.Reset();
        rt.ShutdownSystems();
        return 2;
    }
    if (o.slowMotion) {
        Time::SetTimeScale(kSlowMotionScale);
        Time::SetFixedDeltaTime(kSlowMotionStep);
    }
    s.loop = StartLoop(o);
    return std::nullopt;
}

}  // namespace
}  // namespace rb

int main(int argc, char** argv) {
    using namespace rb;
#ifdef __EMSCRIPTEN__
    // The page lives on after main: its session too, until the last frame ends the run.
    static Session session;
    std::string fault;
    std::vector<std::string> args = BrowserCommandLine(argc > 0 ? argv[0] : "ragbrawl", fault);
    if (!fault.empty()) {
        Fault(fault);
        EndPage(2);
        return 2;
    }
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    if (std::optional<int> ended = StartRun(session, static_cast<int>(args.size()), pointers.data())) {
        EndPage(*ended);
        return *ended;
    }
    SetMenuReadyProbe([] { return MenuPlayButton() == MenuButton::TakesTouch; });
    // Frames at the display's pace, from the browser's animation-frame callback; main returns to
    // the browser at once and the runtime stays up.
    emscripten_set_main_loop_arg(BrowserFrame, &session, 0, false);
    return 0;
#else
    // A reader of the report or the log that goes away makes a failed write, said and counted as
    // one, rather than a signal that ends the game without a word.
    signal(SIGPIPE, SIG_IGN);
    Session session;
    if (std::optional<int> ended = StartRun(session, argc, argv)) return *ended;
    RunFrames(session.options, session.run, session.loop);
    return FinishRun(session);
#endif
}
