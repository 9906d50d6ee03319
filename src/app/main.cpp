// ragbrawl: the command line, then the window loop or the headless loop, then the report.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "platform/application.h"
#include "platform/debug.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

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

double RssMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024.0;
        }
        std::string rest;
        std::getline(in, rest);
    }
    return 0;
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t i = static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Ragbrawl: four ragdoll stick fighters brawl on small arenas."};
    bool headless = false;
    double seconds = 0;
    std::uint32_t seed = 1;
    std::string scene = "Loader";
    std::string dataDir = DefaultDataDir();
    std::string assetDir;
    std::string report;
    std::string size = "1280x720";
    std::string captureDir;
    float captureEvery = 1.0f;
    std::string inputFile;
    bool autoplay = false;
    cli.add_flag("--headless", headless, "Run without window or sound, 60 simulated frames a second, as fast as possible");
    cli.add_option("--seconds", seconds, "Stop after this many seconds of game frames (headless: required for a bounded run)")
        ->check(CLI::NonNegativeNumber);
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
    cli.add_option("--scene", scene, "The scene to open first");
    cli.add_option("--data-dir", dataDir, "Folder of the player's stored data");
    cli.add_option("--assets", assetDir, "Folder of scenes, prefabs, sprites and sounds");
    cli.add_option("--report", report, "Write a JSON summary of the run to FILE, or - for standard output");
    cli.add_option("--size", size, "Window or capture size, WxH")->check([](const std::string& s) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(s.c_str(), "%d%c%d", &w, &x, &h) != 3 || x != 'x' || w < 320 || h < 240 || w > 7680 || h > 4320)
            return std::string("expected WxH, from 320x240 to 7680x4320");
        return std::string();
    });
    cli.add_option("--capture", captureDir, "Write numbered PNG frames into this folder");
    cli.add_option("--capture-every", captureEvery, "Seconds of game time between captured frames")->check(CLI::PositiveNumber);
    cli.add_option("--input", inputFile, "Replay timed touches and key presses from this file");
    cli.add_flag("--autoplay", autoplay, "Let a pilot press the game's own buttons");
    CLI11_PARSE(cli, argc, argv);

    rb::AppState& app = rb::AppState::Get();
    app.headless = headless;
    app.assetDir = assetDir.empty() ? DefaultAssetDir(argv[0]) : assetDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        std::cerr << "ragbrawl: cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
        return 2;
    }
    app.dataDir = fs::absolute(dataDir).string();

    if (!headless && seedOpt->count() == 0)
        seed = static_cast<std::uint32_t>(Clock::now().time_since_epoch().count());
    rb::Random::InitState(seed);

    rb::EngineOptions opts;
    opts.headless = headless;
    std::sscanf(size.c_str(), "%dx%d", &opts.width, &opts.height);
    opts.seed = seed;
    opts.dataDir = app.dataDir;
    opts.assetDir = app.assetDir;
    opts.captureDir = captureDir;
    opts.captureEvery = captureEvery;
    opts.inputFile = inputFile;
    opts.autoplay = autoplay;
    if (!captureDir.empty()) {
        fs::create_directories(captureDir, ec);
        if (ec) {
            std::cerr << "ragbrawl: cannot create the capture folder " << captureDir << ": " << ec.message() << "\n";
            return 2;
        }
    }

    rb::Runtime& rt = rb::Runtime::Get();
    auto started = Clock::now();
    rt.InitSystems(opts);
    if (rt.quitRequested) {  // a facility could not start (a bad input file, say)
        rt.ShutdownSystems();
        return rt.exitCode ? rt.exitCode : 2;
    }

    std::string error;
    if (!rb::SceneManager::LoadScene(scene, &error)) {
        std::cerr << "ragbrawl: " << error << "\n";
        rt.Reset();
        rt.ShutdownSystems();
        return 2;
    }

    const double frameSeconds = 1.0 / 60.0;
    const long maxFrames = seconds > 0 ? static_cast<long>(std::llround(seconds * 60.0)) : -1;
    if (headless && maxFrames < 0)
        rb::Debug::Log("headless run without --seconds: it runs until the game quits");
    std::vector<double> frameUs;
    frameUs.reserve(maxFrames > 0 ? static_cast<std::size_t>(maxFrames) : 4096);
    long frames = 0;
    auto last = Clock::now();
    while (!rt.quitRequested && (maxFrames < 0 || frames < maxFrames)) {
        double dt = frameSeconds;
        auto t0 = Clock::now();
        if (!headless) {
            dt = std::chrono::duration<double>(t0 - last).count();
            last = t0;
            if (frames == 0) dt = frameSeconds;
        }
        rt.Frame(dt);
        auto t1 = Clock::now();
        frameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++frames;
        if (rt.SystemsWantQuit()) break;
        if (!headless) {
            // Pace to the target frame rate when the presenter does not wait for the display.
            int fps = std::max(1, rb::Application::targetFrameRate());
            auto next = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (Clock::now() < next) std::this_thread::sleep_until(next);
        }
    }
    double wall = std::chrono::duration<double>(Clock::now() - started).count();

    int exitCode = rt.exitCode;
    if (!report.empty()) {
        nlohmann::ordered_json r;
        r["scene"] = rb::SceneManager::GetActiveScene().name;
        r["frames"] = frames;
        r["sim_seconds"] = rt.clock().unscaledTime;
        r["wall_seconds"] = wall;
        r["frame_us"] = {{"median", Percentile(frameUs, 0.5)},
                         {"p99", Percentile(frameUs, 0.99)},
                         {"max", frameUs.empty() ? 0.0 : *std::max_element(frameUs.begin(), frameUs.end())}};
        r["rss_mb"] = RssMb();
        r["probes"] = nlohmann::ordered_json::object();
        for (auto& [k, v] : app.probes) r["probes"][k] = v;
        if (exitCode != 0) r["exit_code"] = exitCode;
        std::string text = r.dump(2) + "\n";
        if (report == "-") {
            std::cout << text << std::flush;
        } else {
            std::ofstream out(report);
            out << text;
            if (!out) {
                std::cerr << "ragbrawl: cannot write the report to " << report << "\n";
                if (exitCode == 0) exitCode = 2;
            }
        }
    }
    rt.Reset();
    rt.ShutdownSystems();
    return exitCode;
}
