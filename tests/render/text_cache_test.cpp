// Text through a label that grows passes through dozens of sizes; the canvas closes fonts and
// drops rendered texts beyond its bounds, and text at any size still comes out the same.
#include <gtest/gtest.h>

#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "support/support.h"

namespace rb::test {
namespace {

using TextCache = World;

TEST_F(TextCache, TextAtEverySizeOfAPopDrawsAlikeAfterItsFontWasClosed) {
    if (FontLibrary::FontPath().empty()) GTEST_SKIP() << "no interface font on this machine";
    StartDrawing(640, 360);
    Canvas& c = *RenderSystem::Get().canvas();
    const std::string text = "开始 Play";
    struct Seen {
        int width = 0, height = 0, measured = 0;
    };
    std::vector<Seen> first;
    // Two passes over eighty sizes, each frame a new size as a popping label would ask.
    for (int pass = 0; pass < 2; ++pass)
        for (int px = 20; px < 100; ++px) {
            c.BeginFrame();
            for (bool bold : {false, true}) {
                TextStyle style{px, bold, bold ? 2 : 0};
                TextureRef t = c.Text(text, style);
                ASSERT_TRUE(t) << px;
                Seen s{t.width, t.height, c.MeasureText(text, style)};
                if (pass == 0) {
                    if (first.size() >= 2) {
                        EXPECT_GE(s.width, first[first.size() - 2].width - 2) << "text shrank at " << px;
                    }
                    first.push_back(s);
                } else {
                    const Seen& was = first[static_cast<std::size_t>((px - 20) * 2 + (bold ? 1 : 0))];
                    EXPECT_EQ(s.width, was.width) << px;
                    EXPECT_EQ(s.height, was.height) << px;
                    EXPECT_EQ(s.measured, was.measured) << px;
                }
            }
        }
    EXPECT_FALSE(log->Warned("font"));
    StopDrawing();
}

}  // namespace
}  // namespace rb::test
