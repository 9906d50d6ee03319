// The render and widget sandboxes, run by the real game binary with their input scenarios: what
// the replayed keys and touches did, and a captured frame of the render sandbox.
#include <cstdint>

#include "platform/render.h"
#include "support/support.h"

namespace rb::test {
namespace {

TEST(RenderSandbox, GameRunReachesTheSandboxActions) {
    GameRun r = RunGame({"--scene", "RenderSandbox", "--seconds", "2.5", "--input", Source("tests/scenarios/render_sandbox.input")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_EQ(p["sandbox_jumps"].get<double>(), 1);
    EXPECT_EQ(p["sandbox_first_jump_frame"].get<double>(), 60);
    EXPECT_NEAR(p["sandbox_player_z"].get<double>(), 2.0, 0.1);  // "a" for 0.5 s at 4 units/s, toward +z
    EXPECT_NEAR(p["sandbox_player_y"].get<double>(), 2.5, 0.1);  // "w" for 0.5 s from y 0.5
}

TEST(RenderSandbox, WrittenFrameShowsAKnownSpriteAtItsPlace) {
    // The sandbox's blue "Top" dot sits at (0, 1.5, -5.5): with the camera at (-10, 0, 0), size 5
    // and 1280 × 720 that is pixel (1036, 252) from the top left.
    TempDir scratch;
    const fs::path dir = scratch / "frames";
    GameRun r = RunGame({"--scene", "RenderSandbox", "--seconds", "1", "--capture", dir.string(), "--capture-every", "0.5"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.report.is_object()) << r.output;
    ASSERT_TRUE(fs::exists(dir / "frame_0001.png"));
    ASSERT_TRUE(fs::exists(dir / "frame_0002.png"));
    EXPECT_FALSE(fs::exists(dir / "frame_0003.png"));
    const std::string png = ReadFile(dir / "frame_0002.png");
    auto tex = Texture2D::Decode(std::vector<std::uint8_t>(png.begin(), png.end()));
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 1280);
    EXPECT_EQ(tex->height(), 720);
    const Color pixel = tex->GetPixel(1036, 252), blue = Color::Bytes(0x3A, 0x7B, 0xD5);
    EXPECT_NEAR(pixel.r, blue.r, 0.03f);
    EXPECT_NEAR(pixel.g, blue.g, 0.03f);
    EXPECT_NEAR(pixel.b, blue.b, 0.03f);
}

TEST(WidgetSandbox, InputScriptPressesNamedButtons) {
    GameRun r = RunGame({"--scene", "WidgetSandbox", "--seconds", "2", "--input", Source("tests/scenarios/widget_sandbox.input")});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(r.report.is_object()) << r.output;
    const auto& p = r.report["probes"];
    EXPECT_EQ(p["widgets_fill_percent"].get<double>(), 80);  // Plus twice from 60 %
    EXPECT_EQ(p["widgets_row_clicks"].get<double>(), 1);     // the drag over the rows clicked none
    EXPECT_EQ(p["widgets_button_clicks"].get<double>(), 0);
}

}  // namespace
}  // namespace rb::test
