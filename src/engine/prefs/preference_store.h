// The preference store: typed values under text keys in one SQLite file, prefs.sqlite in the data
// folder. Engine-internal; game code reaches the active store through platform/prefs.h.
//
// Storage: one table prefs(key TEXT PRIMARY KEY, value) whose value keeps SQLite's own type
// (integer, real or text), so the file reads plainly in the sqlite3 shell. WAL journal with
// synchronous=NORMAL: every write is its own transaction, committed to the WAL file before the call
// returns, which survives the death of the process (a power cut may lose the last writes, never
// the file's consistency); in the browser, whose file system has no WAL index, a rollback journal.
// No value is cached: every read asks the file, so a second process that writes the same store is
// seen at once.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace rb {

class PreferenceStore {
public:
    // Opens FOLDER/prefs.sqlite, creating the folder and the file when absent. A damaged file, or
    // one that is not a store (and its -wal and -shm companions), is moved aside to a name starting
    // with "prefs.sqlite.damaged", reported in the debug log and replaced by a fresh store. A file
    // this run may read but not write (a read-only file, or a read-only folder) is copied into a
    // store in memory, and a read-only folder without a file gives an empty one: the game reads what
    // is there, changes last for this run, and the log says so once as a warning. When no file can
    // be used at all (the disk is full, another process holds it locked, the file may not even be
    // read), the store lives in memory for this run and the log says so as an error. Never null.
    static std::unique_ptr<PreferenceStore> OpenFolder(const std::string& folder);
    // A store that lasts until it is closed.
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    static constexpr const char* kFileName = "prefs.sqlite";

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue);
    float GetFloat(std::string_view key, float defaultValue);
    std::string GetString(std::string_view key, std::string_view defaultValue);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);

    // The file, or empty for a store in memory.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // Where a damaged file was moved at open, or empty.
    const std::string& movedAsideTo() const { return movedAside_; }

private:
    PreferenceStore(sqlite3* db, sqlite3_stmt* get, sqlite3_stmt* set, std::string path);
    friend struct StoreOpener;
    // Steps the read statement for `key`; true with the statement on its row when the key exists.
    bool Seek(std::string_view key);
    void Write(std::string_view key, std::string_view kind);
    void WarnOnce(std::string_view key, const std::string& what);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::string path_;
    std::string movedAside_;
    std::set<std::string, std::less<>> warned_;
};

// The store that platform/prefs.h reaches. Installing replaces (and closes) the previous one;
// installing null closes it. Without an installed store the first access opens one in memory.
PreferenceStore* InstallPreferenceStore(std::unique_ptr<PreferenceStore> store);
PreferenceStore& ActivePreferenceStore();

}  // namespace rb
