// The runtime's own costs: copying and destroying a 40-object template, and a frame of 1,000
// components whose Update and FixedUpdate do nothing.
#include <benchmark/benchmark.h>

#include "engine/core/runtime.h"
#include "platform/core.h"

namespace rb {

class BenchEmpty : public Component {
    RB_TYPE(BenchEmpty)
public:
    float tuning = 1;
    Ref<GameObject> link;
    void Update() override { benchmark::DoNotOptimize(this); }
    void FixedUpdate() override { benchmark::DoNotOptimize(this); }
};
RB_REFLECT(BenchEmpty, Component) {
    t.Field("tuning", &BenchEmpty::tuning);
    t.Field("link", &BenchEmpty::link);
}

namespace {
// A fighter-sized tree: a root with 39 descendants in chains, each with one component that
// references its parent, as body parts reference each other.
GameObject* MakeTemplate40() {
    GameObject* root = GameObject::Create("Template");
    root->AddComponent<BenchEmpty>();
    std::vector<GameObject*> all{root};
    for (int i = 1; i < 40; ++i) {
        GameObject* parent = all[static_cast<std::size_t>((i - 1) / 3)];
        GameObject* go = GameObject::Create("part" + std::to_string(i), parent->transform());
        go->AddComponent<BenchEmpty>()->link = parent;
        all.push_back(go);
    }
    root->SetActive(false);  // a dormant original: copies are activated
    return root;
}
}  // namespace

static void BM_InstantiateDestroyPrefab40(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    GameObject* tpl = MakeTemplate40();
    for (auto _ : state) {
        GameObject* copy = Instantiate(tpl, {0, 1, 0}, Quaternion::identity());
        copy->SetActive(true);
        Destroy(copy);
        rt.ProcessDestruction();
    }
    rt.Reset();
}
BENCHMARK(BM_InstantiateDestroyPrefab40);

static void BM_Frame1000EmptyComponents(benchmark::State& state) {
    Runtime& rt = Runtime::Get();
    rt.Reset();
    for (int i = 0; i < 1000; ++i) GameObject::Create("c")->AddComponent<BenchEmpty>();
    rt.Frame(1.0 / 60);
    for (auto _ : state) rt.Frame(1.0 / 60);  // one fixed step and one Update each
    rt.Reset();
}
BENCHMARK(BM_Frame1000EmptyComponents);

}  // namespace rb
