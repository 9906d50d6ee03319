// BM_WindowFrame/W/H: the processor time of one frame of the game in a window of W × H pixels (all
// its threads, the GL driver's included: with software GL that is nearly all of it), beside
// minimal_sdl2.c presenting frames it only clears, in the same window size and run. The game plays
// as a returning player with the autopilot (menu, then a match); the frame's time is the
// difference between a long and a short run over the frames between them, so the start does not
// count. Needs a display: run it under `xvfb-run -a -s "-screen 0 1920x1080x24"` where there is none.
// Counters: frame_cpu_ms, clear_present_cpu_ms (the yardstick's) and frame_x (the first over it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "spawn.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

// Game seconds of the short and the long run: the menu is up and the match begun before the first.
constexpr int kShortSeconds = 8;
constexpr int kLongSeconds = 28;
// Frames of the yardstick.
constexpr int kClearFrames = 600;
// A window run that takes longer than this has hung (1920 × 1080 in software GL is about 25 ms a frame).
constexpr double kWindowRunLimit = 240;

double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One windowed run of `seconds`: its processor seconds and frames, false when it failed.
bool GameRun(const fs::path& data, int w, int h, int seconds, double& cpu, double& frames) {
    const fs::path report = data / "window-report.json";
    fs::remove(report);
    std::string out;
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    if (Run({RAGBRAWL_GAME_BINARY, "--assets", RAGBRAWL_SOURCE_DIR "/assets", "--data-dir", data.string(), "--autoplay",
             "--seed", "1", "--size", size, "--seconds", std::to_string(seconds), "--report", report.string()},
            out, &cpu, kWindowRunLimit) != 0)
        return false;
    std::ifstream in(report);
    nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    if (!r.is_object() || !r["frames"].is_number()) return false;
    frames = r["frames"].get<double>();
    return true;
}

void BM_WindowFrame(benchmark::State& state) {
    if (!HasDisplay()) {
        state.SkipWithError("no display: run it under xvfb-run -a");
        return;
    }
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const fs::path data = fs::temp_directory_path() / ("ragbrawl-bench-window-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::string out;
    // A returning player: the tutorial and the day's reward behind it, so the menu leads to a match.
    if (Run({RAGBRAWL_GAME_BINARY, "--headless", "--autoplay", "--seconds", "60", "--assets", RAGBRAWL_SOURCE_DIR "/assets",
             "--data-dir", data.string()},
            out) != 0) {
        state.SkipWithError("the autopilot could not play the tutorial");
        return;
    }
    std::vector<double> game, clear;
    for (auto _ : state) {
        out.clear();
        if (Run({RAGBRAWL_MINIMAL_SDL2, std::to_string(kClearFrames), std::to_string(w), std::to_string(h)}, out) != 0) {
            state.SkipWithError("the minimal SDL2 program could not open a window");
            break;
        }
        clear.push_back(std::atof(out.c_str()));
        double cpuShort = 0, framesShort = 0, cpuLong = 0, framesLong = 0;
        if (!GameRun(data, w, h, kShortSeconds, cpuShort, framesShort) || !GameRun(data, w, h, kLongSeconds, cpuLong, framesLong) ||
            framesLong <= framesShort) {
            state.SkipWithError("the game's window run failed");
            break;
        }
        const double ms = (cpuLong - cpuShort) * 1000 / (framesLong - framesShort);
        game.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    fs::remove_all(data);
    if (game.empty() || clear.empty()) return;
    state.counters["frame_cpu_ms"] = MedianOf(game);
    state.counters["frame_cpu_ms_max"] = *std::max_element(game.begin(), game.end());
    state.counters["frame_cpu_ms_min"] = *std::min_element(game.begin(), game.end());
    state.counters["clear_present_cpu_ms"] = MedianOf(clear);
    state.counters["frame_x"] = MedianOf(clear) > 0 ? MedianOf(game) / MedianOf(clear) : 0;
}
BENCHMARK(BM_WindowFrame)->Args({1280, 720})->Args({1920, 1080})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb
