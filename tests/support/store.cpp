#include "support/store.h"

#include <optional>

#include "platform/prefs.h"
#include "progress/persisten_data.h"

namespace rb::test {

void StoreTest::SetUp() {
    World::SetUp();
    store = InstallPreferenceStore(PreferenceStore::OpenFolder(dir.path));
}

void StoreTest::TearDown() {
    // The world goes first: what it does on the way out may still write to the store.
    World::TearDown();
    InstallPreferenceStore(nullptr);
    store = nullptr;
    PinToday(std::nullopt);
}

void SetBalance(int coins) {
    Prefs::SetInt("UserCoin", coins);
    PersistenData::OnCoinChange.Invoke(coins);
}

}  // namespace rb::test
