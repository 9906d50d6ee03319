// The StickmanLab scene run headless by the real binary, measured through its report probes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/support.h"

namespace rb {
namespace {

// The lab for `seconds` with an optional input script, its stored data in a folder of its own.
nlohmann::json RunLab(double seconds, const std::string& input = "") {
    test::TempDir data;
    std::vector<std::string> args = {"--scene", "StickmanLab", "--seed", "1", "--seconds", std::to_string(seconds),
                                     "--data-dir", data.path};
    if (!input.empty()) {
        args.push_back("--input");
        args.push_back(test::Source(input));
    }
    test::GameRun run = test::RunGame(args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(run.report.is_discarded()) << run.output;
    return run.report;
}

TEST(StickmanLab, StandsStillUprightOnThePlane) {
    auto r = RunLab(20);
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    EXPECT_GE(p["upright_ratio"].get<double>(), 0.97);
    EXPECT_EQ(p["nan_count"].get<double>(), 0);
    EXPECT_LE(p["max_plane_offset"].get<double>(), 0.001);
}

TEST(StickmanLab, WalksBothWaysTurnsAndJumps) {
    auto r = RunLab(9, "tests/scenarios/lab-walk.input");
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    EXPECT_GE(p["walk_distance"].get<double>(), 4.0);
    EXPECT_EQ(p["faced_left"].get<double>(), 1);
    EXPECT_EQ(p["faced_right"].get<double>(), 1);
    EXPECT_GE(p["upright_ratio"].get<double>(), 0.9);
    EXPECT_GE(p["jump_height"].get<double>(), 1.5);
    EXPECT_EQ(p["nan_count"].get<double>(), 0);
}

// The whole chain in the real scene: keys, the swing, the contact, the damage. How often a swing
// may land is the rules test's business.
TEST(StickmanLab, WalkingPunchesLandOnTheNeighbour) {
    auto r = RunLab(5, "tests/scenarios/lab-punch.input");
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    EXPECT_GE(p["hits_landed"].get<double>(), 1);
    EXPECT_LE(p["stickman1_health"].get<double>(), 100 - 20);
    EXPECT_EQ(p["nan_count"].get<double>(), 0);
}

}  // namespace
}  // namespace rb
