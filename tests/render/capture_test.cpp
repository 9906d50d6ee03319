// Captured frames (--capture): PNG files that any reader opens, holding exactly the frame drawn;
// written behind a bounded queue that never drops a frame, and a folder that fails says so once.
// Large pictures rasterised in bands come out as one piece would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/render/canvas.h"
#include "engine/render/frame_writer.h"
#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/render.h"
#include "support/support.h"

namespace rb::test {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Draws into an off-screen surface that --capture writes to `folder` every frame.
void StartCapturing(int w, int h, const std::string& folder) {
    EngineOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.captureDir = folder;
    o.captureEvery = 1.0f / 60;
    RenderSystem::Get().Init(o);
}

void MakeScene(Color background) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({-10, 0, 0});
    cam->transform()->SetEulerAngles({0, 90, 0});
    Camera* c = cam->AddComponent<Camera>();
    c->orthographicSize = 5;
    c->backgroundColor = background;
    GameObject* go = GameObject::Create("Square");
    go->transform()->SetEulerAngles({0, 90, 0});
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = "white";
    s->size = {4, 4};
    s->color = Color::Bytes(218, 55, 53);
}

using Capture = World;

TEST_F(Capture, FramesAreThePngsOfTheFramesDrawn) {
    // An odd width: rows of RGB that are no multiple of four bytes.
    for (auto [w, h] : {std::pair{333, 187}, std::pair{640, 360}}) {
        Runtime::Get().Reset();
        TempDir dir;
        StartCapturing(w, h, dir.path);
        const Color background = Color::Bytes(20, 90, 160);
        MakeScene(background);
        Frames(3);
        auto drawn = ScreenCapture::ReadScreenPixels();  // the third frame, as the renderer holds it
        ASSERT_TRUE(drawn);
        RenderSystem::Get().FlushCapture();
        EXPECT_EQ(dir.Starting("frame_"), (std::vector<std::string>{"frame_0001.png", "frame_0002.png", "frame_0003.png"}));
        std::string error;
        auto png = Texture2D::Decode(Bytes(ReadFile(dir / "frame_0003.png")), &error);
        ASSERT_TRUE(png) << error;
        ASSERT_EQ(png->width(), w);
        ASSERT_EQ(png->height(), h);
        EXPECT_EQ(png->pixels(), drawn->pixels()) << w << "x" << h;  // lossless, and opaque like the frame
        EXPECT_EQ(png->GetPixel(w / 2, h / 2), Color::Bytes(218, 55, 53));
        EXPECT_EQ(png->GetPixel(2, 2), background);
        StopDrawing();
    }
}

