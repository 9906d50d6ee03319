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

// Faults that say nothing about the file itself: the file is left where it is. A full disk shows
// as SQLITE_FULL, or as an I/O error when it is the journal's index that cannot grow.
bool IsTransient(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_PROTOCOL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT: return true;
        default: return false;
    }
}

// What SQLite says only of a file that really is damaged.
bool IsDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

// How often changes kept in memory are tried again: soon after space is freed, yet rarely enough
// that a disk that stays full costs nothing a player would notice.
constexpr auto kRetryInterval = std::chrono::seconds(2);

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
    int rc = sqlite3_prepare_v2(a.db, "SELECT key, value FROM prefs", -1, &a.get, nullptr);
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

// Every row of a prepared "SELECT key, value FROM prefs"; false (and `a` says why) on a fault.
bool LoadValues(Attempt& a, PreferenceStore::Values& out) {
    if (!a.get) return true;
    using Kind = PreferenceStore::Value::Kind;
    int rc;
    while ((rc = sqlite3_step(a.get)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(a.get, 0));
        std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(a.get, 0)));
        PreferenceStore::Value v;
        switch (sqlite3_column_type(a.get, 1)) {
            case SQLITE_INTEGER:
                v.kind = Kind::Integer;
                v.integer = sqlite3_column_int64(a.get, 1);
                break;
            case SQLITE_FLOAT:
                v.kind = Kind::Real;
                v.real = sqlite3_column_double(a.get, 1);
                break;
            case SQLITE_TEXT: {
                v.kind = Kind::Text;
                const unsigned char* t = sqlite3_column_text(a.get, 1);
                v.text.assign(t ? reinterpret_cast<const char*>(t) : "", static_cast<std::size_t>(sqlite3_column_bytes(a.get, 1)));
                break;
            }
            default: v.text = sqlite3_column_type(a.get, 1) == SQLITE_BLOB ? "blob" : "null"; break;
        }
        out.insert_or_assign(std::move(key), std::move(v));
    }
    sqlite3_reset(a.get);
    if (rc != SQLITE_DONE) return Failed(a, rc);
    return true;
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
    // Hands the connection of an open, checked database to `store`, which writes through it from now on.
    static void Adopt(PreferenceStore& store, Attempt& a) {
        sqlite3_finalize(a.get);
        store.db_ = a.db;
        store.set_ = a.set;
        a.db = nullptr;
        a.get = a.set = nullptr;
    }

    // The store on an open, checked database; null (and `a` says why) when its values cannot be read.
    static std::unique_ptr<PreferenceStore> Make(Attempt& a, std::string path) {
        PreferenceStore::Values values;
        if (!LoadValues(a, values)) {
            a.Close();
            return nullptr;
        }
        sqlite3_finalize(a.get);
        auto* s = new PreferenceStore(a.db, a.set, std::move(path), std::move(values));
        a.db = nullptr;
        a.get = a.set = nullptr;
        return std::unique_ptr<PreferenceStore>(s);
    }

    // Every value of `file`, read without writing anything beside it; false, with `fault` telling
    // why, when the file cannot be read. `note` tells what was left unread.
    static bool Read(const fs::path& file, PreferenceStore::Values& values, Attempt& fault, std::string& note) {
        std::error_code ec;
        auto journalSize = fs::file_size(file.string() + "-wal", ec);
        bool journal = !ec && journalSize > 0;
        Attempt r = OpenForReading(file, journal);
        if (!r && journal && (IsUnwritable(r) || IsTransient(r.code))) {
            r = OpenForReading(file, false);
            note = "; its journal cannot be read, so the last changes kept in it are not seen";
        }
        bool ok = r && LoadValues(r, values);
        if (!ok) fault = r;
        else r.Close();
        return ok;
    }

    // A store in memory that holds every value of `file`, which this run may read but not write
    // (`why`); null, with `fault` telling why, when the file cannot be read either.
    static std::unique_ptr<PreferenceStore> ReadOnlyCopy(const fs::path& file, const std::string& why, Attempt& fault) {
        PreferenceStore::Values values;
        std::string note;
        if (!Read(file, values, fault, note)) return nullptr;
        Debug::LogWarning("prefs: " + file.string() + " can be read but not written (" + why + "); this run reads the " +
                          std::to_string(values.size()) + " values it holds and keeps every change in memory only" + note);
        return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, nullptr, "", std::move(values)));
    }

    // The file, which cannot be opened for writing now (`why`: a full disk, an I/O fault), read into
    // memory and kept where it is: changes wait in memory until it can be written. Null, with
    // `fault`, when it cannot even be read.
    static std::unique_ptr<PreferenceStore> Waiting(const fs::path& file, const std::string& why, Attempt& fault) {
        PreferenceStore::Values values;
        std::string note;
        if (!Read(file, values, fault, note)) return nullptr;
        Debug::LogError("prefs: cannot write " + file.string() + " now (" + why + "); this run reads the " +
                        std::to_string(values.size()) + " values it holds, keeps changes in memory and stores them " +
                        "once the file can be written" + note);
        auto store = std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, nullptr, file.string(), std::move(values)));
        store->faultSaid_ = true;
        store->lastTry_ = std::chrono::steady_clock::now();
        return store;
    }
};

