// Pictures are rasterised at the size and proportions they are drawn at, once per size step, and
// the cache of them stays within its budget.
#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/render.h"
#include "support/support.h"

namespace rb::test {
namespace {

constexpr float kViewHalfHeight = 5;  // the camera's orthographic size: the view is 10 units high

Camera* MakeCamera() {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition({-10, 0, 0});
    go->transform()->SetEulerAngles({0, 90, 0});
    Camera* c = go->AddComponent<Camera>();
    c->orthographicSize = kViewHalfHeight;
    c->backgroundColor = Color::black();
    return c;
}

SpriteRenderer* MakeSprite(const char* picture, Vector3 at, Vector2 size) {
    GameObject* go = GameObject::Create(picture);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles({0, 90, 0});
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = picture;
    s->size = size;
    return s;
}

std::vector<Canvas::CachedPicture> Cached(const std::string& name) {
    std::vector<Canvas::CachedPicture> out;
    for (const auto& p : RenderSystem::Get().canvas()->CachedPictures())
        if (p.name == name) out.push_back(p);
    return out;
}

// The pixel of the last frame at (u, v) across the sprite's drawn rectangle, from its top left.
Color PixelOn(const Camera& cam, const SpriteRenderer& s, float u, float v) {
    auto frame = ScreenCapture::ReadScreenPixels();
    if (!frame) return Color::clear();
    Vector2 sz = s.drawnSize();
    Vector3 world = s.transform()->TransformPoint({(u - 0.5f) * sz.x, (0.5f - v) * sz.y, 0});
    Vector3 p = cam.WorldToScreenPoint(world);
    return frame->GetPixel(static_cast<int>(p.x), frame->height() - 1 - static_cast<int>(p.y));
}

void ExpectColor(Color got, Color want, const char* where) {
    EXPECT_NEAR(got.r, want.r, 0.05f) << where;
    EXPECT_NEAR(got.g, want.g, 0.05f) << where;
    EXPECT_NEAR(got.b, want.b, 0.05f) << where;
}

struct StretchCase {
    const char* name;
    int width, height;  // the screen
    Vector2 size;       // the sprite, world units
};

const StretchCase kStretchCases[] = {
    {"floor at 1280x720", 1280, 720, {18, 1.4f}},
    {"floor at 3840x2160", 3840, 2160, {18, 1.4f}},
    {"pillar at 1280x720", 1280, 720, {0.8f, 9}},
    {"square at 640x360", 640, 360, {2, 2}},
};

void PrintTo(const StretchCase& c, std::ostream* os) { *os << c.name; }

class StretchedPicture : public World, public ::testing::WithParamInterface<StretchCase> {
protected:
    void TearDown() override {
        StopDrawing();
        World::TearDown();
    }
};

TEST_P(StretchedPicture, IsRasterisedAtItsDrawnSizeOnceAndLooksRight) {
    const StretchCase& c = GetParam();
    StartDrawing(c.width, c.height);
    Camera* cam = MakeCamera();
    // "block": a dark square with a light band along its top 6 %.
    SpriteRenderer* s = MakeSprite("block", {0, 0, 0}, c.size);
    Frames(1);

    const float perUnit = static_cast<float>(c.height) / (2 * kViewHalfHeight);
    const float drawnW = c.size.x * perUnit, drawnH = c.size.y * perUnit;
    auto made = Cached("block");
    ASSERT_EQ(made.size(), 1u);
    // At least the drawn size, at most one size step (an eighth, or 4 pixels when small) above it.
    EXPECT_GE(made[0].width, drawnW - 1);
    EXPECT_LE(made[0].width, drawnW * 1.125f + 4);
    EXPECT_GE(made[0].height, drawnH - 1);
    EXPECT_LE(made[0].height, drawnH * 1.125f + 4);

    // Drawn again, and growing by a tenth of a percent a frame as under a tween: at most one more.
    const std::uint64_t rasterised = RenderSystem::Get().canvas()->picturesRasterised();
    Frames(2);
    EXPECT_EQ(RenderSystem::Get().canvas()->picturesRasterised(), rasterised);
    for (int i = 1; i <= 10; ++i) {
        s->transform()->SetLocalScale(Vector3::one() * (1 + 0.001f * static_cast<float>(i)));
        Frames(1);
    }
    EXPECT_LE(RenderSystem::Get().canvas()->picturesRasterised(), rasterised + 1);

    const Color band = Color::Bytes(0x6a, 0x6a, 0x7a), body = Color::Bytes(0x1c, 0x1c, 0x24);
    ExpectColor(PixelOn(*cam, *s, 0.03f, 0.025f), band, "the band at one end");
    ExpectColor(PixelOn(*cam, *s, 0.97f, 0.025f), band, "the band at the other end");
    ExpectColor(PixelOn(*cam, *s, 0.5f, 0.5f), body, "the middle");
    ExpectColor(PixelOn(*cam, *s, 0.03f, 0.95f), body, "a bottom corner");
    ExpectColor(PixelOn(*cam, *s, 0.5f, -0.1f), Color::black(), "above it");
}

class StretchedPictureOfOneColour : public World {
protected:
    void TearDown() override {
        StopDrawing();
        World::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, StretchedPicture, ::testing::ValuesIn(kStretchCases), [](const auto& info) {
    std::string n = info.param.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// A picture of one colour (the dimmers' "white") is drawn stretched from its natural raster: one
// small texture however large it is shown, and the same colour edge to edge.
TEST_F(StretchedPictureOfOneColour, KeepsOneSmallTextureAtEverySize) {
    StartDrawing(1920, 1080);
    Camera* cam = MakeCamera();
    SpriteRenderer* s = MakeSprite("white", {0, 0, 0}, {2, 1});
    Frames(1);
    s->size = {17, 9.6f};  // nearly the whole view
    Frames(1);
    auto made = Cached("white");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_LE(made[0].width, 20);
    EXPECT_LE(made[0].height, 20);
    for (auto [u, v] : {std::pair{0.5f, 0.5f}, {0.01f, 0.02f}, {0.99f, 0.98f}})
        ExpectColor(PixelOn(*cam, *s, u, v), Color::white(), "inside");
    ExpectColor(PixelOn(*cam, *s, 0.5f, -0.05f), Color::black(), "above it");
}

class PictureCache : public World {
protected:
    void TearDown() override {
        StopDrawing();
        World::TearDown();
    }
};

TEST_F(PictureCache, DropsTheLeastRecentlyUsedBeyondItsBudgetButNeverWhatItDraws) {
    StartDrawing(640, 360);
    MakeCamera();
    Canvas& canvas = *RenderSystem::Get().canvas();
    // Three sizes of one picture: three textures.
    SpriteRenderer* small = MakeSprite("dot", {0, 0, 3}, {1, 1});
    SpriteRenderer* mid = MakeSprite("dot", {0, 0, 0}, {2, 2});
    SpriteRenderer* big = MakeSprite("dot", {0, 0, -3}, {3, 3});
    auto show = [&](std::initializer_list<SpriteRenderer*> on) {
        for (SpriteRenderer* s : {small, mid, big}) s->gameObject()->SetActive(false);
        for (SpriteRenderer* s : on) s->gameObject()->SetActive(true);
    };
    auto widths = [&] {
        std::vector<int> w;
        for (const auto& p : Cached("dot")) w.push_back(p.width);
        return w;
    };

    canvas.SetPictureBudget(2, SIZE_MAX);
    show({small});
    Frames(1);
    ASSERT_EQ(widths().size(), 1u);
    const int smallWidth = widths()[0];
    show({});
    Frames(2);
    show({mid, big});
    Frames(1);
    const std::vector<int> drawn = widths();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(drawn[0] > smallWidth && drawn[1] > drawn[0]) << "the small one, unused longest, goes";

    // Over a budget of one byte, what was just drawn stays; once unused it goes.
    canvas.SetPictureBudget(100, 1);
    EXPECT_EQ(widths(), drawn);
    show({small});
    Frames(1);
    EXPECT_EQ(widths().size(), 3u);
    Frames(2);
    EXPECT_EQ(widths(), (std::vector<int>{smallWidth})) << "the others go once they are no longer drawn";
    EXPECT_EQ(canvas.pictureBytes(), static_cast<std::size_t>(smallWidth) * static_cast<std::size_t>(Cached("dot")[0].height) * 4);
}

}  // namespace
}  // namespace rb::test
