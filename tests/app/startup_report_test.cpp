// The report's start-up fields: milliseconds from the process's start to the first frame, to the
// main menu's first frame, and to the first frame on which its play button takes a touch.
#include <gtest/gtest.h>

#include "support/support.h"

namespace rb::test {
namespace {

TEST(StartupReport, TheMenuIsDrawnAfterTheLoaderAndTakesTouchesAfterItsEntrance) {
    // A returning player: the autopilot plays the tutorial and takes the day's reward first, so
    // nothing covers the menu when the game starts again on the same data.
    TempDir data;
    GameRun first = RunGame({"--autoplay", "--seconds", "60", "--data-dir", data.path});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    GameRun r = RunGame({"--seconds", "3", "--data-dir", data.path});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    for (const char* f : {"first_frame_ms", "menu_drawn_ms", "first_menu_frame_ms"})
        ASSERT_TRUE(r.report[f].is_number()) << f << " in " << r.report.dump();
    const double first_ = r.report["first_frame_ms"], drawn = r.report["menu_drawn_ms"], touch = r.report["first_menu_frame_ms"];
    // The loader's frames come first; the play button pops up at the end of the menu's entrance, a
    // second and a half of frames that headless take a few milliseconds each.
    EXPECT_GT(first_, 0);
    EXPECT_GT(drawn, first_);
    EXPECT_GT(touch, drawn);
}

TEST(StartupReport, ASceneWithoutTheMenuLeavesItsFieldsEmpty) {
    GameRun r = RunGame({"--scene", "Smoke", "--seconds", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.report["first_frame_ms"].is_number());
    EXPECT_TRUE(r.report["menu_drawn_ms"].is_null());
    EXPECT_TRUE(r.report["first_menu_frame_ms"].is_null());
}

}  // namespace
}  // namespace rb::test
