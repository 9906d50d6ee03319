#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/render/canvas.h"
#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/render.h"
#include "support/support.h"

using namespace rb;
using test::StartDrawing;
using test::StopDrawing;

namespace {

// The 90° yaw turns the view along +x, so pos.x sets only the depth while world z runs across the
// screen and y up it. Half the view's height is size, in world units.
Camera* MakeCamera(Vector3 pos, float size = 5) {
    GameObject* go = GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles({0, 90, 0});
    Camera* c = go->AddComponent<Camera>();
    c->orthographicSize = size;
    c->backgroundColor = Color::black();
    return c;
}

// Faces the same way as the camera. Callers may still change the returned sprite's picture or
// order, as long as they do so before the next frame is run.
SpriteRenderer* MakeSprite(const char* layer, Color color, Vector3 pos, float size) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles({0, 90, 0});
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = "dot";
    s->size = {size, size};
    s->color = color;
    s->sortingLayerName = layer;
    return s;
}

// Screen y counts up from the bottom and texture rows count down from the top, hence the flip. At
// 640 × 360 with size 5 a unit is 36 pixels, so world y 3 lands at screen y 288 and is read from
// row 71.
Color PixelAtWorld(const Camera& cam, Vector3 world) {
    auto tex = ScreenCapture::ReadScreenPixels();
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the next line avoids the dereference.
    EXPECT_TRUE(tex);
    if (!tex) return {};
    Vector3 s = cam.WorldToScreenPoint(world);
    return tex->GetPixel(static_cast<int>(s.x), tex->height() - 1 - static_cast<int>(s.y));
}

// Alpha is not compared.
void ExpectNear(Color a, Color b, float tol = 0.05f) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
}

}  // namespace

// rb::Camera is the component, so the camera tests' suite takes the plural.
using Cameras = test::World;
using Sorting = test::World;
using Particles = test::World;
using Pictures = test::World;
using DrawnFrames = test::World;

TEST_F(Cameras, RoundTripsAndAxes) {
    struct Case {
        int w, h;
        Vector3 camPos;
        float size;
    };
    const Case cases[] = {
        {1280, 720, {-10, 0, 0}, 5},
        {1920, 1080, {-10, 0, 0}, 5},
        {1920, 1080, {-25, 3.5f, -7.25f}, 8},
        {1280, 720, {-3, -2, 11}, 2.5f},
    };
    for (const Case& c : cases) {
        Runtime::Get().Reset();
        RenderSystem::Get().Resize(c.w, c.h);
        Camera* cam = MakeCamera(c.camPos, c.size);
        for (Vector3 p : {Vector3{0, 0, 0}, Vector3{0, 2.5f, -3}, Vector3{0, -4, 6.5f}, Vector3{0, 1, 1}}) {
            Vector3 s = cam->WorldToScreenPoint(p);
            // s.z carries the depth back in, which is what lets x be recovered: from a camera at x
            // = -10, a point at x = 0 has depth 10.
            Vector3 back = cam->ScreenToWorldPoint(s);
            EXPECT_NEAR(back.x, p.x, 1e-3f);
            EXPECT_NEAR(back.y, p.y, 1e-3f);
            EXPECT_NEAR(back.z, p.z, 1e-3f);
            EXPECT_NEAR(s.z, p.x - c.camPos.x, 1e-3f);  // depth along +x
        }
        // The camera's own line of sight hits the screen centre; +z is left, +y is up.
        Vector3 centre = cam->WorldToScreenPoint({0, c.camPos.y, c.camPos.z});
        EXPECT_NEAR(centre.x, c.w / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, c.h / 2.0f, 1e-3f);
        Vector3 left = cam->WorldToScreenPoint({0, c.camPos.y, c.camPos.z + 1});
        Vector3 up = cam->WorldToScreenPoint({0, c.camPos.y + 1, c.camPos.z});
        EXPECT_LT(left.x, centre.x);
        EXPECT_GT(up.y, centre.y);
        // The view is 2 × orthographicSize high whatever the pixel size.
        Vector3 bottom = cam->ScreenToWorldPoint({0, 0, 10});
        Vector3 top = cam->ScreenToWorldPoint({0, static_cast<float>(c.h), 10});
        EXPECT_NEAR(top.y - bottom.y, 2 * c.size, 1e-3f);
    }
    // The size outlives this test, so later ones get 1280 × 720 back.
    RenderSystem::Get().Resize(1280, 720);
}

