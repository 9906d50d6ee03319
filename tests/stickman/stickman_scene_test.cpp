// The StickmanLab scene run headless by the real binary, measured through its report probes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

nlohmann::json RunLab(const std::string& extra, double seconds) {
    std::string dir = ::testing::TempDir() + "lab-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                      "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::string report = dir + "-report.json";
    std::string cmd = std::string(RAGBRAWL_BINARY) + " --headless --scene StickmanLab --seed 1 --seconds " +
                      std::to_string(seconds) + " --data-dir " + dir + " --assets " RAGBRAWL_SOURCE_DIR "/assets --report " +
                      report + " " + extra + " > " + dir + "-log.txt 2>&1";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    std::ifstream in(report);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str(), nullptr, false);
}

TEST(StickmanLab, StandsStillUprightOnThePlane) {
    auto r = RunLab("", 20);
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    EXPECT_GE(p["upright_ratio"].get<double>(), 0.97);
    EXPECT_EQ(p["nan_count"].get<double>(), 0);
    EXPECT_LE(p["max_plane_offset"].get<double>(), 0.001);
}

TEST(StickmanLab, WalksBothWaysTurnsAndJumps) {
    auto r = RunLab("--input " RAGBRAWL_SOURCE_DIR "/tests/scenarios/lab-walk.input", 9);
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    EXPECT_GE(p["walk_distance"].get<double>(), 4.0);
    EXPECT_EQ(p["faced_left"].get<double>(), 1);
    EXPECT_EQ(p["faced_right"].get<double>(), 1);
    EXPECT_GE(p["upright_ratio"].get<double>(), 0.9);
    EXPECT_GE(p["jump_height"].get<double>(), 1.5);
    EXPECT_EQ(p["nan_count"].get<double>(), 0);
}

TEST(StickmanLab, PunchesLandAtMostOncePerHitWindow) {
    auto r = RunLab("--input " RAGBRAWL_SOURCE_DIR "/tests/scenarios/lab-punch.input", 5);
    ASSERT_TRUE(r.is_object());
    auto& p = r["probes"];
    double hits = p["hits_landed"].get<double>();
    EXPECT_GE(hits, 1);
    // Each accepted bare-hand hit costs 20 (36 on the head); a swing can land once, half a second apart.
    double lost = 100 - p["stickman1_health"].get<double>();
    EXPECT_GE(lost, 20 * hits - 1e-3);
    EXPECT_LE(lost, 36 * hits + 1e-3);
    EXPECT_LE(hits, 3.0 / 0.5 + 1);
}

}  // namespace
