#include "settings_store.h"

#include <cstdlib>
#include <sqlite3.h>

#include "platform/sqlite_file.h"

namespace corvane {

namespace fs = std::filesystem;

SettingsKey hostListKey() { return {"address", ""}; }
SettingsKey hostAlertKey(const std::string& hostText) { return {"host", hostText}; }
SettingsKey hostStateKey() { return {"host-state", ""}; }

fs::path SettingsStore::defaultPath() {
    if (const char* home = std::getenv("CORVANE_HOME"); home && *home)
        return fs::path(home) / "settings.db";
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return fs::path(xdg) / "corvane" / "settings.db";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".config" / "corvane" / "settings.db";
}

// A prepared statement with bound parameters; finalised on every path.
class SettingsStore::Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw SettingsError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement& bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, long long v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    // True while a row is there.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw SettingsError(sqlite3_errmsg(db_));
    }
    std::string text(int col) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
    }
    long long integer(int col) { return sqlite3_column_int64(stmt_, col); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

SettingsStore::SettingsStore(const fs::path& path, SqliteAccess access) : path_(path) {
    const bool reading = access == SqliteAccess::Read;
    std::error_code ec;
    // Nothing stored yet (no file, or a file without tables) reads as an
    // empty store; nothing is created.
    // (A name that cannot be followed, such as a loop of links, is an error.)
    bool nothingStored = reading && !fs::exists(path_, ec) && !ec;
    try {
        if (!nothingStored) db_ = openSqliteFile(path_, access, 5000, true);
        if (reading && !nothingStored && !hasTables()) {
            sqlite3_close(db_);
            db_ = nullptr;
            nothingStored = true;
        }
        if (nothingStored &&
            sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
            throw SqliteOpenError("cannot open an empty store");
    } catch (const std::exception& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw SettingsError(e.what());
    }
    try {
        exec("PRAGMA foreign_keys = ON");
        if (!reading || nothingStored) {
            if (!reading) {
                exec("PRAGMA journal_mode = WAL");
                exec("PRAGMA synchronous = FULL");
            }
            exec("CREATE TABLE IF NOT EXISTS keys ("
                 " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " kind TEXT NOT NULL, name TEXT NOT NULL, UNIQUE(kind, name))");
            exec("CREATE TABLE IF NOT EXISTS vals ("
                 " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " key_id INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
                 " name TEXT NOT NULL, data TEXT NOT NULL, UNIQUE(key_id, name))");
        }
        if (reading) exec("PRAGMA query_only = 1");
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SettingsStore::~SettingsStore() { sqlite3_close(db_); }

bool SettingsStore::hasTables() {
    Statement q(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
    return q.step() && q.integer(0) > 0;
}

void SettingsStore::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw SettingsError(msg);
    }
}

long long SettingsStore::keyId(const SettingsKey& key, bool create) {
    {
        Statement q(db_, "SELECT id FROM keys WHERE kind = ?1 AND name = ?2");
        q.bind(1, key.kind).bind(2, key.name);
        if (q.step()) return q.integer(0);
    }
    if (!create) return -1;
    // Another process may create the same key between the look-up and the
    // insert: the key is then there all the same.
    Statement ins(db_, "INSERT OR IGNORE INTO keys(kind, name) VALUES(?1, ?2)");
    ins.bind(1, key.kind).bind(2, key.name);
    ins.step();
    Statement q(db_, "SELECT id FROM keys WHERE kind = ?1 AND name = ?2");
    q.bind(1, key.kind).bind(2, key.name);
    if (q.step()) return q.integer(0);
    throw SettingsError("key not created");
}

bool SettingsStore::keyExists(const SettingsKey& key) {
    std::lock_guard lock(mutex_);
    return keyId(key, false) >= 0;
}

void SettingsStore::createKey(const SettingsKey& key) {
    std::lock_guard lock(mutex_);
    keyId(key, true);
}

bool SettingsStore::deleteKey(const SettingsKey& key) {
    std::lock_guard lock(mutex_);
    Statement del(db_, "DELETE FROM keys WHERE kind = ?1 AND name = ?2");
    del.bind(1, key.kind).bind(2, key.name);
    del.step();
    return sqlite3_changes(db_) > 0;
}

std::vector<std::pair<std::string, std::string>> SettingsStore::values(const SettingsKey& key) {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::string>> out;
    Statement q(db_, "SELECT v.name, v.data FROM vals v JOIN keys k ON v.key_id = k.id"
                     " WHERE k.kind = ?1 AND k.name = ?2 ORDER BY v.seq");
    q.bind(1, key.kind).bind(2, key.name);
    while (q.step()) out.emplace_back(q.text(0), q.text(1));
    return out;
}

std::vector<std::string> SettingsStore::valueNames(const SettingsKey& key) {
    std::vector<std::string> names;
    for (auto& [name, data] : values(key)) names.push_back(name);
    return names;
}

std::optional<std::string> SettingsStore::readValue(const SettingsKey& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement q(db_, "SELECT v.data FROM vals v JOIN keys k ON v.key_id = k.id"
                     " WHERE k.kind = ?1 AND k.name = ?2 AND v.name = ?3");
    q.bind(1, key.kind).bind(2, key.name).bind(3, name);
    if (q.step()) return q.text(0);
    return std::nullopt;
}

std::string SettingsStore::readString(const SettingsKey& key, const std::string& name) {
    return readValue(key, name).value_or(std::string());
}

bool SettingsStore::valueExists(const SettingsKey& key, const std::string& name) {
    return readValue(key, name).has_value();
}

void SettingsStore::writeOne(long long id, const std::string& name, const std::string& data) {
    // An upsert keeps the row, and with it the value's place in the order.
    Statement up(db_, "INSERT INTO vals(key_id, name, data) VALUES(?1, ?2, ?3)"
                      " ON CONFLICT(key_id, name) DO UPDATE SET data = excluded.data");
    up.bind(1, id).bind(2, name).bind(3, data);
    up.step();
}

void SettingsStore::writeValue(const SettingsKey& key, const std::string& name, const std::string& data) {
    writeValues(key, {{name, data}});
}

void SettingsStore::writeValues(const SettingsKey& key,
                                const std::vector<std::pair<std::string, std::string>>& values) {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
        long long id = keyId(key, true);
        for (auto& [name, data] : values) writeOne(id, name, data);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

bool SettingsStore::deleteValue(const SettingsKey& key, const std::string& name) {
    std::lock_guard lock(mutex_);
    long long id = keyId(key, false);
    if (id < 0) return false;
    Statement del(db_, "DELETE FROM vals WHERE key_id = ?1 AND name = ?2");
    del.bind(1, id).bind(2, name);
    del.step();
    return sqlite3_changes(db_) > 0;
}

bool SettingsStore::renameValue(const SettingsKey& key, const std::string& oldName,
                                const std::string& newName) {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
        long long id = keyId(key, true);
        bool moved = false;
        Statement q(db_, "SELECT data FROM vals WHERE key_id = ?1 AND name = ?2");
        q.bind(1, id).bind(2, oldName);
        std::optional<std::string> data;
        if (q.step()) data = q.text(0);
        Statement q2(db_, "SELECT 1 FROM vals WHERE key_id = ?1 AND name = ?2");
        q2.bind(1, id).bind(2, newName);
        bool newExists = q2.step();
        if (data && !newExists) {
            Statement del(db_, "DELETE FROM vals WHERE key_id = ?1 AND name = ?2");
            del.bind(1, id).bind(2, oldName);
            del.step();
            writeOne(id, newName, *data);
            moved = true;
        }
        exec("COMMIT");
        return moved;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace corvane
