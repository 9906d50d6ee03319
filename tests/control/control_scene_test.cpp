// The control panel and the touch sticks in the widget sandbox, run by the real game binary: a
// replayed finger and keys reach the handlers through the scene's own wiring and bindings.
#include "support/support.h"

namespace rb::test {
namespace {

TEST(ControlScene, FingersAndKeysReachTheSandboxControls) {
    TempDir dir;
    const std::string script = dir / "controls.input";
    // Pixels from the top left at 1280 × 720: the fixed stick's centre (-330, 110) is (310, 250),
    // the floating stick's area (250, 110) is (890, 250).
    WriteFile(script,
              "0.1  button ControlsTab\n"
              "0.3  button hold ButtonLeft 0.3\n"
              "0.8  key hold j 0.3\n"
              "1.2  key down d\n"
              "1.3  touch down 1 360 250\n"
              "1.3  touch down 2 890 250\n"
              "1.4  touch move 2 930 220\n");
    GameRun r = RunGame({"--scene", "WidgetSandbox", "--seconds", "2", "--input", script});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_EQ(p["controls_left_presses"].get<double>(), 1);
    EXPECT_EQ(p["controls_attack_presses"].get<double>(), 1);
    EXPECT_EQ(p["controls_right_presses"].get<double>(), 1);
    EXPECT_EQ(p["controls_held"].get<double>(), 2) << "only the right walk, its key still down";
    EXPECT_NEAR(p["widgets_pad_x"].get<double>(), 0.625, 1e-4);
    EXPECT_NEAR(p["widgets_pad_y"].get<double>(), 0, 1e-4);
    EXPECT_NEAR(p["widgets_stick_x"].get<double>(), 0.5, 1e-4);
    EXPECT_NEAR(p["widgets_stick_y"].get<double>(), 0.375, 1e-4);
}

}  // namespace
}  // namespace rb::test
