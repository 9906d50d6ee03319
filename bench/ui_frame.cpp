// BM_WidgetFrame: gathering, laying out and drawing in software one 1280 × 720 frame of widgets:
// 100 labels (Latin and Chinese, with colour tags) and 200 pictures (plain, sliced, filled).
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/core/app_state.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "platform/core.h"
#include "platform/widgets.h"

using namespace rb;

namespace {

// The timed loop calls only DrawFrame on a tree built once and left unchanged, so component logic
// run by Runtime::Frame stays out of the measurement.
void BM_WidgetFrame(benchmark::State& state) {
    AppState::Get().assetDir = std::string(RAGBRAWL_SOURCE_DIR) + "/assets";
    Runtime::Get().Reset();
    EngineOptions o;
    o.headless = true;
    o.captureDir = (std::filesystem::temp_directory_path() / "ragbrawl-bench").string();
    o.captureEvery = 1e9f;
    RenderSystem::Get().Init(o);
    GameObject* root = GameObject::Create("UI");
    root->AddComponent<UIRoot>();
    const char* pictures[] = {"khung_nho", "bt", "coin", "heart", "panel", "bar_fill", "button_round", "icon_jump"};
    // A grid of 20 columns by 10 rows: 60-unit pictures at steps of 62 and 66 leave gaps of 2 and
    // 6, with centres from (-600, -330) to (578, 264).
    for (int i = 0; i < 200; ++i) {
        GameObject* go = GameObject::Create("Picture", root->transform());
        go->transform()->SetLocalPosition({-600.0f + static_cast<float>(i % 20) * 62, -330.0f + static_cast<float>(i / 20) * 66, 0});
        auto* s = go->AddComponent<UISprite>();
        s->spriteName = pictures[i % 8];
        s->width = 60;
        s->height = 60;
        s->depth = i % 3;
        // The same i % 8 picks the name above, so 4 is "panel" and 5 is "bar_fill"; reordering the
        // names changes which picture is sliced or filled.
        if (i % 8 == 4) {
            s->spriteType = UISpriteType::Sliced;
            s->border = 24;
        } else if (i % 8 == 5) {
            s->spriteType = UISpriteType::Filled;
            // Here i is odd, so the fill is never 0 or 1: i = 5, 13, 21, 29, 37 give 0.5, 0.3,
            // 0.1, 0.9, 0.7.
            s->fillAmount = static_cast<float>(i % 10) / 10.0f;
        }
    }
    for (int i = 0; i < 100; ++i) {
        GameObject* go = GameObject::Create("Label", root->transform());
        go->transform()->SetLocalPosition({-500.0f + static_cast<float>(i % 5) * 250, -340.0f + static_cast<float>(i / 5) * 34, 0});
        auto* l = go->AddComponent<UILabel>();
        l->width = 240;
        l->height = 32;
        l->fontSize = 22;
        l->depth = 5;
        // Odd labels mix Chinese with a six-digit tag, as i = 7 ends in +126; even ones use an
        // eight-digit tag, then a six-digit one.
        l->text = i % 2 ? Format("关卡 %d 完成 [FFEA00]+%d[-]", i, i * 18) : Format("[FF0000FF]%d[-][ffffff]/%d[-] damage", i, 100);
    }
    Runtime::Get().Frame(1.0 / 60);  // rasterises pictures and glyphs once
    for (auto _ : state) {
        RenderSystem::Get().DrawFrame();
        benchmark::ClobberMemory();
    }
    Runtime::Get().Reset();
    RenderSystem::Get().Shutdown();
}
// The library calls the whole function again for each repetition, so setup and teardown must leave
// the singletons reusable.
BENCHMARK(BM_WidgetFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