PreferenceStore::PreferenceStore(sqlite3* db, sqlite3_stmt* set, std::string path, Values values)
    : db_(db), set_(set), path_(std::move(path)), values_(std::move(values)) {}

PreferenceStore::~PreferenceStore() {
    // A last try for what a fault kept in memory: the disk may have room again by now.
    if (!pending_.empty() && !Flush())
        Debug::LogError("prefs: " + std::to_string(pending_.size()) + " changes of this run could not be stored in " + path_ +
                        " and are lost");
    sqlite3_finalize(set_);
    // Closing the last connection checkpoints the WAL into the main file and removes it.
    if (db_) sqlite3_close_v2(db_);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory() {
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(nullptr, nullptr, "", {}));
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
    if (a) {
        if (auto store = StoreOpener::Make(a, file.string())) return store;
    }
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
    } else if (IsTransient(a.code) && (a.code & 0xff) != SQLITE_BUSY && (a.code & 0xff) != SQLITE_LOCKED) {
        // A full disk or an I/O fault: the values are there, only writing them must wait. (A file
        // another program is writing cannot be read safely past its lock: that one is left alone.)
        Attempt fault;
        if (auto store = StoreOpener::Waiting(file, a.error, fault)) return store;
        if (IsDamage(fault.code)) {
            a.code = fault.code;
            a.error = fault.error;
        }
    }
    if (!IsDamage(a.code) && (IsTransient(a.code) || IsUnwritable(a)))
        return inMemory("cannot open " + file.string() + " (" + a.error + "); the file is left as it is");

    std::string error;
    std::string moved = MoveAside(file, &error);
    if (moved.empty())
        return inMemory(file.string() + " is damaged or unreadable (" + a.error + ") and cannot be moved aside (" + error + ")");
    Debug::LogWarning("prefs: " + file.string() + " was damaged or unreadable (" + a.error + "); kept it as " + moved +
                      " and started a fresh store");
    Attempt b = Open(file.string());
    std::unique_ptr<PreferenceStore> store = b ? StoreOpener::Make(b, file.string()) : nullptr;
    if (!store) return inMemory("cannot create a fresh " + file.string() + " (" + b.error + ")");
    store->movedAside_ = moved;
    return store;
}

// ---------------------------------------------------------------------------------------------
// Reads, from memory
// ---------------------------------------------------------------------------------------------

const PreferenceStore::Value* PreferenceStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PreferenceStore::WarnOnce(std::string_view key, const std::string& what) {
    if (warned_.find(key) != warned_.end()) return;
    warned_.emplace(key);
    Debug::LogWarning("prefs: \"" + std::string(key) + "\" " + what + "; reading the default");
}

namespace {
// The kind of a stored value with its article, as the warnings name it.
std::string KindName(const PreferenceStore::Value& v) {
    switch (v.kind) {
        case PreferenceStore::Value::Kind::Integer: return "an integer";
        case PreferenceStore::Value::Kind::Real: return "a real";
        case PreferenceStore::Value::Kind::Text: return "a text";
        case PreferenceStore::Value::Kind::Other: break;
    }
    return "a " + v.text;
}
}  // namespace

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
    return GetInt(key, defaultValue, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue, int min, int max) {
    const Value* v = Find(key);
    if (!v) return defaultValue;
    if (v->kind != Value::Kind::Integer) {
        WarnOnce(key, "holds " + KindName(*v) + " where an integer was expected");
        return defaultValue;
    }
    if (v->integer < std::numeric_limits<int>::min() || v->integer > std::numeric_limits<int>::max()) {
        WarnOnce(key, "holds an integer outside 32 bits");
        return defaultValue;
    }
    if (v->integer < min || v->integer > max) {
        WarnOnce(key, "holds " + std::to_string(v->integer) + ", outside " + std::to_string(min) + " to " + std::to_string(max));
        return defaultValue;
    }
    return static_cast<int>(v->integer);
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
    const Value* v = Find(key);
    if (!v) return defaultValue;
    if (v->kind == Value::Kind::Real) return static_cast<float>(v->real);
    if (v->kind == Value::Kind::Integer) return static_cast<float>(static_cast<double>(v->integer));
    WarnOnce(key, "holds " + KindName(*v) + " where a number was expected");
    return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
    const Value* v = Find(key);
    if (!v) return std::string(defaultValue);
    if (v->kind == Value::Kind::Text) return v->text;
    WarnOnce(key, "holds " + KindName(*v) + " where a text was expected");
    return std::string(defaultValue);
}

bool PreferenceStore::HasKey(std::string_view key) { return Find(key) != nullptr; }

// ---------------------------------------------------------------------------------------------
// Writes: to memory at once, then to the file
// ---------------------------------------------------------------------------------------------

