// The StickmanLab scene run headless by the real binary, measured through its report probes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/support.h"

namespace rb {
namespace {

// The lab for `seconds` of frames with an optional input script and extra options.
nlohmann::json RunLab(double seconds, const std::string& input = "", std::vector<std::string> extra = {},
                      double timeLimit = test::kGameRunTimeLimit) {
    test::GameArgs how;
    how.args = {"--scene", "StickmanLab", "--seed", "1", "--seconds", std::to_string(seconds)};
    if (!input.empty()) {
        how.args.push_back("--input");
        how.args.push_back(input);
    }
    how.args.insert(how.args.end(), extra.begin(), extra.end());
    how.timeLimit = timeLimit;
    test::GameRun run = test::RunGame(how);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.report.is_discarded()) << run.output;
    return run.report;
}

double Probe(const nlohmann::json& r, const char* name) {
    const auto& p = r["probes"];
    EXPECT_TRUE(p.contains(name)) << "no probe " << name;
    return p.contains(name) ? p[name].get<double>() : std::nan("");
}

TEST(StickmanLab, StandsStillUprightOnThePlane) {
    auto r = RunLab(60);
    ASSERT_TRUE(r.is_object());
    EXPECT_GE(Probe(r, "upright_ratio"), 0.97);
    EXPECT_LT(Probe(r, "yaw_jitter"), 0.5) << "rad/s: the hip holds its facing without shaking";
    EXPECT_LT(Probe(r, "idle_drift"), 0.2) << "units: nobody walks off on their own";
    EXPECT_EQ(Probe(r, "nan_count"), 0);
    EXPECT_LE(Probe(r, "max_plane_offset"), 0.001);
}

TEST(StickmanLab, WalksBothWaysWithAlternatingLegs) {
    auto r = RunLab(9, test::Source("tests/scenarios/lab-walk.input"));
    ASSERT_TRUE(r.is_object());
    EXPECT_GE(Probe(r, "stride_reversals_per_s"), 2.0) << "the legs take turns";
    EXPECT_GE(Probe(r, "walk_distance"), 4.0);
    EXPECT_EQ(Probe(r, "faced_left"), 1);
    EXPECT_EQ(Probe(r, "faced_right"), 1);
    EXPECT_GE(Probe(r, "upright_ratio"), 0.97);
    EXPECT_EQ(Probe(r, "nan_count"), 0);
}

TEST(StickmanLab, TurnsFromStandingInHalfASecond) {
    auto r = RunLab(9, test::Source("tests/scenarios/lab-turn.input"));
    ASSERT_TRUE(r.is_object());
    EXPECT_LT(Probe(r, "turn_time_max_s"), 0.5) << "the slowest of its three turns, both ways";
    EXPECT_GE(Probe(r, "upright_ratio"), 0.97);
}

TEST(StickmanLab, JumpsOntoThePlatformInAShortArc) {
    auto r = RunLab(10, test::Source("tests/scenarios/lab-jump.input"));
    ASSERT_TRUE(r.is_object());
    EXPECT_GE(Probe(r, "jump_height"), 2.5) << "the feet clear the platform's height";
    EXPECT_LE(Probe(r, "airtime_s"), 1.3);
    EXPECT_GE(Probe(r, "highest_ground"), 2.4) << "stood on the platform";
}

// The whole chain in the real scene: keys, the swing, the contact, the damage. How often a swing
// may land is the rules test's business.
TEST(StickmanLab, PunchesLandOnTheNeighbour) {
    auto r = RunLab(5, test::Source("tests/scenarios/lab-punch.input"));
    ASSERT_TRUE(r.is_object());
    EXPECT_GE(Probe(r, "hits_landed"), 1);
    EXPECT_LE(Probe(r, "stickman1_health"), 100 - 20);
    EXPECT_EQ(Probe(r, "nan_count"), 0);
}

// The wave change runs at half speed with half the step: every push of the posture rules is an
// acceleration times the step, so there they are half as strong against the same gravity.
TEST(StickmanLab, StandsThroughTheSlowMotion) {
    auto r = RunLab(20, "", {"--slow-motion"});  // 20 s of frames: 10 s of game time
    ASSERT_TRUE(r.is_object());
    EXPECT_NEAR(Probe(r, "game_seconds"), 10, 0.1);
    EXPECT_GE(Probe(r, "upright_ratio"), 0.97);
}

// Random walking, jumping and punching by stickman 0 shoves the others into walls and onto each
// other; the stand-bys it punches out come back 3 s later. Whoever is alive gets up again.
TEST(StickmanLab, FightersTangledByARandomBrawlGetUp) {
    constexpr double kSeconds = 600;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::ostringstream script;
    for (double t = 1; t < kSeconds - 3;) {
        double r = u(rng), d = 0.2 + 1.8 * u(rng);
        const char* walk = u(rng) < 0.5 ? "a" : "d";
        if (r < 0.3) {
            script << t << " key hold " << walk << " " << d << "\n";
        } else if (r < 0.45) {
            script << t << " key tap w\n";
            d = 0.1 + 0.7 * u(rng);
        } else if (r < 0.6) {
            script << t << " key hold j " << d << "\n";
        } else if (r < 0.75) {
            script << t << " key hold " << walk << " " << d << "\n" << t + d * u(rng) << " key tap w\n";
        } else if (r < 0.88) {
            script << t << " key hold " << walk << " " << d << "\n" << t << " key hold j " << d << "\n";
        }  // otherwise a pause
        t += d + 0.02;
    }
    test::TempDir dir;
    std::string input = dir.path + "/brawl.input";
    test::WriteFile(input, script.str());
    auto r = RunLab(kSeconds, input, {}, 600);
    ASSERT_TRUE(r.is_object());
    EXPECT_GE(Probe(r, "upright_ratio"), 0.9) << "share of living fighters' time spent upright";
    EXPECT_GE(Probe(r, "hits_landed"), 10) << "the brawl was a brawl";
    EXPECT_EQ(Probe(r, "nan_count"), 0);
}

}  // namespace
}  // namespace rb
