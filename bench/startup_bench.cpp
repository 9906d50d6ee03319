// BM_StartupAgainstMinimalSdl2: the game's start in a window against the least an SDL2 program
// does before a person sees its window (minimal_sdl2.c beside this file: video, a window and a
// renderer as the game asks for them, one present), both spawned in turn on the same display, so
// the ratio is read off one run. Needs a display: run it under `xvfb-run -a` where there is none.
//
// The game runs as a returning player would (the tutorial done and the day's reward taken, by the
// autopilot in a headless run first, so nothing covers the menu; a data folder of its own) and its
// --report gives, from the process's start: first_frame_ms (the loader's first frame),
// menu_drawn_ms (the main menu up, its entrance under way) and first_menu_frame_ms (the play button
// takes a touch, after the entrance's pause and rise). Counters: the medians of each, and each over
// the minimal program's (…_x).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "spawn.h"

namespace rb {
namespace {

namespace fs = std::filesystem;

// Window frames of the game's run: the menu's entrance ends about 1.5 s in.
constexpr const char* kGameSeconds = "3";
// Game time the autopilot needs for the tutorial and the day's reward (it takes about 35 s).
constexpr const char* kPrepareSeconds = "60";

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_StartupAgainstMinimalSdl2(benchmark::State& state) {
    if (!HasDisplay()) {
        state.SkipWithError("no display: run it under xvfb-run -a");
        return;
    }
    const fs::path data = fs::temp_directory_path() / ("ragbrawl-bench-startup-" + std::to_string(getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    const std::string assets = RAGBRAWL_SOURCE_DIR "/assets";
    std::string out;
    if (Run({RAGBRAWL_GAME_BINARY, "--headless", "--autoplay", "--seconds", kPrepareSeconds, "--assets", assets, "--data-dir",
             data.string()},
            out) != 0) {
        state.SkipWithError("the autopilot could not play the tutorial");
        return;
    }
    const fs::path report = data / "report.json";

    const std::vector<const char*> fields = {"first_frame_ms", "menu_drawn_ms", "first_menu_frame_ms"};
    std::vector<double> minimal;
    std::map<std::string, std::vector<double>> game;
    for (auto _ : state) {
        out.clear();
        if (Run({RAGBRAWL_MINIMAL_SDL2}, out) != 0) {
            state.SkipWithError("the minimal SDL2 program could not open a window");
            break;
        }
        const double minimalMs = std::atof(out.c_str());
        minimal.push_back(minimalMs);
        out.clear();
        fs::remove(report);
        if (Run({RAGBRAWL_GAME_BINARY, "--assets", assets, "--data-dir", data.string(), "--seconds", kGameSeconds, "--report",
                 report.string()},
                out) != 0) {
            state.SkipWithError("the game's run failed");
            break;
        }
        std::ifstream in(report);
        nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        bool complete = r.is_object();
        for (const char* f : fields) complete = complete && r.contains(f) && r[f].is_number();
        if (!complete) {
            state.SkipWithError("the game's report lacks a start-up field: the menu never opened, or its play button never took a touch");
            break;
        }
        for (const char* f : fields) game[f].push_back(r[f].get<double>());
        state.SetIterationTime(r["first_menu_frame_ms"].get<double>() / 1000);
    }
    fs::remove_all(data);
    if (minimal.empty() || game.empty()) return;
    const double yardstick = Median(minimal);
    state.counters["minimal_sdl2_ms"] = yardstick;
    for (const char* f : fields) {
        const std::string name(f);
        const double ms = Median(game[name]);
        state.counters[name] = ms;
        state.counters[name.substr(0, name.size() - 3) + "_x"] = yardstick > 0 ? ms / yardstick : 0;
    }
}
BENCHMARK(BM_StartupAgainstMinimalSdl2)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb
