// The world fixture with a fresh preference store, for the tests of everything that keeps the
// player's data (preferences, progress, the entry scene, weapons).
#pragma once

#include "engine/prefs/local_date.h"
#include "engine/prefs/preference_store.h"
#include "support/support.h"

namespace rb::test {

// A fresh store in a temporary data folder, installed for the game; the date is the real one unless
// a test pins it, and is unpinned afterwards.
class StoreTest : public World {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDir dir;
    PreferenceStore* store = nullptr;
};

// SQLite's integrity check of a store file, read-only: "ok" for a whole one.
std::string IntegrityCheck(const std::string& file);

// Puts the balance at `coins` for a test's start, as a store from an earlier run would hold it, and
// tells the coin listeners. The game itself only adds and spends.
void SetBalance(int coins);

}  // namespace rb::test
