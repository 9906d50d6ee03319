// A whole frame of a quick-play match on the real "Gameplay" scene, headless, without drawing: four
// fighters under the computer's control (the player's slot too, and it cannot be hurt, so the match
// runs through waves instead of ending), the weapons they carry and the timed drops, a fall of
// exploding boxes, a saw and a laser turret in the arena, the HUD's logic and the match controller.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "control/ai_controller.h"
#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/prefs/preference_store.h"
#include "match/game.h"
#include "match/ingame_ui.h"
#include "platform/scene.h"
#include "progress/persisten_data.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"

namespace rb {

static void BM_MatchFrame(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
    AppState::Get().headless = true;
    InstallPreferenceStore(PreferenceStore::OpenInMemory());
    Random::InitState(7);
    // A level where three deaths do not complete it, so waves follow one another; weapons owned.
    PersistenData::SetWeaponLevel(4, 3);
    PersistenData::UseWeapon(4);
    QuickplayMode::SetLevel(40);
    std::string error;
    if (!SceneManager::LoadScene("Gameplay", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt.Frame(1.0 / 60);
    Game* game = Game::instance();
    if (!game) {
        state.SkipWithError("the Gameplay scene has no match controller");
        return;
    }
    game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    game->ingameUI->StartPlayGame();
    for (int i = 0; i < 4 * 60 && !game->allowSpawn; ++i) rt.Frame(1.0 / 60);
    CharacterInformation* player = game->players[0].get();
    player->GetComponent<AIController>()->SetEnabled(true);
    player->characterHealth->CanTakeDamage = false;
    game->sinceSpawnBox = Game::kFirstBoxAfter;
    game->SpawnExplodingBoxCoro = game->StartRoutine(game->coroSpawnExplodingBox(Game::kBoxInterval));
    if (GameObject* saw = LoadPrefab("Saw")) Instantiate(saw, Vector3{0, 3.5f, -1}, Quaternion::identity());
    if (GameObject* laser = LoadPrefab("LaserTurret")) Instantiate(laser, Vector3{0, 9, 5}, Quaternion::identity());
    for (int i = 0; i < 120; ++i) rt.Frame(1.0 / 60);  // into the fight

    // Frames vary (contacts, shots and waves come and go): the median and the 99th percentile of
    // single frames go in counters.
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        rt.Frame(1.0 / 60);
        double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        us.push_back(took);
        state.SetIterationTime(took * 1e-6);
    }
    std::sort(us.begin(), us.end());
    if (!us.empty()) {
        state.counters["median_us"] = us[us.size() / 2];
        state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    }
    state.counters["waves"] = player ? player->waves : 0;
    rt.Reset();
    InstallPreferenceStore(nullptr);
}
BENCHMARK(BM_MatchFrame)->UseManualTime()->Iterations(3600)->Unit(benchmark::kMicrosecond);

}  // namespace rb
