// The weapon range, run headless as the game runs it: turret shots land on the target fighter, the
// grenade sets off the stack of crates, and the held pistol fires.
#include <gtest/gtest.h>

#include "support/support.h"

namespace rb::test {
namespace {

TEST(WeaponRange, TurretShotsLandAndTheGrenadeBlowsTheWholeStack) {
    GameRun run = RunGame({"--scene", "WeaponRange", "--seconds", "5"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_FALSE(run.report.is_discarded()) << run.output;
    const auto& p = run.report["probes"];
    // The rifle shot and the shotgun fan reach the target before the crates go.
    EXPECT_GE(p["hits_on_target"].get<double>(), 2) << run.output;
    // The grenade, and each of the three crates once.
    EXPECT_EQ(p["blasts"].get<double>(), 4) << run.output;
    EXPECT_GE(p["shots"].get<double>(), 1) << "the held pistol fires";
    EXPECT_EQ(p["projectiles_in_flight"].get<double>(), 0) << "everything fired has landed or left";
}

}  // namespace
}  // namespace rb::test
