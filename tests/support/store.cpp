/*
 * Gives each test a preference store of its own in a temporary folder, installed after the world
 * is reset and removed after the world is gone. The helpers beside the fixture inspect a store
 * file over a separate SQLite connection and set a starting balance.
 */
#include "support/store.h"

#include <sqlite3.h>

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

std::string IntegrityCheck(const std::string& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // SQLite's column text lives only as long as the statement, so it is copied into result
        // before this.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

void SetBalance(int coins) {
    Prefs::SetInt("UserCoin", coins);
    PersistenData::OnCoinChange.Invoke(coins);
}

}  // namespace rb::test