TEST_F(Capture, PngEncodingRoundTrips) {
    struct Case {
        int w, h, channels;
    };
    std::mt19937 noise(5);
    for (const Case& c : {Case{1, 1, 3}, Case{3, 2, 4}, Case{257, 31, 3}, Case{64, 64, 4}}) {
        // Noise does not compress: the worst case for the output bound.
        std::vector<std::uint8_t> px(static_cast<std::size_t>(c.w * c.h * c.channels));
        for (auto& b : px) b = static_cast<std::uint8_t>(noise());
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(EncodePng(px.data(), c.w, c.h, c.channels, png));
        std::string error;
        auto back = Texture2D::Decode(png, &error);
        ASSERT_TRUE(back) << error;
        ASSERT_EQ(back->width(), c.w);
        ASSERT_EQ(back->height(), c.h);
        for (int i = 0; i < c.w * c.h; ++i)
            for (int k = 0; k < 4; ++k) {
                const std::uint8_t want = k < c.channels ? px[static_cast<std::size_t>(i * c.channels + k)] : 255;
                ASSERT_EQ(back->pixels()[static_cast<std::size_t>(i * 4 + k)], want) << c.w << "x" << c.h << " pixel " << i;
            }
    }
    std::vector<std::uint8_t> png;
    std::string error;
    const std::uint8_t one[3] = {1, 2, 3};
    EXPECT_FALSE(EncodePng(one, 0, 1, 3, png, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(EncodePng(one, 1, 1, 2, png, &error));
}

TEST_F(Capture, AFullQueueWaitsAndDropsNothing) {
    TempDir dir;
    const int w = 48, h = 16, frames = 24;
    {
        // Room for one frame at a time: every Write after the first waits for the worker.
        FrameWriter writer(1, static_cast<std::size_t>(w * h * 4));
        for (int i = 0; i < frames; ++i) {
            std::vector<std::uint8_t> argb = writer.Buffer(static_cast<std::size_t>(w * h * 4));
            for (std::size_t p = 0; p < argb.size(); p += 4) {
                const std::uint32_t v = 0xff000000u | static_cast<std::uint32_t>(i * 10) << 16 | 0x00ab00u | 0x12u;
                std::memcpy(argb.data() + p, &v, 4);
            }
            writer.Write(dir / ("f" + std::to_string(i) + ".png"), w, h, std::move(argb));
        }
    }  // the destructor writes what is still queued
    for (int i = 0; i < frames; ++i) {
        auto png = Texture2D::Decode(Bytes(ReadFile(dir / ("f" + std::to_string(i) + ".png"))));
        ASSERT_TRUE(png) << i;
        EXPECT_EQ(png->GetPixel(w - 1, h - 1), Color::Bytes(static_cast<std::uint8_t>(i * 10), 0xab, 0x12)) << i;
    }
}

TEST_F(Capture, AFolderThatFailsIsSaidOnceAndCounted) {
    TempDir dir;
    const std::string folder = dir / "frames";
    fs::create_directories(folder);
    StartCapturing(160, 90, folder);
    MakeScene(Color::black());
    Frames(2);
    RenderSystem::Get().FlushCapture();
    fs::remove_all(folder);  // the folder goes while the game runs
    Frames(5);
    RenderSystem::Get().FlushCapture();
    auto said = [&](const std::string& part) {
        return std::count_if(log->warnings.begin(), log->warnings.end(),
                             [&](const std::string& w) { return w.find(part) != std::string::npos; });
    };
    EXPECT_EQ(said("cannot write " + folder + "/frame_000"), 1);
    EXPECT_EQ(said("cannot write"), 1);
    EXPECT_EQ(said("4 more captured frames could not be written"), 1);
    EXPECT_EQ(RenderSystem::Get().capturedFrames(), 7);
    // It keeps going: a folder that comes back gets the frames from then on.
    fs::create_directories(folder);
    Frames(1);
    RenderSystem::Get().FlushCapture();
    EXPECT_TRUE(fs::exists(folder + "/frame_0008.png"));
    StopDrawing();
}

// How two RGBA surfaces of one size differ: the largest channel difference, and the share of
// pixels with a channel more than `beyond` apart.
struct Difference {
    int largest = 0;
    double share = 0;
};
Difference Compare(SDL_Surface* a, SDL_Surface* b, int beyond) {
    Difference d;
    long over = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x) {
            int pixel = 0;
            for (int k = 0; k < 4; ++k) {
                const int pa = static_cast<const std::uint8_t*>(a->pixels)[y * a->pitch + x * 4 + k];
                const int pb = static_cast<const std::uint8_t*>(b->pixels)[y * b->pitch + x * 4 + k];
                pixel = std::max(pixel, std::abs(pa - pb));
            }
            d.largest = std::max(d.largest, pixel);
            over += pixel > beyond;
        }
    d.share = static_cast<double>(over) / (static_cast<double>(a->w) * a->h);
    return d;
}

// One piece, and in four bands.
std::pair<SDL_Surface*, SDL_Surface*> BothWays(const SpriteInfo& info, int w, int h, bool fitted) {
    return {RasterisePicture(info, w, h, fitted, 1), RasterisePicture(info, w, h, fitted, 4)};
}

using Pictures = World;

TEST_F(Pictures, BandsRasteriseAsOnePiece) {
    // Stripes two units high every four, and a column: any band placed a row off, scaled or cut
    // short shows as whole rows of full difference. Upright edges rasterise exactly either way.
    SpriteInfo stripes{"stripes", 100, 60, ""};
    stripes.svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"60\" viewBox=\"0 0 100 60\">";
    for (int y = 0; y < 60; y += 4) stripes.svg += "<rect x=\"0\" y=\"" + std::to_string(y) + "\" width=\"100\" height=\"2\" fill=\"#fff\"/>";
    stripes.svg += "<rect x=\"40.5\" y=\"0\" width=\"7.25\" height=\"60\" fill=\"#f00\"/></svg>";
    struct Exact {
        int w, h;
        bool fitted;
    };
    for (const Exact& c : {Exact{1000, 600, true}, Exact{1283, 770, true}, Exact{1500, 300, false}}) {
        auto [whole, banded] = BothWays(stripes, c.w, c.h, c.fitted);
        ASSERT_TRUE(whole && banded) << c.w << "x" << c.h << ": " << SDL_GetError();
        ASSERT_EQ(banded->w, whole->w);
        ASSERT_EQ(banded->h, whole->h);
        EXPECT_LE(Compare(whole, banded, 1).largest, 1) << c.w << "x" << c.h;
        SDL_FreeSurface(whole);
        SDL_FreeSurface(banded);
    }
    // The game's pictures, slanted and curved edges too. The rasteriser steps along a slanted edge
    // in fixed point from where it starts, and a band starts it afresh: its edge pixels' coverage
    // differs by up to about half a pixel, and nothing else does.
    struct Case {
        const char* picture;
        int w, h;
        bool fitted;
    };
    const Case cases[] = {
        {"bg_menu", 1280, 720, true},   // a full-screen background, as the first frame draws it
        {"bg_city", 1921, 1081, true},  // a scale that is no whole number
        {"block", 1800, 160, false},    // stretched across the screen
        {"crate", 704, 704, true},      // strokes and rounded corners
    };
    for (const Case& c : cases) {
        const SpriteInfo* info = SpriteLibrary::Info(c.picture);
        ASSERT_TRUE(info) << c.picture;
        auto [whole, banded] = BothWays(*info, c.w, c.h, c.fitted);
        ASSERT_TRUE(whole && banded) << c.picture << ": " << SDL_GetError();
        ASSERT_EQ(banded->w, whole->w) << c.picture;
        ASSERT_EQ(banded->h, whole->h) << c.picture;
        const Difference d = Compare(whole, banded, 8);
        EXPECT_LE(d.largest, 128) << c.picture;
        EXPECT_LT(d.share, 0.01) << c.picture;
        SDL_FreeSurface(whole);
        SDL_FreeSurface(banded);
    }
}

}  // namespace
}  // namespace rb::test
