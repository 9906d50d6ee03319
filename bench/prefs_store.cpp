// The preference store: one stored integer written and read back through the game's interface,
// on a real file in a temporary folder (WAL, synchronous=NORMAL, as the game runs it).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/prefs/preference_store.h"
#include "platform/prefs.h"

namespace {

struct TempStore {
    std::string dir;
    TempStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ragbrawl-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        rb::InstallPreferenceStore(rb::PreferenceStore::OpenFolder(dir));
    }
    ~TempStore() {
        rb::InstallPreferenceStore(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_PrefsReadWrite(benchmark::State& state) {
    TempStore store;
    int coins = 0;
    for (auto _ : state) {
        rb::Prefs::SetInt("UserCoin", coins + 1);
        coins = rb::Prefs::GetInt("UserCoin", 0);
        benchmark::DoNotOptimize(coins);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsReadWrite);

void BM_PrefsRead(benchmark::State& state) {
    TempStore store;
    rb::Prefs::SetInt("UserCoin", 500);
    for (auto _ : state) benchmark::DoNotOptimize(rb::Prefs::GetInt("UserCoin", 0));
}
BENCHMARK(BM_PrefsRead);

}  // namespace
