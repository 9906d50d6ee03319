#include "support/store.h"

#include <optional>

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

}  // namespace rb::test
