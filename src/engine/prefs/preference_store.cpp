#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <utility>

#include "engine/prefs/data_sync.h"
#include "platform/debug.h"

namespace fs = std::filesystem;

namespace rb {

namespace {

constexpr int kBusyTimeoutMs = 2000;
constexpr int kFormatVersion = 1;

// Faults that say nothing about the file itself: the file is left where it is.
bool IsTransient(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT: return true;
        default: return false;
    }
}

// The outcome of opening and checking one database.
struct Attempt {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    int code = SQLITE_OK;
    int osError = 0;  // errno of the system call that failed, when one did
    std::string error;
    explicit operator bool() const { return code == SQLITE_OK; }
    void Close() {
        sqlite3_finalize(get);
        sqlite3_finalize(set);
        if (db) sqlite3_close_v2(db);
        get = set = nullptr;
        db = nullptr;
    }
};

bool Fail(Attempt& a, int code, std::string what) {
    a.code = code == SQLITE_OK ? SQLITE_ERROR : code;
    a.error = std::move(what);
    return false;
}

bool Failed(Attempt& a, int code) {
    if (a.db) a.osError = sqlite3_system_errno(a.db);
    return Fail(a, code, a.db ? sqlite3_errmsg(a.db) : sqlite3_errstr(code));
}

// Faults of a file or folder this run may read but not write: the store's values are there, only
// changes cannot be kept.
bool IsUnwritable(const Attempt& a) {
    switch (a.code & 0xff) {
        case SQLITE_READONLY: return true;
        case SQLITE_CANTOPEN:
        case SQLITE_PERM: return a.osError == EACCES || a.osError == EPERM || a.osError == EROFS;
        default: return false;
    }
}

// Runs a statement that returns at most one text row, which lands in *row.
bool Query(Attempt& a, const char* sql, std::string* row = nullptr) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(a.db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return Failed(a, rc);
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && row) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        *row = t ? reinterpret_cast<const char*>(t) : "";
    }
    if (rc == SQLITE_ROW) rc = SQLITE_DONE;
    if (rc != SQLITE_DONE) {
        Failed(a, rc);
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    return true;
}

