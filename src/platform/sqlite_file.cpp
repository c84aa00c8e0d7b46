#include "sqlite_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace corvane {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what, const fs::path& path) {
    const std::string msg = db ? sqlite3_errmsg(db) : what;
    sqlite3_close(db);
    throw SqliteOpenError(msg + ": " + path.string());
}

// "file:" URI of a path, with the characters a URI gives a meaning escaped.
std::string fileUri(const fs::path& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path.string()) {
        if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

// The file as it stands: no locks, no side files.
sqlite3* openAsItStands(const fs::path& path, int mutexFlag) {
    sqlite3* db = nullptr;
    const std::string uri = fileUri(path) + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | mutexFlag, nullptr) != SQLITE_OK)
        fail(db, "cannot open", path);
    return db;
}

sqlite3* openReadOnly(const fs::path& path, SqliteAccess access, int mutexFlag) {
    std::error_code ec;
    if (access == SqliteAccess::Read && !fs::exists(path.string() + "-wal", ec)) return openAsItStands(path, mutexFlag);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | mutexFlag, nullptr) != SQLITE_OK)
        fail(db, "cannot open", path);
    // The first read tells whether the file's lock can be shared: a WAL
    // file needs its -shm beside it, which a reader may not be able to make.
    const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return db;
    if ((rc & 0xff) != SQLITE_CANTOPEN && (rc & 0xff) != SQLITE_READONLY) fail(db, "cannot read", path);
    sqlite3_close(db);
    return openAsItStands(path, mutexFlag);
}

} // namespace

sqlite3* openSqliteFile(const fs::path& path, SqliteAccess access, int busyTimeoutMs, bool serialized) {
    const int mutexFlag = serialized ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
    std::error_code ec;
    sqlite3* db = nullptr;
    if (access != SqliteAccess::Write) {
        if (!fs::exists(path, ec)) throw SqliteOpenError("no such file: " + path.string());
        db = openReadOnly(path, access, mutexFlag);
    } else {
        if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) {
            fs::create_directories(path.parent_path(), ec);
            ::chmod(path.parent_path().c_str(), 0700);
        }
        // A new file (and SQLite's -wal and -shm, which take the file's
        // mode) is owner-only from the first byte: it may hold credentials
        // or tell when hosts were down. An existing file keeps its mode.
        const mode_t old = ::umask(077);
        const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | mutexFlag,
                                       nullptr);
        ::umask(old);
        if (rc != SQLITE_OK) fail(db, "cannot open", path);
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return db;
}

void execSqlite(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : "sqlite error";
        sqlite3_free(err);
        throw SqliteOpenError(msg);
    }
}

} // namespace corvane
