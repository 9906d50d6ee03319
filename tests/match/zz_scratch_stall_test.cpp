/*
 * Plays one stage with computer fighters for ninety seconds of game time and prints their state
 * every five, so that a match that stops moving can be seen in the output. The stage id comes from
 * STAGE_ID, or is 14, and the session's pool is narrowed to that stage before the match loads. An
 * id that no template has leaves the pool as it was.
 */
#include <cmath>
#include <cstdio>
#include "match/game.h"
#include "match/map.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/store.h"
namespace rb::test {
namespace {
class Stall : public StoreTest {};
TEST_F(Stall, Watch) {
    const char* which = std::getenv("STAGE_ID");
    int want = which ? std::atoi(which) : 14;
    ASSERT_TRUE(SceneManager::LoadScene("Gameplay"));
    Frames(1);
    Game* game = Game::instance();
    for (const Ref<Map>& m : game->mapTemplates) {
        if (m->id != want) continue;
        game->gameSession->levelByGroup = {LevelData(m->backgroundID, m->id)};
        game->gameSession->playingGroup = {m->backgroundID};
    }
    QuickplayMode::SetLevel(60);
    game->AllowComputer = true;
    game->LoadGameplay(Game::GameplayMode::QUICK_PLAY, -1);
    for (int s = 0; s < 90; ++s) {
        Frames(60);
        // s counts from 0, so the first line is printed at s = 4 as t = 5 and the last at s = 89
        // as t = 90.
        if (s % 5 != 4) continue;
        std::printf("t=%2d", s + 1);
        for (int i = 0; i < 4; ++i) {
            auto* f = game->players[i].get();
            if (!f) { std::printf(" | -"); continue; }
            Vector3 h = f->mainRig->position();
            std::printf(" | %d %s%s z%5.1f y%4.1f hp%5.1f", i, f->isAlive ? "A" : "d", f->isGrounded ? "g" : " ", h.z, h.y,
                        f->characterHealth->currentHealth);
        }
        std::printf(" waves %d\n", game->players[0] ? game->players[0]->waves : -1);
    }
}
}  // namespace
}  // namespace rb::test
