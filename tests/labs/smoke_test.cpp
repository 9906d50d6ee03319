// The smoke scene, run by the real game binary: five headless seconds are 300 frames of one fixed
// step each, and its spawner has made its objects.
#include "support/support.h"

namespace rb::test {
namespace {

TEST(Smoke, SceneRunsFiveSecondsInThreeHundredFrames) {
    GameRun r = RunGame({"--scene", "Smoke", "--seconds", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    EXPECT_EQ(r.report["frames"], 300) << r.report;
    EXPECT_EQ(r.report["scene"], "Smoke") << r.report;
    EXPECT_EQ(r.report["probes"]["smoke_fixed_steps"], 300) << r.report;
    EXPECT_EQ(r.report["probes"]["smoke_spawned"], 4) << r.report;
}

}  // namespace
}  // namespace rb::test
