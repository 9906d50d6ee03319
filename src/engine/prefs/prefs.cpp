// The platform face of the preference store: the active store, opened in memory when nothing
// installed one (a test, a tool), so game code never meets a missing store.
#include "platform/prefs.h"

#include "engine/prefs/preference_store.h"
#include "platform/debug.h"

namespace rb {

namespace {
// The slot is a function-local static, built on first use, so even code running during static
// initialisation can reach it; a store still installed at exit is destroyed with it.
std::unique_ptr<PreferenceStore>& Active() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}
}  // namespace

PreferenceStore* InstallPreferenceStore(std::unique_ptr<PreferenceStore> store) {
    // The new store is already open when the old one is destroyed here, and pointers or references
    // to the old one dangle afterwards.
    Active() = std::move(store);
    return Active().get();
}

PreferenceStore* InstalledPreferenceStore() { return Active().get(); }

PreferenceStore& ActivePreferenceStore() {
    auto& store = Active();
    // The fallback stays installed, so the message is logged once until null is installed again; a
    // store installed later replaces it without taking over its values.
    if (!store) {
        Debug::Log("prefs: no store is open; the player's data lives in memory until the game ends");
        store = PreferenceStore::OpenInMemory();
    }
    return *store;
}

// Each call looks the store up afresh, so a newly installed one serves the very next call.
int Prefs::GetInt(std::string_view key, int defaultValue) { return ActivePreferenceStore().GetInt(key, defaultValue); }
int Prefs::GetInt(std::string_view key, int defaultValue, int min, int max) {
    return ActivePreferenceStore().GetInt(key, defaultValue, min, max);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) { return ActivePreferenceStore().GetFloat(key, defaultValue); }
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return ActivePreferenceStore().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, int value) { ActivePreferenceStore().SetInt(key, value); }
void Prefs::SetFloat(std::string_view key, float value) { ActivePreferenceStore().SetFloat(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { ActivePreferenceStore().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return ActivePreferenceStore().HasKey(key); }
// `operation` must not install another store, which would destroy the one running it.
void Prefs::Transaction(const std::function<void()>& operation) { ActivePreferenceStore().Transaction(operation); }
void Prefs::AfterCommit(std::function<void(bool stored)> then) { ActivePreferenceStore().AfterCommit(std::move(then)); }

}  // namespace rb
