// Fighters on their feet, measured by the stickmen's own stance probe in real scenes run headless by
// the game binary: the fight lab's fighters spend most of their lives upright and stand again
// quickly after a fall; nobody stays down, or pinned at a wall, in the tutorial's battle or behind
// the menu; and the probe itself changes nothing in the fight it measures.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb {
namespace {

double Probe(const test::GameRun& r, const char* name) {
    const auto& p = r.report["probes"];
    EXPECT_TRUE(p.contains(name)) << "no probe " << name << "\n" << r.output;
    return p.contains(name) ? p[name].get<double>() : std::nan("");
}

test::GameRun RunHeadless(std::vector<std::string> args, double timeLimit = test::kGameRunTimeLimit) {
    test::GameArgs how;
    how.args = std::move(args);
    how.timeLimit = timeLimit;
    test::GameRun r = test::RunGame(how);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.report.is_object()) << r.output;
    return r;
}

// Two minutes of the fight lab (blasts, shots, punches, kicks, falls off the platform): the
// living fighters are upright most of the time and a knocked-down fighter is soon up again.
TEST(Stance, FightLabFightersSpendTheirLivesOnTheirFeet) {
    for (const char* seed : {"1", "99"}) {
        test::GameRun r = RunHeadless({"--scene", "FightLab", "--seconds", "120", "--seed", seed}, 600);
        if (!r.report.is_object()) continue;
        std::printf("seed %s: upright %.3f, down %.3f, %0.f get-ups: median %.2f s, p90 %.2f s, longest %.2f s\n", seed,
                    Probe(r, "upright_ratio"), Probe(r, "down_share"), Probe(r, "getups"), Probe(r, "getup_median_s"),
                    Probe(r, "getup_p90_s"), Probe(r, "getup_max_s"));
        EXPECT_GE(Probe(r, "upright_ratio"), 0.8) << "seed " << seed;
        EXPECT_LE(Probe(r, "getup_median_s"), 1.0) << "seed " << seed;
        EXPECT_LE(Probe(r, "getup_p90_s"), 2.5) << "seed " << seed;
        EXPECT_GE(Probe(r, "getups"), 20) << "seed " << seed << ": a fight knocks fighters down";
        EXPECT_LT(Probe(r, "down_longest_s"), 10) << "seed " << seed;
        EXPECT_EQ(Probe(r, "nan_count"), 0) << "seed " << seed;
    }
}

// The player presses on into the battle and then does nothing. The opponents fight it out and the
// battle ends, none of them lying for long or hanging on at a wall meanwhile (a fallen fighter once
// held its neighbour down for good, and a cornered one climbed the wall for the rest of the run).
// With the player idle the opponents must finish each other with the softer guns: about five
// minutes of game time at this seed.
TEST(Stance, TheTutorialBattleWithAnIdlePlayerEnds) {
    test::TempDir data;
    test::GameRun r = RunHeadless({"--seed", "2", "--seconds", "480", "--data-dir", data.path, "--input",
                           test::Source("tests/scenarios/tutorial-idle.input")},
                          600);
    if (!r.report.is_object()) return;
    EXPECT_EQ(Probe(r, "tutorial_coins"), 500) << "the battle ended and paid";
    EXPECT_LT(Probe(r, "opponents_down_longest_s"), 10);
    EXPECT_GT(Probe(r, "getups"), 0) << "the fight was measured";
}

// Twelve minutes behind the menu (the tutorial done, the day's reward collected): the demo
// fighters never lie down or stay at a wall for more than a few seconds.
TEST(Stance, TheShowcaseFightersNeverStayDown) {
    test::TempDir data;
    rb::PreferenceStore::OpenFolder(data.path)->SetInt("TutorialCompleted", 1);
    test::GameRun r = RunHeadless({"--seed", "6", "--seconds", "720", "--data-dir", data.path, "--input",
                           test::Source("tests/scenarios/collect-reward.input")},
                          900);
    if (!r.report.is_object()) return;
    EXPECT_EQ(r.report["scene"], "Gameplay");
    EXPECT_GT(Probe(r, "showcase_getups"), 100) << "the demo fight was measured";
    EXPECT_LT(Probe(r, "showcase_down_longest_s"), 10);
    EXPECT_LT(Probe(r, "showcase_at_wall_longest_s"), 10);
    EXPECT_GE(Probe(r, "showcase_upright_ratio"), 0.6);
}

// The same fight with the stance probe taken off the fighters' template: everything else the lab
// measures comes out the same, to the last digit. The probe reads and never pushes.
TEST(Stance, TheProbeChangesNothingInTheFight) {
    test::TempDir assets;
    test::fs::copy(test::Source("assets"), assets.path, test::fs::copy_options::recursive);
    const std::string templ = assets / "prefabs/Stickman.json";
    nlohmann::json stickman = nlohmann::json::parse(test::ReadFile(templ));
    auto& components = stickman["components"];
    const auto before = components.size();
    for (auto it = components.begin(); it != components.end();)
        it = it->value("type", "") == "StanceProbe" ? components.erase(it) : it + 1;
    ASSERT_EQ(components.size(), before - 1) << "the template carries one stance probe";
    test::WriteFile(templ, stickman.dump(1));

    const std::vector<std::string> fight = {"--scene", "FightLab", "--seconds", "30", "--seed", "5"};
    std::vector<std::string> without = fight;
    without.insert(without.end(), {"--assets", assets.path});
    test::GameRun measured = RunHeadless(fight), bare = RunHeadless(without);
    if (!measured.report.is_object() || !bare.report.is_object()) return;
    EXPECT_FALSE(bare.report["probes"].contains("down_share")) << "the bare fight had no probe";
    for (const char* name : {"kills", "deaths", "shots_fired", "shots_hit", "punches_landed", "explosions",
                             "ai_weapon_pickups", "upright_ratio_settled", "armed_aim_error_deg"})
        EXPECT_EQ(Probe(measured, name), Probe(bare, name)) << name;
}

}  // namespace
}  // namespace rb
