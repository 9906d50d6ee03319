// A match frame: the fight lab with four computer opponents (the player's slot steered by one too),
// weapons picked up and fired, projectiles, grenades and crates in flight, the lab restocking the
// arena; logic and physics, headless, without drawing. Reports the median and 99th percentile of one
// frame, how many projectiles flew in the average frame, and the shots fired in the measured minute.
// Argument: the fighters, in copies of the lab's arena (four fighters each) side by side along the
// arena's length, far enough apart that nothing reaches from one to the next: a bigger fight with
// the same work per fighter, so its cost beside BM_RagdollChainsBareBullet of as many figures shows
// whether the game's own work grows faster than the fighters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "labs/fight_lab.h"
#include "platform/widgets.h"
#include "platform/render.h"
#include "catalogue/storage.h"
#include "stickman/character_information.h"
#include "platform/application.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "weapons/bullet.h"

namespace rb {
namespace {

// The fighters find their feet and the first weapons before the clock starts.
constexpr int kWarmUpFrames = 300;
constexpr int kFightersPerArena = 4;
// Between two copies of the arena (24 units wide): beyond a weapon's, a shot's and a fighter's reach.
constexpr float kArenaSpacing = 200;

// Puts the lab's arena (everything but the camera, the catalogue and the interface) under one root
// and copies it `copies` times along the arena.
void CopyArena(int copies) {
    if (copies <= 0) return;
    Runtime& rt = Runtime::Get();
    GameObject* arena = GameObject::Create("Arena");
    for (GameObject* root : rt.Roots(rt.activeScene())) {
        if (root == arena || root->GetComponent<Camera>() || root->GetComponent<Storage>() || root->GetComponent<UIRoot>())
            continue;
        root->transform()->SetParent(arena->transform());
    }
    for (int k = 1; k <= copies; ++k)
        Instantiate(arena, Vector3{0, 0, kArenaSpacing * static_cast<float>(k)}, Quaternion::identity());
}

void BM_FightLab(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    Debug::SetQuiet(true);
    AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
    AppState::Get().headless = true;
    Random::InitState(1);  // the headless game's default seed
    std::string error;
    if (!SceneManager::LoadScene("FightLab", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    FightLab* lab = FindObjectOfType<FightLab>();
    if (!lab) {
        state.SkipWithError("the FightLab scene has no FightLab");
        return;
    }
    lab->computerPlaysPlayer = true;  // before its first frame, when it sets the fight up
    CopyArena(static_cast<int>(state.range(0)) / kFightersPerArena - 1);
    for (int i = 0; i < kWarmUpFrames; ++i) rt.Frame(1.0 / 60);
    double shotsBefore = Application::GetProbe("shots_fired");
    std::vector<double> us;
    long inFlight = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.Frame(1.0 / 60);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        state.PauseTiming();
        inFlight += static_cast<long>(FindObjectsOfType<Bullet>().size());
        state.ResumeTiming();
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
        state.counters["projectiles_per_frame"] = static_cast<double>(inFlight) / static_cast<double>(us.size());
    }
    state.counters["shots_fired"] = Application::GetProbe("shots_fired") - shotsBefore;
    state.counters["fighters"] = static_cast<double>(FindObjectsOfType<CharacterInformation>().size());
    rt.Reset();
}
// A minute of fighting at 60 frames a second.
BENCHMARK(BM_FightLab)->Arg(4)->Arg(16)->Arg(64)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rb