bool Prepare(Attempt& a) {
    int rc = sqlite3_prepare_v3(a.db, "SELECT typeof(value), value FROM prefs WHERE key = ?1", -1,
                                SQLITE_PREPARE_PERSISTENT, &a.get, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(a.db, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1,
                                SQLITE_PREPARE_PERSISTENT, &a.set, nullptr);
    if (rc == SQLITE_OK) return true;
    Failed(a, rc);
    sqlite3_finalize(a.get);
    sqlite3_finalize(a.set);
    a.get = a.set = nullptr;
    return false;
}

#ifdef __EMSCRIPTEN__
// The browser's file system has no shared memory for a WAL index: a rollback journal, removed once
// each write is committed, so the copy written back to the browser's storage is the file alone.
constexpr const char* kJournalMode = "delete";
constexpr const char* kJournalName = "rollback";
#else
constexpr const char* kJournalMode = "wal";
constexpr const char* kJournalName = "WAL";
#endif

// Checks the file before writing anything to it, so that a damaged file (and its journals) is
// moved aside exactly as it was found.
bool Setup(Attempt& a, const std::string& path, bool memory) {
    int rc = sqlite3_open_v2(path.c_str(), &a.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) return Failed(a, rc);
    // SQLite quietly falls back to reading a file it may not write; every write would then fail.
    // Asked before the first read, which would leave journal files beside it.
    if (sqlite3_db_readonly(a.db, "main") == 1) return Fail(a, SQLITE_READONLY, "the file is read-only");
    sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
    // Closing would otherwise fold a journal it cannot read into nothing and delete it.
    sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The first read: a file that is not a database fails here.
    std::string check;
    if (!Query(a, "PRAGMA quick_check", &check)) {
        // The file itself opened for writing: what SQLite could not write is its journal files.
        if ((a.code & 0xff) == SQLITE_READONLY) a.error = "its journal files cannot be made beside it: " + a.error;
        return false;
    }
    if (check != "ok") return Fail(a, SQLITE_CORRUPT, "integrity check: " + check);
    // Preparing proves the table has the columns this build reads; only a file without it gets one.
    if (!Prepare(a)) {
        if (IsTransient(a.code)) return false;
        std::string tables;
        if (!Query(a, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", &tables)) return false;
        if (tables != "0") return Fail(a, SQLITE_CORRUPT, "its prefs table is not this game's: " + a.error);
        if (!Query(a, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID")) return false;
        if (!Query(a, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str())) return false;
        if (!Prepare(a)) return false;
    }
    std::string mode;
    if (!Query(a, (std::string("PRAGMA journal_mode=") + kJournalMode).c_str(), &mode)) return false;
    if (!memory && mode != kJournalMode)
        Debug::LogWarning("prefs: " + path + " cannot use a " + kJournalName + " journal (journal mode " + mode + ")");
    if (!Query(a, "PRAGMA synchronous=NORMAL")) return false;
    // A healthy store folds its WAL into the main file when it closes.
    sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    a.code = SQLITE_OK;
    return true;
}

Attempt Open(const std::string& path, bool memory = false) {
    Attempt a;
    if (!Setup(a, path, memory)) a.Close();
    return a;
}

// A file name as an SQLite URI path: the characters that end or escape a path are encoded.
std::string UriPath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// The file opened for reading only, checked as Setup checks it. Without a journal of its own it
// is read as immutable: SQLite then makes no journal files beside it (it could not in a read-only
// folder). `get` is left null when the file holds no prefs table yet.
Attempt OpenForReading(const fs::path& file, bool useJournal) {
    Attempt a;
    std::string name = useJournal ? file.string() : "file:" + UriPath(file.string()) + "?immutable=1";
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (useJournal ? 0 : SQLITE_OPEN_URI);
    int rc = sqlite3_open_v2(name.c_str(), &a.db, flags, nullptr);
    std::string check, tables;
    bool ok = rc == SQLITE_OK ? true : Failed(a, rc);
    if (ok) sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
    ok = ok && Query(a, "PRAGMA quick_check", &check);
    if (ok && check != "ok") ok = Fail(a, SQLITE_CORRUPT, "integrity check: " + check);
    ok = ok && Query(a, "SELECT count(*) FROM sqlite_schema WHERE name = 'prefs'", &tables);
    if (ok && tables != "0") {
        rc = sqlite3_prepare_v2(a.db, "SELECT key, value FROM prefs", -1, &a.get, nullptr);
        if (rc != SQLITE_OK) {
            ok = Failed(a, rc);
            if (!IsTransient(a.code)) Fail(a, SQLITE_CORRUPT, "its prefs table is not this game's: " + a.error);
        }
    }
    if (ok) a.code = SQLITE_OK;
    else a.Close();
    return a;
}

// Copies every value of `from` (an OpenForReading attempt) into the store `to`; how many, or -1.
int CopyValues(Attempt& from, Attempt& to) {
    if (!from.get) return 0;
    int n = 0;
    int rc;
    while ((rc = sqlite3_step(from.get)) == SQLITE_ROW) {
        sqlite3_bind_value(to.set, 1, sqlite3_column_value(from.get, 0));
        sqlite3_bind_value(to.set, 2, sqlite3_column_value(from.get, 1));
        int wrote = sqlite3_step(to.set);
        sqlite3_reset(to.set);
        if (wrote != SQLITE_DONE) return Failed(to, wrote), -1;
        ++n;
    }
    sqlite3_clear_bindings(to.set);
    if (rc != SQLITE_DONE) return Failed(from, rc), -1;
    return n;
}

std::string Stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
void BindText(sqlite3_stmt* st, int index, std::string_view text) {
    sqlite3_bind_text(st, index, text.data() ? text.data() : "", static_cast<int>(text.size()), SQLITE_STATIC);
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames the file and its companions to an unused "prefs.sqlite.damaged-…" name; the new path of
// the main file, or empty (and *error) when the main file could not be moved.
std::string MoveAside(const fs::path& file, std::string* error) {
    std::string base = file.string() + ".damaged-" + Stamp();
    std::string target = base;
    for (int n = 2; Exists(target) || Exists(target + "-wal") || Exists(target + "-shm"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        *error = ec.message();
        return {};
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = file.string() + suffix;
        if (!Exists(companion)) continue;
        fs::rename(companion, target + suffix, ec);
        // A journal left behind would be replayed into the fresh store: rather lose it than mix it in.
        if (ec) {
            Debug::LogWarning("prefs: cannot move " + companion.string() + " aside (" + ec.message() + "); removing it");
            fs::remove(companion, ec);
        }
    }
    return target;
}

}  // namespace

struct StoreOpener {
    static std::unique_ptr<PreferenceStore> Make(Attempt& a, std::string path) {
        auto* s = new PreferenceStore(a.db, a.get, a.set, std::move(path));
        a.db = nullptr;
        a.get = a.set = nullptr;
        return std::unique_ptr<PreferenceStore>(s);
    }

    // A store in memory that holds every value of `file`, which this run may read but not write
    // (`why`); null, with `fault` telling why, when the file cannot be read either.
    static std::unique_ptr<PreferenceStore> ReadOnlyCopy(const fs::path& file, const std::string& why, Attempt& fault) {
        std::error_code ec;
        auto journalSize = fs::file_size(file.string() + "-wal", ec);
        bool journal = !ec && journalSize > 0;
        Attempt r = OpenForReading(file, journal);
        std::string note;
        if (!r && journal && IsUnwritable(r)) {
            r = OpenForReading(file, false);
            note = "; its journal cannot be read, so the last changes kept in it are not seen";
        }
        if (!r) {
            fault = r;
            return nullptr;
        }
        Attempt m = Open(":memory:", true);
        int copied = m ? CopyValues(r, m) : -1;
        if (copied < 0) {
            fault = r ? m : r;
            r.Close();
            m.Close();
            return nullptr;
        }
        r.Close();
        Debug::LogWarning("prefs: " + file.string() + " can be read but not written (" + why + "); this run reads the " +
                          std::to_string(copied) + " values it holds and keeps every change in memory only" + note);
        return Make(m, "");
    }
};

PreferenceStore::PreferenceStore(sqlite3* db, sqlite3_stmt* get, sqlite3_stmt* set, std::string path)
    : db_(db), get_(get), set_(set), path_(std::move(path)) {}

PreferenceStore::~PreferenceStore() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    // Closing the last connection checkpoints the WAL into the main file and removes it.
    sqlite3_close_v2(db_);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    Attempt a = Open(":memory:", true);
    if (!a) {
        // Only an exhausted process gets here; nothing sensible is left to do.
        Debug::LogError("prefs: cannot open a store in memory: " + a.error);
        std::abort();
    }
    return StoreOpener::Make(a, "");
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenFolder(const std::string& folder) {
    auto inMemory = [](const std::string& why) {
        Debug::LogError("prefs: " + why + "; this run keeps the player's data in memory only");
        return OpenInMemory();
    };
    if (folder.empty()) return inMemory("no data folder was given");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return inMemory("cannot create the data folder " + folder + " (" + ec.message() + ")");
    fs::path file = fs::path(folder) / kFileName;

    Attempt a = Open(file.string());
    if (a) return StoreOpener::Make(a, file.string());
    // The folder is there (made above) and the file is not: what failed is making it.
    bool cannotCreate = (a.code & 0xff) == SQLITE_CANTOPEN && !Exists(file);
    if (cannotCreate || IsUnwritable(a)) {
        if (!Exists(file)) {
            // SQLite's last try reads the file, so its errno may only say that the file is absent.
            std::string detail = a.osError && a.osError != ENOENT ? std::string(" (") + std::strerror(a.osError) + ")" : "";
            Debug::LogWarning("prefs: cannot create " + file.string() + ": its folder is not writable" + detail +
                              "; this run keeps the player's data in memory only");
            return OpenInMemory();
        }
        Attempt fault;
        if (auto store = StoreOpener::ReadOnlyCopy(file, a.error, fault)) return store;
        // What kept the file from being read decides below: a damaged one is moved aside where the folder allows.
        a.code = fault.code;
        a.osError = fault.osError;
        a.error = fault.error;
    }
    if (IsTransient(a.code) || IsUnwritable(a))
        return inMemory("cannot open " + file.string() + " (" + a.error + "); the file is left as it is");

    std::string error;
    std::string moved = MoveAside(file, &error);
    if (moved.empty())
        return inMemory(file.string() + " is damaged or unreadable (" + a.error + ") and cannot be moved aside (" + error + ")");
    Debug::LogWarning("prefs: " + file.string() + " was damaged or unreadable (" + a.error + "); kept it as " + moved +
                      " and started a fresh store");
    Attempt b = Open(file.string());
    if (!b) return inMemory("cannot create a fresh " + file.string() + " (" + b.error + ")");
    auto store = StoreOpener::Make(b, file.string());
    store->movedAside_ = moved;
    return store;
}

bool PreferenceStore::Seek(std::string_view key) {
    sqlite3_reset(get_);
    BindText(get_, 1, key);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) WarnOnce(key, std::string("cannot be read: ") + sqlite3_errmsg(db_));
    sqlite3_reset(get_);
    return false;
}

void PreferenceStore::WarnOnce(std::string_view key, const std::string& what) {
    if (warned_.find(key) != warned_.end()) return;
    warned_.emplace(key);
    Debug::LogWarning("prefs: \"" + std::string(key) + "\" " + what + "; reading the default");
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    if (!Seek(key)) return defaultValue;
    int result = defaultValue;
    if (sqlite3_column_type(get_, 1) == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(get_, 1);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
            result = static_cast<int>(v);
        else
            WarnOnce(key, "holds an integer outside 32 bits");
    } else {
        WarnOnce(key, std::string("holds a ") + reinterpret_cast<const char*>(sqlite3_column_text(get_, 0)) +
                          " where an integer was expected");
    }
    sqlite3_reset(get_);
    return result;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    if (!Seek(key)) return defaultValue;
    float result = defaultValue;
    int type = sqlite3_column_type(get_, 1);
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        result = static_cast<float>(sqlite3_column_double(get_, 1));
    else
        WarnOnce(key, std::string("holds a ") + reinterpret_cast<const char*>(sqlite3_column_text(get_, 0)) +
                          " where a number was expected");
    sqlite3_reset(get_);
    return result;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    if (!Seek(key)) return std::string(defaultValue);
    std::string result(defaultValue);
    if (sqlite3_column_type(get_, 1) == SQLITE_TEXT) {
        const unsigned char* t = sqlite3_column_text(get_, 1);
        result.assign(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(get_, 1)));
    } else {
        WarnOnce(key, std::string("holds a ") + reinterpret_cast<const char*>(sqlite3_column_text(get_, 0)) +
                          " where a text was expected");
    }
    sqlite3_reset(get_);
    return result;
}

bool PreferenceStore::HasKey(std::string_view key) {
    bool found = Seek(key);
    sqlite3_reset(get_);
    return found;
}

void PreferenceStore::Write(std::string_view key, std::string_view kind) {
    int rc = sqlite3_step(set_);
    if (rc != SQLITE_DONE)
        Debug::LogError("prefs: cannot store the " + std::string(kind) + " \"" + std::string(key) + "\": " + sqlite3_errmsg(db_));
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
    if (!inMemory()) DataFolderWritten();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    BindText(set_, 1, key);
    sqlite3_bind_int64(set_, 2, value);
    Write(key, "integer");
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    BindText(set_, 1, key);
    // SQLite stores NaN as NULL, which the table refuses; the refusal is reported like any other.
    sqlite3_bind_double(set_, 2, static_cast<double>(value));
    Write(key, "float");
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    BindText(set_, 1, key);
    BindText(set_, 2, value);
    Write(key, "text");
}

}  // namespace rb
