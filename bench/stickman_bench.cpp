// A whole frame of the stickman lab: four fighters' logic and physics, headless, without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "platform/scene.h"

namespace rb {

static void BM_StickmanLab(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
    AppState::Get().headless = true;
    std::string error;
    if (!SceneManager::LoadScene("StickmanLab", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) rt.Frame(1.0 / 60);  // let them settle
    // Frames vary (contacts come and go): the 99th percentile of single frames goes in a counter.
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.Frame(1.0 / 60);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["p50_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    rt.Reset();
}
BENCHMARK(BM_StickmanLab)->Unit(benchmark::kMicrosecond);

}  // namespace rb
