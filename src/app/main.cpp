// ragbrawl: the options, the folders, then the window loop or the headless loop, then the report.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/frame_times.h"
#include "app/options.h"
#include "autopilot/autopilot.h"
#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/prefs/local_date.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace rb {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;  // a headless frame, and the first frame of a window
// The wave change's slow motion, which --slow-motion holds for the whole run.
constexpr float kSlowMotionScale = 0.5f, kSlowMotionStep = 1.0f / 120.0f;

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

std::string DefaultAssetDir(const char* argv0) {
    if (const char* a = std::getenv("RAGBRAWL_ASSETS"); a && *a) return a;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    for (fs::path p = exe.parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "assets" / "scenes")) return (p / "assets").string();
    return RAGBRAWL_SOURCE_ASSETS;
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
    f.assets = o.assetDir.empty() ? DefaultAssetDir(argv0) : o.assetDir;
    const std::string data = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(data, ec);
    if (ec) return fault("cannot create the data folder " + data + ": " + ec.message());
    f.data = fs::absolute(data).string();
    // A run given its own data folder keeps its cache there too, so tests never touch the user's.
    const std::string cache = o.dataDir.empty() ? DefaultCacheDir() : (fs::path(f.data) / "cache").string();
    fs::create_directories(cache, ec);
    if (ec) return fault("cannot create the cache folder " + cache + ": " + ec.message());
    f.cache = fs::absolute(cache).string();
    if (!o.captureDir.empty()) {
        fs::create_directories(o.captureDir, ec);
        if (ec) return fault("cannot create the capture folder " + o.captureDir + ": " + ec.message());
    }
    if (!o.report.empty() && o.report != "-") {
        fs::path folder = fs::path(o.report).parent_path();
        if (fs::is_directory(o.report, ec)) return fault("the report " + o.report + " is a folder; --report takes a file name or -");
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
    e.inputFile = o.inputFile;
    e.autoplay = o.autoplay;
    e.ads = o.ads;
    e.remoteConfigUrl = o.remoteConfig;
    return e;
}

// The scene loader may log the fault itself; the player reads it once either way.
bool OpenFirstScene(const std::string& scene) {
    // The loader hands its fault back instead of logging it, so it is said here exactly once.
    std::string error;
    if (SceneManager::LoadScene(scene, &error)) return true;
    Debug::LogError(error.empty() ? "cannot open the scene " + scene : error);
    return false;
}

// ---------------------------------------------------------------------------------------------
// The loop
// ---------------------------------------------------------------------------------------------

struct Run {
    long frames = 0;
    double wallSeconds = 0;
    FrameTimes frameUs;
};

// Headless, every frame is kFrameSeconds of game time; in a window, the time since the last frame,
// paced to the target frame rate when the presenter does not wait for the display.
void RunFrames(const Options& o, Run& run) {
    Runtime& rt = Runtime::Get();
    const long maxFrames = o.seconds > 0 ? static_cast<long>(std::llround(o.seconds / kFrameSeconds)) : -1;
    if (o.headless && maxFrames < 0) Debug::Log("headless run without --seconds: it runs until the game quits");
    auto last = Clock::now();
    while (!rt.quitRequested && (maxFrames < 0 || run.frames < maxFrames)) {
        double dt = kFrameSeconds;
        auto t0 = Clock::now();
        if (!o.headless) {
            if (run.frames > 0) dt = std::chrono::duration<double>(t0 - last).count();
            last = t0;
        }
        rt.Frame(dt);
        run.frameUs.Add(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        ++run.frames;
        if (rt.SystemsWantQuit()) break;
        if (!o.headless) {
            int fps = std::max(1, Application::targetFrameRate());
            auto next = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The report
// ---------------------------------------------------------------------------------------------

double RssMb() {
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
}

std::string ReportText(const Run& run, int exitCode) {
    nlohmann::ordered_json r;
    r["scene"] = SceneManager::GetActiveScene().name;
    r["frames"] = run.frames;
    r["sim_seconds"] = Runtime::Get().clock().unscaledTime;
    r["wall_seconds"] = run.wallSeconds;
    r["frame_us"] = {{"median", run.frameUs.Quantile(0.5)}, {"p99", run.frameUs.Quantile(0.99)}, {"max", run.frameUs.max()}};
    r["rss_mb"] = RssMb();
    r["probes"] = nlohmann::ordered_json::object();
    for (auto& [k, v] : AppState::Get().probes) r["probes"][k] = v;
    if (exitCode != 0) r["exit_code"] = exitCode;
    return r.dump(2) + "\n";
}

// False, with the reason printed, when the report did not reach its file in full.
bool WriteReport(const std::string& to, const std::string& text) {
    errno = 0;
    if (to == "-") {
        std::cout << text << std::flush;
        if (std::cout) return true;
        Fault(std::string("cannot write the report to standard output: ") + (errno ? std::strerror(errno) : "write failed"));
        return false;
    }
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    if (out) {
        out << text;
        out.flush();
        out.close();
    }
    if (out) return true;
    Fault("cannot write the report to " + to + ": " + (errno ? std::strerror(errno) : "write failed"));
    return false;
}

}  // namespace
}  // namespace rb

int main(int argc, char** argv) {
    using namespace rb;
    int exitCode = 0;
    std::optional<Options> options = ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    const Options& o = *options;
    std::optional<Folders> folders = PrepareFolders(o, argv[0]);
    if (!folders) return 2;

    AppState& app = AppState::Get();
    app.headless = o.headless;
    app.assetDir = folders->assets;
    app.dataDir = folders->data;
    app.cacheDir = folders->cache;
    if (o.date) PinToday(*o.date);
    const std::uint32_t seed =
        o.seed ? *o.seed : o.headless ? 1u : static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    Random::InitState(seed);

    Runtime& rt = Runtime::Get();
    auto started = Clock::now();
    if (o.autoplay) Autopilot::Install();
    rt.InitSystems(EngineOptionsFor(o, *folders, seed));
    if (rt.quitRequested) {  // a facility could not start (a bad input file, no display, ...)
        rt.ShutdownSystems();
        return rt.exitCode ? rt.exitCode : 2;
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

    Run run;
    RunFrames(o, run);
    run.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();

    exitCode = rt.exitCode;
    if (!o.report.empty() && !WriteReport(o.report, ReportText(run, exitCode)) && exitCode == 0) exitCode = 2;
    rt.Reset();
    rt.ShutdownSystems();
    return exitCode;
}
