// BM_CaptureEncode/0 and /1: one 1280 × 720 frame of the main menu (the showcase fight behind it),
// drawn in software as --capture draws it, made into a PNG file's bytes: /0 with SDL_image's
// IMG_SavePNG (libpng's defaults, what --capture used), /1 as the capture's workers do it (the
// frame's own pixels to RGB, zlib's fastest level, no row filters). kB is the file's size.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/frame_writer.h"
#include "engine/render/render_system.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace rb {
namespace {

// SDL_image writes through a stream; this one appends to a byte vector.
SDL_RWops* ToBytes(std::vector<std::uint8_t>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* c) { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64, int) { return static_cast<Sint64>(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size()); };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
        v->insert(v->end(), static_cast<const std::uint8_t*>(p), static_cast<const std::uint8_t*>(p) + size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

void BM_CaptureEncode(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    AppState::Get().assetDir = RAGBRAWL_SOURCE_DIR "/assets";
    AppState::Get().headless = true;
    InstallPreferenceStore(PreferenceStore::OpenInMemory());
    EngineOptions o;
    o.captureDir = (std::filesystem::temp_directory_path() / "ragbrawl-bench").string();
    o.captureEvery = 1e9f;  // drawn, never written
    RenderSystem::Get().Init(o);
    std::string error;
    if (!SceneManager::LoadScene("Gameplay", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 150; ++i) rt.Frame(1.0 / 60);  // past the menu's entrance
    auto frame = ScreenCapture::ReadScreenPixels();
    if (!frame) {
        state.SkipWithError("nothing drawn");
        return;
    }
    const int w = frame->width(), h = frame->height();
    std::vector<std::uint8_t> argb(static_cast<std::size_t>(w * h * 4)), rgb(static_cast<std::size_t>(w * h * 3));
    for (int i = 0; i < w * h; ++i) {
        const std::uint8_t* p = frame->pixels().data() + 4 * i;
        const std::uint32_t v = 0xff000000u | static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
        std::memcpy(argb.data() + 4 * i, &v, 4);
    }
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        png.clear();
        if (state.range(0) == 0) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(frame->pixels().data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
            IMG_SavePNG_RW(s, ToBytes(png), 1);
            SDL_FreeSurface(s);
        } else {
            for (int i = 0; i < w * h; ++i) {
                std::uint32_t v;
                std::memcpy(&v, argb.data() + 4 * i, 4);
                rgb[static_cast<std::size_t>(3 * i)] = static_cast<std::uint8_t>(v >> 16);
                rgb[static_cast<std::size_t>(3 * i + 1)] = static_cast<std::uint8_t>(v >> 8);
                rgb[static_cast<std::size_t>(3 * i + 2)] = static_cast<std::uint8_t>(v);
            }
            EncodePng(rgb.data(), w, h, 3, png);
        }
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["kB"] = static_cast<double>(png.size()) / 1e3;
    rt.Reset();
    RenderSystem::Get().Shutdown();
    InstallPreferenceStore(nullptr);
}
BENCHMARK(BM_CaptureEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rb
