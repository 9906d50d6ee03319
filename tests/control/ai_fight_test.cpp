// Two computer opponents left alone on a floor: measured over half a minute of game time, they
// find each other and trade blows, and the simulation stays sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "control/ai_controller.h"
#include "platform/core.h"
#include "platform/physics.h"
#include "stickman/character_health.h"
#include "stickman/character_information.h"
#include "support/fighters.h"
#include "support/support.h"

namespace rb {
namespace {

// Adds nothing to the shared world; it gives the test a suite name of its own.
class AIFight : public test::World {};

TEST_F(AIFight, TwoOpponentsAloneOnAFloorFight) {
    // The draws repeat from run to run, so a failure can be replayed.
    Random::InitState(3);
    test::MakeFloor();

    std::vector<Ref<CharacterInformation>> fighters;
    for (int slot = 0; slot < 2; ++slot) {
        fighters.emplace_back(test::SpawnFighter({0, 0.02f, slot == 0 ? -3.0f : 3.0f}, 1 + slot));
    }
    // A second loop, because the list handed to each controller has to hold both stickmen already.
    for (auto& s : fighters) s->gameObject()->AddComponent<AIController>()->RegisterEnemies(fighters);

    // Thirty seconds at 60 frames a second, so 1800 frames.
    constexpr int kFrames = 30 * 60;
    int closeFrames = 0;
    bool sound = true;
    // Stops at the first bad frame, since a NaN would spread and make the later measurements
    // meaningless.
    for (int i = 0; i < kFrames && sound; ++i) {
        Frames(1);
        for (auto& s : fighters)
            for (auto& r : s->rigidbodies)
                if (r && !(r->position().IsFinite() && r->velocity().IsFinite())) sound = false;
        float gap = std::fabs(fighters[0]->mainRig->position().z - fighters[1]->mainRig->position().z);
        if (gap < 3) ++closeFrames;
    }
    ASSERT_TRUE(sound) << "a body's position or speed went NaN or infinite";
    // Summed, so a fight in which just one of them lands blows passes too.
    float dealt = fighters[0]->damage + fighters[1]->damage;
    // For whoever reads the test log: the share of frames spent close together is printed but not
    // checked.
    std::printf("30 s of two opponents: damage dealt %.0f + %.0f, health left %.0f / %.0f, within 3 of each "
                "other %.0f%% of the time\n",
                fighters[0]->damage, fighters[1]->damage, fighters[0]->characterHealth->currentHealth,
                fighters[1]->characterHealth->currentHealth, 100.0 * closeFrames / kFrames);
    EXPECT_GT(dealt, 0) << "they never landed a blow";
    for (auto& s : fighters) EXPECT_TRUE(std::isfinite(s->characterHealth->currentHealth));
}

}  // namespace
}  // namespace rb
