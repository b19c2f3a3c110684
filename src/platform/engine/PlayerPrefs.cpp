/*
 * Keeps preferences in an in-memory map backed by an SQLite table. The first access opens the
 * database and loads its rows; reads then use the map alone, while sets and deletions change the
 * map and also record what Save has to write. Save replays that record in one transaction and
 * forgets it only after the commit. All of this lives in one Store, and each public call holds its
 * mutex throughout.
 */
#include "platform/engine/PlayerPrefs.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include <sqlite3.h>

#include "platform/engine/Application.h"
#include "platform/engine/Console.h"
#include "platform/engine/detail/World.h"

namespace engine {

namespace {

// These numbers are written to the kind column and matched as literals in LoadValues, so changing
// one would misread existing databases.
enum class Kind { Int = 1, Float = 2, String = 3 };

// Only the member that kind selects carries the value; the others keep their defaults.
struct Value {
    Kind kind = Kind::Int;
    std::int64_t i = 0;
    double f = 0;
    std::string s;
};

// The saved view is in the database; `values` is the view code sees, `pending` what Save must write
// (a value, or nothing for a deletion).
struct Store {
    std::mutex mutex;
    bool loaded = false;
    sqlite3* db = nullptr;
    std::map<std::string, Value, std::less<>> values;
    std::map<std::string, std::optional<Value>, std::less<>> pending;
    // Tells Save to empty the table before writing pending. After DeleteAll and SetInt("a", 1),
    // Save deletes every row and then inserts "a".
    bool clearAll = false;
};

Store& S() {
    // Never deleted, so the store stays usable while other static objects are being destroyed at
    // exit.
    static Store* store = new Store();
    return *store;
}

void Report(const std::string& what, sqlite3* db) {
    Console::Write(LogType::Error, "PlayerPrefs: " + what + (db ? std::string(": ") + sqlite3_errmsg(db) : std::string()));
}

bool Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    Console::Write(LogType::Error, std::string("PlayerPrefs: ") + sql + ": " + (message ? message : "failed"));
    sqlite3_free(message);
    return false;
}

bool OpenDatabase(Store& s) {
    if (s.db) return true;
    const std::filesystem::path folder = Application::persistentDataPath();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / "prefs.sqlite").string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // Reported before closing, because the message is read from the handle. SQLite usually
        // hands one back even when opening fails, so it still has to be closed.
        Report("cannot open " + file, db);
        sqlite3_close(db);
        return false;
    }
    // Waits up to five seconds for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    if (!Exec(db, "PRAGMA synchronous=FULL") ||
        !Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")) {
        sqlite3_close(db);
        return false;
    }
    // Set only once the table exists, so a non-null db means the store is ready for use.
    s.db = db;
    return true;
}

void LoadValues(Store& s) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(s.db, "SELECT key, kind, value FROM prefs", -1, &st, nullptr) != SQLITE_OK) {
        Report("cannot read the store", s.db);
        return;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
        Value v;
        switch (sqlite3_column_int(st, 1)) {
            case 1:
                v.kind = Kind::Int;
                v.i = sqlite3_column_int64(st, 2);
                break;
            case 2:
                v.kind = Kind::Float;
                v.f = sqlite3_column_double(st, 2);
                break;
            case 3: {
                v.kind = Kind::String;
                const void* bytes = sqlite3_column_blob(st, 2);
                // SQLite returns a null pointer for a zero-length blob, hence the substitute. The
                // explicit length keeps embedded zero bytes.
                v.s.assign(bytes ? static_cast<const char*>(bytes) : "", sqlite3_column_bytes(st, 2));
                break;
            }
            // A row of unknown kind is left out of the view but stays in the table.
            default: continue;
        }
        s.values[std::move(key)] = std::move(v);
    }
    sqlite3_finalize(st);
}

// Opens the store on first use. Callers hold the mutex.
Store& Loaded() {
    Store& s = S();
    if (!s.loaded) {
        // Set before the attempt, so a failed open is not repeated on every read; Save makes its
        // own attempt.
        s.loaded = true;
        if (OpenDatabase(s)) LoadValues(s);
    }
    return s;
}

// The pointer leads into the map, so it is good only while the mutex is held and the entry is
// unchanged. A kind mismatch counts as missing: after SetInt("a", 3), GetFloat("a", 1.5f) gives
// 1.5.
const Value* Find(Store& s, std::string_view key, Kind kind) {
    auto it = s.values.find(key);
    if (it == s.values.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

void Put(std::string_view key, Value v) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Loaded();
    std::string k(key);
    // Copies go to pending first, because the next line moves both the key and the value away.
    s.pending[k] = v;
    s.values[std::move(k)] = std::move(v);
}

bool WriteRow(sqlite3* db, const std::string& key, const std::optional<Value>& v) {
    sqlite3_stmt* st = nullptr;
    const char* sql = v ? "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)" : "DELETE FROM prefs WHERE key = ?1";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (v) {
        sqlite3_bind_int(st, 2, static_cast<int>(v->kind));
        switch (v->kind) {
            case Kind::Int: sqlite3_bind_int64(st, 3, v->i); break;
            case Kind::Float: sqlite3_bind_double(st, 3, v->f); break;
            // Bound as a blob with its size, so a text containing zero bytes is stored whole.
            case Kind::String: sqlite3_bind_blob(st, 3, v->s.data(), static_cast<int>(v->s.size()), SQLITE_TRANSIENT); break;
        }
    }
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    const Value* v = Find(Loaded(), key, Kind::Int);
    return v ? static_cast<int>(v->i) : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    const Value* v = Find(Loaded(), key, Kind::Float);
    return v ? static_cast<float>(v->f) : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    const Value* v = Find(Loaded(), key, Kind::String);
    return v ? v->s : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Put(key, Value{Kind::Int, value, 0, {}}); }

void PlayerPrefs::SetFloat(std::string_view key, float value) { Put(key, Value{Kind::Float, 0, value, {}}); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Put(key, Value{Kind::String, 0, 0, std::string(value)});
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    return Loaded().values.contains(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Loaded();
    auto it = s.values.find(key);
    if (it != s.values.end()) s.values.erase(it);
    // Recorded even if the key is not in the view; deleting a row that does not exist still
    // succeeds.
    s.pending[std::string(key)] = std::nullopt;
}

void PlayerPrefs::DeleteAll() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Loaded();
    s.values.clear();
    // Earlier writes are moot once the table is to be emptied; later ones collect afresh.
    s.pending.clear();
    s.clearAll = true;
}

bool PlayerPrefs::Save() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    Loaded();
    if (s.pending.empty() && !s.clearAll) return true;
    if (!OpenDatabase(s)) return false;
    // Takes the write lock up front, so a competing writer makes this line fail rather than a
    // later row.
    if (!Exec(s.db, "BEGIN IMMEDIATE")) return false;
    bool ok = !s.clearAll || Exec(s.db, "DELETE FROM prefs");
    for (auto it = s.pending.begin(); ok && it != s.pending.end(); ++it) ok = WriteRow(s.db, it->first, it->second);
    if (ok && sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        s.pending.clear();
        s.clearAll = false;
        return true;
    }
    // Must precede the rollback, which would replace the error text.
    Report("save failed", s.db);
    sqlite3_exec(s.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

namespace detail {

// Drops writes not yet saved, so Save has to come first if they matter. The next access opens and
// loads the database again.
void ClosePlayerPrefs() {
    Store& s = S();
    std::lock_guard lock(s.mutex);
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    s.loaded = false;
    s.values.clear();
    s.pending.clear();
    s.clearAll = false;
}

}  // namespace detail
}  // namespace engine