TEST_F(Sorting, TopDrawsOverDefaultWhateverTheCreationOrder) {
    const Color green = Color::Bytes(34, 214, 31), red = Color::Bytes(218, 55, 53);
    // Both creation orders are tried, so a result that merely follows creation cannot pass twice.
    for (bool topFirst : {true, false}) {
        Runtime::Get().Reset();
        StartDrawing(640, 360);
        Camera* cam = MakeCamera({-10, 0, 0});
        if (topFirst) {
            MakeSprite("Top", green, {0, 0, 0}, 2);
            // The high order of 99 shows that the layer is compared before sortingOrder.
            MakeSprite("默认", red, {0, 0, 0}, 2)->sortingOrder = 99;
        } else {
            MakeSprite("默认", red, {0, 0, 0}, 2)->sortingOrder = 99;
            MakeSprite("Top", green, {0, 0, 0}, 2);
        }
        // Background layer under the default one, and sortingOrder inside a layer.
        MakeSprite("Background", Color::blue(), {0, 3, 0}, 2);
        MakeSprite("默认", Color::white(), {0, 3, 0}, 1)->sortingOrder = 1;
        MakeSprite("默认", Color::black(), {0, 3, 0}, 0.5f)->sortingOrder = 2;
        Runtime::Get().Frame(1.0 / 60);
        ExpectNear(PixelAtWorld(*cam, {0, 0, 0}), green);
        // The sprites centred at y = 3 reach 1, 0.5 and 0.25 units sideways, so z = 0.8 meets only
        // blue, 0.4 meets white over blue, and 0 meets all three.
        ExpectNear(PixelAtWorld(*cam, {0, 3, 0.8f}), Color::blue());
        ExpectNear(PixelAtWorld(*cam, {0, 3, 0.4f}), Color::white());
        ExpectNear(PixelAtWorld(*cam, {0, 3, 0}), Color::black());
        StopDrawing();
    }
}

