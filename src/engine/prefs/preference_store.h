// The preference store: typed values under text keys in one SQLite file, prefs.sqlite in the data
// folder. Engine-internal; game code reaches the active store through platform/prefs.h.
//
// Storage: one table prefs(key TEXT PRIMARY KEY, value) whose value keeps SQLite's own type
// (integer, real or text), so the file reads plainly in the sqlite3 shell. WAL journal with
// synchronous=NORMAL: every write (or every transaction of writes) is one SQLite transaction,
// committed to the WAL file before the call returns, which survives the death of the process (a
// power cut may lose the last writes, never the file's consistency); in the browser, whose file
// system has no WAL index, a rollback journal.
//
// Reads are served from memory: every value is loaded once at open, and every write changes the
// copy in memory and then the file (write-through). The file stays the truth between runs; within a
// run, one game holds the data folder (see folder_lock.h), so nobody else writes it behind our back.
//
// Faults while writing: a full disk, an I/O fault or a file another program holds locked says
// nothing about the file itself. The store keeps the changes in memory, says so once, and writes
// them when it can (on a later write, and now and then through Retry()). Only a file that really
// is damaged (SQLite finds it corrupt or not a database) is moved aside, and then the whole copy in
// memory goes into a fresh file, so the run loses nothing.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rb {

class PreferenceStore {
public:
    // Opens FOLDER/prefs.sqlite, creating the folder and the file when absent. A damaged file, or
    // one that is not a store (and its -wal and -shm companions), is moved aside to a name starting
    // with "prefs.sqlite.damaged", reported in the debug log and replaced by a fresh store. A file
    // this run may read but not write (a read-only file, or a read-only folder) is read into memory,
    // and a read-only folder without a file gives an empty store: the game reads what is there,
    // changes last for this run, and the log says so once as a warning. A file that cannot be
    // written for now (a full disk, an I/O fault) is read, and changes wait in memory until it can
    // be written. When no file can be used at all (another process holds it locked, it may not even
    // be read), the store lives in memory for this run and the log says so as an error. Never null.
    static std::unique_ptr<PreferenceStore> OpenFolder(const std::string& folder);
    // A store that lasts until it is closed.
    static std::unique_ptr<PreferenceStore> OpenInMemory();
    static constexpr const char* kFileName = "prefs.sqlite";

    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    int GetInt(std::string_view key, int defaultValue);
    // A stored integer outside [min, max] reads as the default, with one warning for the key.
    int GetInt(std::string_view key, int defaultValue, int min, int max);
    float GetFloat(std::string_view key, float defaultValue);
    std::string GetString(std::string_view key, std::string_view defaultValue);
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key);

    // Runs `operation`, whose writes reach the file in one SQLite transaction when it returns: a
    // process killed at any moment leaves all of them or none. Nested inside another, its writes
    // join the outermost one, which commits once.
    void Transaction(const std::function<void()>& operation);
    // Runs `then` once the writes made so far are committed: at once outside a transaction, when
    // the outermost one ends inside one. `stored` is false when they are kept in memory only (a
    // full disk, say, or a store that lives in memory for this run).
    void AfterCommit(std::function<void(bool stored)> then);
    // Writes the changes that a fault kept in memory, when the last try is a while ago (or at once
    // with `now`); true when nothing waits any more. The engine calls it every frame.
    bool Retry(bool now = false);
    // Changes this run made that are not in the file yet.
    std::size_t unstored() const { return pending_.size(); }

    // The file, or empty for a store in memory.
    const std::string& path() const { return path_; }
    bool inMemory() const { return path_.empty(); }
    // Where a damaged file was moved at open, or empty.
    const std::string& movedAsideTo() const { return movedAside_; }

    // A stored value as the file holds it: SQLite's type and the value of that type.
    struct Value {
        enum class Kind { Integer, Real, Text, Other } kind = Kind::Other;
        long long integer = 0;
        double real = 0;
        std::string text;  // the text, or for Other the SQLite type name
    };
    using Values = std::map<std::string, Value, std::less<>>;

private:
    PreferenceStore(sqlite3* db, sqlite3_stmt* set, std::string path, Values values);
    friend struct StoreOpener;
    const Value* Find(std::string_view key) const;
    void Write(std::string_view key, Value value);
    // Commits every pending change in one transaction; false (and the fault said) when it could not.
    bool Flush();
    // Everything written so far is in the file.
    bool AllStored() const { return !inMemory() && pending_.empty(); }
    bool Reconnect();
    void WriteFault(int code, const std::string& what);
    bool RecoverFromDamage(const std::string& what);
    void WarnOnce(std::string_view key, const std::string& what);

    sqlite3* db_ = nullptr;  // null while the file cannot be opened for writing
    sqlite3_stmt* set_ = nullptr;
    std::string path_;
    std::string movedAside_;
    Values values_;
    std::set<std::string, std::less<>> pending_;  // keys changed in memory, not yet in the file
    int depth_ = 0;                              // transactions open
    std::vector<std::function<void(bool)>> afterCommit_;
    bool faultSaid_ = false;  // the current write fault has been reported
    std::chrono::steady_clock::time_point lastTry_{};
    std::set<std::string, std::less<>> warned_;
};

// The store that platform/prefs.h reaches. Installing replaces (and closes) the previous one;
// installing null closes it. Without an installed store the first access opens one in memory.
PreferenceStore* InstallPreferenceStore(std::unique_ptr<PreferenceStore> store);
PreferenceStore& ActivePreferenceStore();
// The installed store, or null; opens nothing.
PreferenceStore* InstalledPreferenceStore();

}  // namespace rb
