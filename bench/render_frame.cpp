// BM_SoftwareFrame: one 1280 × 720 frame drawn in software (as headless captures are) with a
// background, 200 sprites, 50 five-point lines and 300 particles.
// BM_FirstFrame/W/H: the first frame of a scene with a background, a floor stretched across the
// screen and two crates, every picture rasterised anew; picture_MB is what the cache then holds.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/render.h"

using namespace rb;

namespace {

// The capture interval is so long that no frame is written to disk during a run; only the drawing
// is measured.
EngineOptions Drawing(int w, int h) {
    EngineOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    o.captureDir = (std::filesystem::temp_directory_path() / "ragbrawl-bench").string();
    o.captureEvery = 1e9f;
    return o;
}

// Call this before creating any objects: Reset empties the runtime.
void StartDrawing(int w, int h) {
    AppState::Get().assetDir = std::string(RAGBRAWL_SOURCE_DIR) + "/assets";
    Runtime::Get().Reset();
    RenderSystem::Get().Init(Drawing(w, h));
}

// The camera sits at x = -10, turned to look along +x, so the picture is the y-z plane: z runs
// across and y up. Everything else placed here lies at x = 0.
void BuildWorld() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({-10, 0, 0});
    cam->transform()->SetEulerAngles({0, 90, 0});
    cam->AddComponent<Camera>();
    GameObject::Create("Background")->AddComponent<ScreenBackground>()->sprite = "bg_city";
    const char* names[] = {"crate", "head", "saw", "dot", "block"};
    const char* layers[] = {"Background", "默认", "Top"};
    // The remainders give a varied but repeatable scene. 17 and 23 share no factor, so no two of
    // the 200 sprites have the same position, and with 5 pictures and 3 layers every picture
    // occurs in every layer.
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Sprite");
        go->transform()->SetPosition({0, -4.0f + static_cast<float>(i % 17) * 0.5f, -8.0f + static_cast<float>(i % 23) * 0.7f});
        go->transform()->SetEulerAngles({static_cast<float>(i * 7 % 360), 90, 0});
        auto* s = go->AddComponent<SpriteRenderer>();
        s->sprite = names[i % 5];
        s->size = {0.6f + static_cast<float>(i % 4) * 0.2f, 0.6f + static_cast<float>(i % 4) * 0.2f};
        s->sortingLayerName = layers[i % 3];
        s->sortingOrder = i % 7;
    }
    for (int i = 0; i < 50; ++i) {
        auto* l = GameObject::Create("Line")->AddComponent<LineRenderer>();
        float z = -8.0f + static_cast<float>(i) * 0.33f;
        l->positions = {{0, 1.2f, z}, {0, 0, z + 0.1f}, {0, -0.6f, z + 0.4f}, {0, -1.2f, z + 0.6f}, {0, -1.8f, z + 0.3f}};
        l->startColor = l->endColor = Color::Bytes(34, 214, 31);
    }
    for (int k = 0; k < 3; ++k) {
        GameObject* go = GameObject::Create("Effect");
        go->transform()->SetPosition({0, 0, -4.0f + static_cast<float>(k) * 4.0f});
        auto* p = go->AddComponent<ParticleSystem>();
        // No steady emission: each of the three effects gets its 100 particles from the one Emit
        // below. With no speed and a huge lifetime they neither move nor run out, so the load
        // stays at 300.
        p->rateOverTime = 0;
        p->shape = ParticleShape::Circle;
        p->startLifetimeMin = p->startLifetimeMax = 1e6f;
        p->startSpeedMin = p->startSpeedMax = 0;
        p->shapeRadius = 3;
        p->startSizeMin = 0.1f;
        p->startSizeMax = 0.35f;
        p->Emit(100);
    }
}

void BM_SoftwareFrame(benchmark::State& state) {
    StartDrawing(1280, 720);
    BuildWorld();
    Runtime::Get().Frame(1.0 / 60);  // rasterises the pictures once
    for (auto _ : state) {
        // Only the drawing is timed. The runtime's frame is not run again, so the world stands
        // still and every pass draws the same scene.
        RenderSystem::Get().DrawFrame();
        benchmark::ClobberMemory();
    }
    Runtime::Get().Reset();
    RenderSystem::Get().Shutdown();
}
// Each repetition builds the scene anew, and only the statistics over the five are printed.
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The picture's name also names the object. The quarter turn about y makes the sprite face the
// benchmark's camera.
SpriteRenderer* Sprite(const char* picture, Vector3 at, Vector2 size) {
    GameObject* go = GameObject::Create(picture);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles({0, 90, 0});
    auto* s = go->AddComponent<SpriteRenderer>();
    s->sprite = picture;
    s->size = size;
    return s;
}

void BM_FirstFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    StartDrawing(w, h);
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->SetPosition({-10, 0, 0});
    cam->transform()->SetEulerAngles({0, 90, 0});
    cam->AddComponent<Camera>()->orthographicSize = 5;
    GameObject::Create("Background")->AddComponent<ScreenBackground>()->sprite = "bg_city";
    Sprite("block", {0, -4.3f, 0}, {18, 1.4f});
    // The crates rest on the floor: its top is at -4.3 + 0.7 = -3.6, and so is their underside,
    // -3.05 - 0.55. They stand 0.1 apart.
    Sprite("crate", {0, -3.05f, -2.5f}, {1.1f, 1.1f});
    Sprite("crate", {0, -3.05f, -3.7f}, {1.1f, 1.1f});
    for (auto _ : state) {
        state.PauseTiming();
        RenderSystem::Get().Init(Drawing(w, h));  // a fresh canvas: nothing rasterised yet
        state.ResumeTiming();
        RenderSystem::Get().DrawFrame();
    }
    // Read before Shutdown, while the canvas of the last pass still holds its pictures.
    state.counters["picture_MB"] = static_cast<double>(RenderSystem::Get().canvas()->pictureBytes()) / 1e6;
    Runtime::Get().Reset();
    RenderSystem::Get().Shutdown();
}
// The second size has nine times the pixels of the first, which shows how time and picture memory
// grow with resolution.
BENCHMARK(BM_FirstFrame)->Args({1280, 720})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
