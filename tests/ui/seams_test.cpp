// Pieces that meet on screen leave no seam between them, at the fractional scales of odd screen
// sizes: the nine pieces of a sliced picture, and world pictures that share an edge (a floor made of
// pieces). Drawn off-screen by the software renderer, as captures are.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/render.h"
#include "platform/widgets.h"
#include "support/support.h"

namespace rb {
namespace {

using Seams = test::World;

struct Size {
    int w, h;
};
const Size kSizes[] = {{844, 390}, {1024, 768}, {1280, 720}, {2400, 1080}, {1366, 768}};

float Luma(Color c) { return (c.r + c.g + c.b) / 3; }

TEST_F(Seams, ASlicedPictureIsWholeAcrossItsPieces) {
    for (Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Runtime::Get().Reset();
        test::StartDrawing(size.w, size.h);
        GameObject* root = GameObject::Create("Root");
        root->AddComponent<UIRoot>();
        // Several places and widths, so the pieces' edges fall at many fractions of a pixel.
        std::vector<UISprite*> faces;
        for (int i = 0; i < 5; ++i) {
            GameObject* go = GameObject::Create("Face");
            go->transform()->SetParent(root->transform(), false);
            go->transform()->SetLocalPosition({-420.3f + 205.7f * static_cast<float>(i), 33.37f * static_cast<float>(i) - 60, 0});
            auto* s = go->AddComponent<UISprite>();
            s->spriteName = "bt";
            s->spriteType = UISpriteType::Sliced;
            s->border = 30;
            s->width = 170.3f + 13.1f * static_cast<float>(i);
            s->height = 97.7f;
            faces.push_back(s);
        }
        Runtime::Get().Frame(1.0 / 60);
        auto frame = ScreenCapture::ReadScreenPixels();
        ASSERT_TRUE(frame);
        for (UISprite* s : faces) {
            Rect r = s->screenRect();
            // Across the middle row and down the middle column, inside the rim: one colour (the face's
            // gradient runs down it) with nothing of the dark background between the pieces.
            auto expectWhole = [&](std::vector<std::pair<int, int>> pixels, const char* where) {
                std::vector<float> l;
                for (auto [x, y] : pixels) l.push_back(Luma(frame->GetPixel(x, frame->height() - 1 - y)));
                std::vector<float> sorted = l;
                std::sort(sorted.begin(), sorted.end());
                const float median = sorted[sorted.size() / 2];
                for (std::size_t i = 0; i < l.size(); ++i)
                    EXPECT_GT(l[i], median - 0.15f) << "a dark seam " << where << " at " << pixels[i].first << ", " << pixels[i].second;
            };
            const int cy = static_cast<int>(r.y + r.height / 2), cx = static_cast<int>(r.x + r.width / 2);
            std::vector<std::pair<int, int>> row, column;
            for (int x = static_cast<int>(r.x) + 5; x < static_cast<int>(r.x + r.width) - 5; ++x) row.push_back({x, cy});
            for (int y = static_cast<int>(r.y) + 5; y < static_cast<int>(r.y + r.height) - 5; ++y) column.push_back({cx, y});
            expectWhole(row, "across");
            expectWhole(column, "down");
        }
        test::StopDrawing();
    }
}

TEST_F(Seams, WorldPicturesSharingAnEdgeLeaveNoGap) {
    for (Size size : kSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Runtime::Get().Reset();
        test::StartDrawing(size.w, size.h);
        GameObject* cg = GameObject::Create("Main Camera");
        cg->tag = "MainCamera";
        cg->transform()->SetPosition({-10, 4, 0});
        cg->transform()->SetEulerAngles({0, 90, 0});
        auto* cam = cg->AddComponent<Camera>();
        cam->orthographicSize = 6;
        cam->backgroundColor = Color::black();
        // A floor of pieces 1.37 units wide, side by side, edges at every fraction of a pixel.
        const Color stone = Color::Bytes(200, 180, 120);
        for (int i = -8; i < 8; ++i) {
            GameObject* go = GameObject::Create("Piece");
            go->transform()->SetPosition({0, -0.5f, (static_cast<float>(i) + 0.5f) * 1.37f});
            go->transform()->SetEulerAngles({0, 90, 0});
            auto* s = go->AddComponent<SpriteRenderer>();
            s->sprite = "white";
            s->size = {1.37f, 1};
            s->color = stone;
        }
        Runtime::Get().Frame(1.0 / 60);
        auto frame = ScreenCapture::ReadScreenPixels();
        ASSERT_TRUE(frame);
        const int y = frame->height() - 1 - static_cast<int>(cam->WorldToScreenPoint({0, -0.5f, 0}).y);
        const int from = static_cast<int>(cam->WorldToScreenPoint({0, 0, 8 * 1.37f - 0.2f}).x);
        const int to = static_cast<int>(cam->WorldToScreenPoint({0, 0, -8 * 1.37f + 0.2f}).x);
        for (int x = std::max(0, std::min(from, to)); x < std::min(frame->width(), std::max(from, to)); ++x)
            EXPECT_GT(Luma(frame->GetPixel(x, y)), Luma(stone) - 0.05f) << "a gap in the floor at x = " << x;
        test::StopDrawing();
    }
}

}  // namespace
}  // namespace rb
