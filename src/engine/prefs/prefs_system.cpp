// Opens the player's store in the data folder when the engine starts and closes it at the end.
#include "engine/core/system.h"
#include "engine/prefs/preference_store.h"

namespace rb {

namespace {
class PrefsSystem final : public EngineSystem {
public:
    const char* Name() const override { return "prefs"; }
    void Init(const EngineOptions& o) override { InstallPreferenceStore(PreferenceStore::OpenFolder(o.dataDir)); }
    void Shutdown() override { InstallPreferenceStore(nullptr); }
    // Changes a full disk kept in memory are tried again now and then, also while nothing is written.
    void AfterLateUpdate() override {
        if (PreferenceStore* store = InstalledPreferenceStore()) store->Retry();
    }
};
}  // namespace

EngineSystem& PrefsFacility() {
    static PrefsSystem system;
    return system;
}

}  // namespace rb