TEST_F(Particles, StoppedEffectEmitsNoMoreButFinishesItsParticles) {
    GameObject* go = GameObject::Create("Effect");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->looping = true;
    ps->rateOverTime = 60;
    // With equal bounds each particle lives exactly one second, which makes the counts below
    // predictable: 30 frames are half a second, or about 30 particles at 60 a second, none yet
    // expired.
    ps->startLifetimeMin = ps->startLifetimeMax = 1.0f;
    for (int i = 0; i < 30; ++i) Runtime::Get().Frame(1.0 / 60);
    ASSERT_TRUE(ps->isEmitting());
    long emitted = ps->emittedCount();
    EXPECT_NEAR(emitted, 30, 2);
    ps->Stop();
    int live = ps->particleCount();
    EXPECT_GT(live, 20);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    // Now about 1.17 s in: particles born in the first 0.17 s are gone, and the youngest are about
    // 0.67 s old.
    for (int i = 0; i < 40; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(ps->emittedCount(), emitted);              // nothing new
    EXPECT_GT(ps->particleCount(), 0);                   // the youngest still live
    EXPECT_LT(ps->particleCount(), live);                // the oldest have died
    // Half a second more takes even the youngest past their one second, and only then does
    // isPlaying turn false.
    for (int i = 0; i < 30; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    // Played again it starts over; clearing on stop drops what is out.
    ps->Play();
    for (int i = 0; i < 10; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_GT(ps->particleCount(), 0);
    ps->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    // No frame is run in between: the clearing takes effect at once.
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, BurstsPlayWithChildrenAndOncePerPlay) {
    GameObject* root = GameObject::Create("Burst");
    root->SetActive(false);  // set up before it wakes, as scene data is
    auto* a = root->AddComponent<ParticleSystem>();
    GameObject* child = GameObject::Create("Child", root->transform());
    auto* b = child->AddComponent<ParticleSystem>();
    for (ParticleSystem* p : {a, b}) {
        p->playOnAwake = false;
        p->rateOverTime = 0;
        p->duration = 0.5f;
        // 12 at the start and 5 at 0.25 s, both within the 0.5 s duration, give 17 per play.
        p->bursts = {{0, 12}, {0.25f, 5}};
        p->startLifetimeMin = p->startLifetimeMax = 2;
    }
    root->SetActive(true);
    Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(a->emittedCount() + b->emittedCount(), 0);
    a->Play();
    for (int i = 0; i < 60; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(a->emittedCount(), 17);
    EXPECT_EQ(b->emittedCount(), 17);
    EXPECT_FALSE(a->isEmitting());
    // Passing false leaves the child out. emittedCount adds up over plays, so the parent reaches
    // 34 while the child stays at 17.
    a->Play(false);
    for (int i = 0; i < 60; ++i) Runtime::Get().Frame(1.0 / 60);
    EXPECT_EQ(a->emittedCount(), 34) << a->particleCount();
    EXPECT_EQ(b->emittedCount(), 17);
}

TEST_F(Pictures, MissingPictureWarnsOnceAndDrawsNothing) {
    StartDrawing(320, 240);
    MakeCamera({-10, 0, 0});
    MakeSprite("默认", Color::white(), {0, 0, 0}, 1)->sprite = "no_such_picture";
    MakeSprite("默认", Color::white(), {0, 1, 0}, 1)->sprite = "no_such_picture";
    for (int i = 0; i < 3; ++i) Runtime::Get().Frame(1.0 / 60);
    // Two sprites over three frames ask for the missing picture repeatedly, yet one warning is
    // expected.
    const auto warnings = std::count_if(log->warnings.begin(), log->warnings.end(),
                                        [](const std::string& w) { return w.find("no_such_picture") != std::string::npos; });
    EXPECT_EQ(warnings, 1);
    auto tex = ScreenCapture::ReadScreenPixels();
    ASSERT_TRUE(tex);
    // The centre of the 320 × 240 screen, where the first white sprite would have shown.
    ExpectNear(tex->GetPixel(160, 120), Color::black());
    StopDrawing();
}

// A bundled picture is read as a regular file within a cap and measured before it is drawn.
TEST_F(Pictures, ABundledPictureTooLargeOrNoFileIsRefusedWithOneWarning) {
    OwnAssets();
    test::fs::create_directories(assets_ / "sprites");
    WriteAsset("sprites/huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20000" height="20000"><rect width="1" height="1"/></svg>)");
    WriteAsset("sprites/ok.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8"><rect width="8" height="8"/></svg>)");
    test::fs::create_symlink("/dev/zero", assets_ / "sprites/zero.svg");
    ASSERT_EQ(mkfifo((assets_ / "sprites/pipe.svg").c_str(), 0600), 0);
    WriteAsset("sprites/big.svg", "");
    test::fs::resize_file(assets_ / "sprites/big.svg", 200u << 20);  // sparse: no disk taken
    SpriteLibrary::Clear();
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"huge", "declares 20000 x 20000 pixels, more than 4096 a side"},
        {"zero", "not a regular file but a character device"},
        {"pipe", "not a regular file but a pipe"},
        {"big", "larger than the cap of 4 MB (209715200 bytes)"},
    };
    for (const auto& c : cases) {
        log->warnings.clear();
        EXPECT_EQ(SpriteLibrary::Info(c.name), nullptr) << c.name;
        EXPECT_EQ(SpriteLibrary::Info(c.name), nullptr) << c.name;
        ASSERT_EQ(log->warnings.size(), 1u) << c.name;
        EXPECT_NE(log->warnings[0].find(c.says), std::string::npos) << log->warnings[0];
    }
    EXPECT_NE(SpriteLibrary::Info("ok"), nullptr);
    SpriteLibrary::Clear();
}

// A picture is measured from its header before it is decoded: one that declares more than 4096
// pixels a side is refused however few bytes it has (a decoder would take the whole raster first).
TEST_F(Pictures, DecodeMeasuresThePictureFirst) {
    auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // A JPEG whose first frame declares 30000 x 30000, after an APP0 segment.
    const std::string jpeg = std::string("\xff\xd8\xff\xe0\x00\x04\x00\x00\xff\xc0\x00\x11\x08\x75\x30\x75\x30\x03", 18) +
                             std::string(12, '\0');
    struct Case {
        const char* name;
        std::string file;
        const char* says;  // part of the error; null when it decodes
    };
    const Case cases[] = {
        {"PNG 16000 x 16000", test::PngDeclaring(16000, 16000), "declares 16000 x 16000 pixels, more than 4096 a side"},
        {"PNG 4097 x 1", test::PngDeclaring(4097, 1), "more than 4096 a side"},
        {"JPEG 30000 x 30000", jpeg, "declares 30000 x 30000 pixels"},
        {"SVG 16000 wide", R"(<svg xmlns="http://www.w3.org/2000/svg" width="16000" height="10"><rect width="1" height="1"/></svg>)",
         "declares 16000 x 10 pixels"},
        {"SVG by its view box", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 9000 9000"><rect width="1" height="1"/></svg>)",
         "declares 9000 x 9000 pixels"},
        {"a web page", "<html>not found</html>", "not a picture"},
        {"PNG without a header", std::string("\x89PNG\r\n\x1a\n", 8), "not a picture"},
        {"SVG 64 x 64", R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64"/></svg>)",
         nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        auto t = Texture2D::Decode(bytes(c.file), &error);
        if (!c.says) {
            ASSERT_TRUE(t) << c.name << ": " << error;
            EXPECT_EQ(t->width(), 64) << c.name;
            continue;
        }
        EXPECT_FALSE(t) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(Pictures, DecodeRejectsGarbageAndRoundTripsPng) {
    std::string error;
    EXPECT_FALSE(Texture2D::Decode({1, 2, 3, 4}, &error));
    EXPECT_FALSE(error.empty());
    Texture2D t(3, 2);
    // Four bytes make a pixel, so indexes 0 and 3 are the red and alpha of the top-left one:
    // opaque red.
    t.pixels()[0] = 255;
    t.pixels()[3] = 255;
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(t.EncodeToPNG(png));
    auto back = Texture2D::Decode(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->GetPixel(0, 0), Color::red());
}

// A white square on black, blurred: its edge spreads over several pixels (no step between two
// neighbours is steep), its middle stays bright, the far corners stay black, and the light is
// about the same in all (the blur moves it, it neither darkens nor brightens the picture).
TEST_F(DrawnFrames, TheBlurSmearsEdgesAndKeepsTheLight) {
    struct Look {
        float steepest = 0, middle = 0, corner = 0, light = 0;
    };
    auto frame = [](bool blurred) {
        Runtime::Get().Reset();
        StartDrawing(640, 360);
        MakeCamera({-10, 0, 0});
        MakeSprite("默认", Color::white(), {0, 0, 0}, 3);
        GameObject::Create("Blur")->AddComponent<BlurEffect>()->SetEnabled(blurred);
        Runtime::Get().Frame(1.0 / 60);
        Look l;
        auto tex = ScreenCapture::ReadScreenPixels();
        EXPECT_TRUE(tex);
        if (!tex) return l;
        const int w = tex->width(), h = tex->height();
        for (int x = 1; x < w; ++x)
            l.steepest = std::max(l.steepest, std::fabs(tex->GetPixel(x, h / 2).r - tex->GetPixel(x - 1, h / 2).r));
        l.middle = tex->GetPixel(w / 2, h / 2).r;
        l.corner = std::max(tex->GetPixel(2, 2).r, tex->GetPixel(w - 3, h - 3).r);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) l.light += tex->GetPixel(x, y).r;
        StopDrawing();
        return l;
    };
    const Look sharp = frame(false), soft = frame(true);
    // The picture's own edge is smoothed over two pixels: steps of half the range.
    EXPECT_GT(sharp.steepest, 0.4f);
    EXPECT_LT(soft.steepest, 0.2f);
    EXPECT_GT(soft.middle, 0.8f);
    EXPECT_LT(soft.corner, 0.02f);
    EXPECT_NEAR(soft.light, sharp.light, 0.05f * sharp.light);
}

namespace {
// The cover pass of the test below: off in every other test.
bool g_coverOn = false;
int g_underWithCanvas = 0, g_underWithout = 0;
}  // namespace

// A pass that covers the screen hides what is under it: the frame is its colour alone, and the
// passes under it still run, without a canvas, as in a run that draws nothing.
TEST_F(DrawnFrames, APassThatCoversTheScreenHidesTheFrameUnderIt) {
    RenderSystem::Get().AddPass(4000, [](Canvas* c) {
        if (g_coverOn && c) c->FillRect({0, 0, static_cast<float>(c->width()), static_cast<float>(c->height())}, Color::red());
    }, [] { return g_coverOn; });
    RenderSystem::Get().AddPass(3999, [](Canvas* c) { ++(c ? g_underWithCanvas : g_underWithout); });
    for (bool cover : {false, true}) {
        Runtime::Get().Reset();
        StartDrawing(320, 180);
        Camera* cam = MakeCamera({-10, 0, 0});
        MakeSprite("默认", Color::white(), {0, 0, 0}, 3);
        g_coverOn = cover;
        g_underWithCanvas = g_underWithout = 0;
        Runtime::Get().Frame(1.0 / 60);
        ExpectNear(PixelAtWorld(*cam, {0, 0, 0}), cover ? Color::red() : Color::white());
        EXPECT_EQ(g_underWithCanvas, cover ? 0 : 1);
        EXPECT_EQ(g_underWithout, cover ? 1 : 0);
        g_coverOn = false;
        StopDrawing();
    }
}
