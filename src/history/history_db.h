#pragma once
// The check history file: its own SQLite file beside the settings file,
// owner-only like it, so the settings stay small and a lost history never
// touches them.
//
// Schema (version 2; a writer steps a version 1 file up when it opens it,
// a reader reads either):
//   host          id, name (the host text, unique)
//   check_result  one row per check: host_id, at_ms (ms since 1970 UTC),
//                 mode (0 ping, 1 port, 2 ping+port), port, ok (1/0),
//                 rtt_us (microseconds) and ttl (NULL where there is
//                 none); rtt_ms, whole milliseconds, is version 1's and
//                 read only there; indexed by
//                 (host_id, at_ms); the integer key follows insertion
//                 order, which retention walks.
//   check_minute  the per-host, per-minute roll-up (minute = at_ms / 60000
//                 rounded down): checks, failures, rtt_n, rtt_sum,
//                 rtt_min, rtt_max (microseconds; version 1: milliseconds),
//                 added to in the same transaction as the checks.
//   check_hour    the same per hour (hour = at_ms / 3600000 rounded down).
//                 Wide ranges are aggregated from the roll-ups.
#include <filesystem>

#include "history/sql_statement.h"

namespace corvane {

class HistoryDb {
public:
    // Write: the recorder. Watch: a view kept open beside the recorder.
    // Read: a command that reads once and changes nothing on disk.
    enum class Access { Write, Watch, Read };

    // history.db in the settings file's folder ($CORVANE_HOME, else
    // $XDG_CONFIG_HOME/corvane, else ~/.config/corvane).
    static std::filesystem::path defaultPath();

    // Write creates the file (and its folder) owner-only when missing, an
    // existing file keeping its mode; Watch and Read open an existing file
    // only, read-only (see SqliteAccess), and throw when there is none.
    // `busyTimeoutMs`: how long a statement waits for another connection's
    // write lock before it fails.
    explicit HistoryDb(const std::filesystem::path& path, Access access = Access::Write,
                       int busyTimeoutMs = 2000);
    ~HistoryDb();
    HistoryDb(const HistoryDb&) = delete;
    HistoryDb& operator=(const HistoryDb&) = delete;

    sqlite3* handle() const { return db_; }
    const std::filesystem::path& path() const { return path_; }
    void exec(const char* sql);
    // The file's schema version (PRAGMA user_version).
    int schemaVersion();

private:
    std::filesystem::path path_;
    sqlite3* db_ = nullptr;
};

} // namespace corvane