void PreferenceStore::SetInt(std::string_view key, int value) {
    Value v;
    v.kind = Value::Kind::Integer;
    v.integer = value;
    Write(key, std::move(v));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    // SQLite would store NaN as NULL, which reads back as nothing at all.
    if (std::isnan(value)) {
        Debug::LogError("prefs: cannot store the float \"" + std::string(key) + "\": it is not a number");
        return;
    }
    Value v;
    v.kind = Value::Kind::Real;
    v.real = static_cast<double>(value);
    Write(key, std::move(v));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Value v;
    v.kind = Value::Kind::Text;
    v.text.assign(value.data() ? value.data() : "", value.size());
    Write(key, std::move(v));
}

void PreferenceStore::Write(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    if (inMemory() || depth_ > 0) {
        if (!inMemory()) pending_.emplace(it->first);
        return;
    }
    pending_.emplace(it->first);
    // While a fault holds, a write waits for the next try rather than failing on every frame.
    if (faultSaid_) Retry();
    else Flush();
}

void PreferenceStore::Transaction(const std::function<void()>& operation) {
    ++depth_;
    operation();
    if (--depth_ > 0) return;
    if (!pending_.empty()) {
        if (faultSaid_) Retry();
        else Flush();
    }
    std::vector<std::function<void(bool)>> then;
    then.swap(afterCommit_);
    for (auto& f : then) f(AllStored());
}

void PreferenceStore::AfterCommit(std::function<void(bool stored)> then) {
    if (depth_ > 0) afterCommit_.push_back(std::move(then));
    else then(AllStored());
}

bool PreferenceStore::Retry(bool now) {
    if (pending_.empty()) return true;
    if (depth_ > 0 || inMemory()) return false;
    if (!now && std::chrono::steady_clock::now() - lastTry_ < kRetryInterval) return false;
    return Flush();
}

namespace {
void Bind(sqlite3_stmt* st, std::string_view key, const PreferenceStore::Value& v) {
    using Kind = PreferenceStore::Value::Kind;
    BindText(st, 1, key);
    switch (v.kind) {
        case Kind::Integer: sqlite3_bind_int64(st, 2, v.integer); break;
        case Kind::Real: sqlite3_bind_double(st, 2, v.real); break;
        case Kind::Text: BindText(st, 2, v.text); break;
        case Kind::Other: break;  // only read from the file, never written
    }
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
}  // namespace

bool PreferenceStore::Flush() {
    lastTry_ = std::chrono::steady_clock::now();
    if (pending_.empty()) return true;
    if (!db_ && !Reconnect()) return false;
    int rc = Exec(db_, "BEGIN IMMEDIATE");
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        const Value* v = Find(*it);
        if (!v || v->kind == Value::Kind::Other) continue;
        Bind(set_, *it, *v);
        rc = sqlite3_step(set_);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
        sqlite3_reset(set_);
        sqlite3_clear_bindings(set_);
    }
    if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    if (rc != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db_);
        const std::string what = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
        WriteFault(code != SQLITE_OK ? code : rc, what);
        return pending_.empty();
    }
    pending_.clear();
    if (faultSaid_) {
        Debug::Log("prefs: the changes kept in memory are stored in " + path_ + " now");
        faultSaid_ = false;
    }
    DataFolderWritten();
    return true;
}

bool PreferenceStore::Reconnect() {
    Attempt a = Open(path_);
    Values fresh;
    if (a && LoadValues(a, fresh)) {
        // What the file holds, with this run's changes over it.
        for (const std::string& key : pending_)
            if (const Value* v = Find(key)) fresh.insert_or_assign(key, *v);
        values_ = std::move(fresh);
        StoreOpener::Adopt(*this, a);
        return true;
    }
    WriteFault(a.code, a.error);
    a.Close();
    return false;
}

void PreferenceStore::WriteFault(int code, const std::string& what) {
    if (IsDamage(code) && RecoverFromDamage(what)) return;
    if (faultSaid_) return;
    faultSaid_ = true;
    Debug::LogError("prefs: cannot write " + path_ + " (" + what + "); " + std::to_string(pending_.size()) +
                    " changes are kept in memory and stored once the file can be written");
}

// The file turned out damaged while the run holds every value in memory: it is moved aside and the
// whole copy goes into a fresh file.
bool PreferenceStore::RecoverFromDamage(const std::string& what) {
    if (!movedAside_.empty()) return false;  // once a run: a fresh file that fails too is not damage of its own
    sqlite3_finalize(set_);
    if (db_) sqlite3_close_v2(db_);
    set_ = nullptr;
    db_ = nullptr;
    std::string error;
    std::string moved = MoveAside(path_, &error);
    if (moved.empty()) return false;
    movedAside_ = moved;
    Attempt b = Open(path_);
    if (!b) return false;
    StoreOpener::Adopt(*this, b);
    for (const auto& [key, value] : values_)
        if (value.kind != Value::Kind::Other) pending_.insert(key);
    Debug::LogWarning("prefs: " + path_ + " was found damaged while writing (" + what + "); kept it as " + moved +
                      " and stored this run's " + std::to_string(pending_.size()) + " values in a fresh store");
    return Flush();
}

}  // namespace rb
