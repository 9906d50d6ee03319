/*
 * Plays one minute of the gameplay scene with its four demo players and prints how much of it each
 * spends with its head well above its feet. Nothing is asserted, so the printed line is the
 * result. Environment variables choose the variant before the run; then a loop steps one frame at
 * a time and samples each player. The samples feed upright totals and down-stretch counters, which
 * the last line summarises.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "control/ai_controller.h"
#include "labs/fighter_measures.h"
#include "match/game.h"
#include "stickman/character_fighting.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/scenes.h"
#include "support/store.h"
#include "tutorial/menu_visual_effect_controller.h"
namespace rb::test {
namespace {
class Exp : public StoreTest {};
TEST_F(Exp, Upright) {
    const char* mode = std::getenv("EXP");
    std::string m = mode ? mode : "";
    // Seeding comes before the scene opens, so random draws made while it loads follow the seed
    // too.
    if (const char* sd = std::getenv("SEED")) Random::InitState(std::atoi(sd));
    Game* game = OpenGameplay(1);
    auto* show = game->visualEffect.get();
    for (auto& d : show->demoPlayers) {
        // Words in EXP are found as substrings, so "nodemo noai" applies both.
        if (m.find("nodemo") != std::string::npos) d->isDemo = false;
        if (m.find("noweapon") != std::string::npos) d->DropWeapon();
        if (m.find("noai") != std::string::npos) d->GetComponent<AIController>()->SetEnabled(false);
        auto* ai = d->GetComponent<AIController>();
        if (const char* pr = std::getenv("PR")) ai->punchRange = std::atof(pr);
        if (const char* gr = std::getenv("GR")) ai->gunRange = std::atof(gr);
        if (const char* lv = std::getenv("LV")) ai->level = std::atoi(lv);
    }
    // The list given to each remaining player includes that player itself.
    if (m.find("three") != std::string::npos) { show->demoPlayers[3]->gameObject()->SetActive(false); std::vector<Ref<CharacterInformation>> l(show->demoPlayers.begin(), show->demoPlayers.begin()+3); for (int i=0;i<3;++i) show->demoPlayers[i]->GetComponent<AIController>()->RegisterEnemies(l);}
    if (m.find("two") != std::string::npos) { show->demoPlayers[3]->gameObject()->SetActive(false); show->demoPlayers[2]->gameObject()->SetActive(false); std::vector<Ref<CharacterInformation>> l(show->demoPlayers.begin(), show->demoPlayers.begin()+2); for (int i=0;i<2;++i) show->demoPlayers[i]->GetComponent<AIController>()->RegisterEnemies(l);}
    int up = 0, n = 0;
    std::vector<int> perUp(4,0), run(4,0), longest(4,0), grounded(4,0), downGrounded(4,0);
    std::vector<int> hist(8,0);
    for (int f = 0; f < 3600; ++f) {
        Frames(1);
        // Repeated after every frame, so a weapon gained during the run is gone before the samples
        // are taken.
        if (m.find("noweapon") != std::string::npos) for (auto& d : show->demoPlayers) d->DropWeapon();
        // TRACE is a player index and must be 0 to 3; text that is not a number reads as 0.
        if (std::getenv("TRACE") && f % 60 == 0) { int i = std::atoi(std::getenv("TRACE")); auto* s = show->demoPlayers[i].get(); auto hp = s->mainRig->position(); std::printf("t=%d hip (%.2f, %.2f) head-feet %.2f grounded %d fallen %.1f alive %d freeze %d sinceGrounded %.1f vel %.2f\n", f/60, hp.z, hp.y, HeadAboveFeet(*s), s->isGrounded, s->isFallen, s->isAlive, s->freeze, s->sinceGrounded, s->mainRig->velocity().magnitude()); }
        for (int i = 0; i < 4; ++i) { auto* s = show->demoPlayers[i].get(); ++n;
            bool u = HeadAboveFeet(*s) >= 0.75f*1.85f;
            if (s->isGrounded) { ++grounded[i]; if (!u) ++downGrounded[i]; }
            // A down stretch enters hist only once the player is upright again: 45 frames, under
            // 60, lands in bucket 1. One still open at the last frame shows in longest but not in
            // hist.
            if (u) {++up; ++perUp[i]; if (run[i]) { int b = run[i] < 30 ? 0 : run[i] < 60 ? 1 : run[i] < 120 ? 2 : run[i] < 240 ? 3 : run[i] < 480 ? 4 : 5; hist[b]++; } run[i]=0;}
            else { ++run[i]; longest[i] = std::max(longest[i], run[i]); } }
    }
    std::printf("%s: upright %.2f  per %d %d %d %d longest %d %d %d %d; down-stretches <0.5s %d <1s %d <2s %d <4s %d <8s %d more %d; grounded %d %d %d %d, down while grounded %d %d %d %d\n", m.c_str(), up/(float)n, perUp[0], perUp[1], perUp[2], perUp[3], longest[0], longest[1], longest[2], longest[3], hist[0], hist[1], hist[2], hist[3], hist[4], hist[5], grounded[0], grounded[1], grounded[2], grounded[3], downGrounded[0], downGrounded[1], downGrounded[2], downGrounded[3]);
}
}
}
