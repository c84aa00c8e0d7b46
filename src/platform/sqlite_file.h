#pragma once
// Opening the program's SQLite files (the settings store, the check
// history) the one way: a file the program creates is owner-only from its
// first byte; a file that exists already keeps its mode, and so does the
// target of a link; a command that only reads opens read-only and leaves
// the file as it found it.
#include <filesystem>
#include <stdexcept>
#include <string>

struct sqlite3;

namespace corvane {

enum class SqliteAccess {
    Write, // creates the file (and its missing folder, 0700) owner-only
    // An existing file, read-only, kept open beside a writer (a view that
    // reads again as the file grows): SQLite may leave its lock files.
    Share,
    // An existing file read once by a command: nothing on disk changes.
    // While no writer has the file open (no -wal beside it) it is read as
    // it stands, without SQLite's lock files; a writer that starts during
    // the read may make it fail, never change the file.
    Read,
};

class SqliteOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The open connection, with `busyTimeoutMs` set. Share and Read on a file
// that is not there throw. Where SQLite cannot share a file's lock (a WAL
// file in a folder the reader may not write, such as another user's) they
// read it as it stands. Throws SqliteOpenError with SQLite's text and the path.
sqlite3* openSqliteFile(const std::filesystem::path& path, SqliteAccess access, int busyTimeoutMs,
                        bool serialized = false);

// Runs statements that return no rows; throws SqliteOpenError with SQLite's text.
void execSqlite(sqlite3* db, const char* sql);

} // namespace corvane
