#include "history_db.h"

#include "platform/settings_store.h"
#include "platform/sqlite_file.h"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS host ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL UNIQUE);"
    "CREATE TABLE IF NOT EXISTS check_result ("
    " id INTEGER PRIMARY KEY,"
    " host_id INTEGER NOT NULL REFERENCES host(id),"
    " at_ms INTEGER NOT NULL,"
    " mode INTEGER NOT NULL,"
    " port INTEGER NOT NULL,"
    " ok INTEGER NOT NULL,"
    " rtt_ms INTEGER,"
    " ttl INTEGER);"
    "CREATE INDEX IF NOT EXISTS check_result_by_host_time ON check_result(host_id, at_ms);"
    "CREATE TABLE IF NOT EXISTS check_minute ("
    " host_id INTEGER NOT NULL,"
    " minute INTEGER NOT NULL,"
    " checks INTEGER NOT NULL,"
    " failures INTEGER NOT NULL,"
    " rtt_n INTEGER NOT NULL,"
    " rtt_sum INTEGER NOT NULL,"
    " rtt_min INTEGER,"
    " rtt_max INTEGER,"
    " PRIMARY KEY (host_id, minute)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS check_hour ("
    " host_id INTEGER NOT NULL,"
    " hour INTEGER NOT NULL,"
    " checks INTEGER NOT NULL,"
    " failures INTEGER NOT NULL,"
    " rtt_n INTEGER NOT NULL,"
    " rtt_sum INTEGER NOT NULL,"
    " rtt_min INTEGER,"
    " rtt_max INTEGER,"
    " PRIMARY KEY (host_id, hour)) WITHOUT ROWID;";

// Version 2 keeps round trips in microseconds: whole milliseconds made
// every check on a LAN 0. Checks get rtt_us (the old rtt_ms stays, read by
// nothing once converted); the roll-ups' rtt_sum, rtt_min and rtt_max turn
// into microseconds. One transaction: a file is version 1 or 2, never half.
constexpr const char* kToVersion2 =
    "BEGIN IMMEDIATE;"
    "ALTER TABLE check_result ADD COLUMN rtt_us INTEGER;"
    "UPDATE check_result SET rtt_us = rtt_ms * 1000 WHERE rtt_ms IS NOT NULL;"
    "UPDATE check_minute SET rtt_sum = rtt_sum * 1000, rtt_min = rtt_min * 1000, rtt_max = rtt_max * 1000;"
    "UPDATE check_hour SET rtt_sum = rtt_sum * 1000, rtt_min = rtt_min * 1000, rtt_max = rtt_max * 1000;"
    "PRAGMA user_version = 2;"
    "COMMIT;";

} // namespace

fs::path HistoryDb::defaultPath() { return SettingsStore::defaultPath().parent_path() / "history.db"; }

HistoryDb::HistoryDb(const fs::path& path, Access access, int busyTimeoutMs) : path_(path) {
    // A reader waits briefly for the writer's batch; the writer waits for a
    // reader's snapshot only as long as a batch may be late.
    try {
        const SqliteAccess how = access == Access::Write   ? SqliteAccess::Write
                                 : access == Access::Watch ? SqliteAccess::Share
                                                           : SqliteAccess::Read;
        db_ = openSqliteFile(path_, how, busyTimeoutMs);
    } catch (const SqliteOpenError& e) {
        throw HistoryError(access != Access::Write && !fs::exists(path_) ? "no check history at " + path_.string()
                                                                         : std::string(e.what()));
    }
    if (access != Access::Write) return; // a reader changes nothing
    try {
        // Must precede the first table: retention then hands freed pages
        // back to the file system in small steps.
        exec("PRAGMA auto_vacuum = INCREMENTAL");
        exec("PRAGMA journal_mode = WAL");
        // WAL with NORMAL: a power cut may lose the newest batch, never the file.
        exec("PRAGMA synchronous = NORMAL");
        exec("PRAGMA foreign_keys = ON");
        exec(kSchema);
        if (schemaVersion() < 2) {
            try {
                exec(kToVersion2);
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

HistoryDb::~HistoryDb() { sqlite3_close(db_); }

int HistoryDb::schemaVersion() {
    SqlStatement s(db_, "PRAGMA user_version");
    int version = 0;
    if (s.step()) version = static_cast<int>(s.integer(0));
    s.reset();
    return version;
}

void HistoryDb::exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw HistoryError(msg);
    }
}

} // namespace corvane
