#pragma once
// A prepared SQLite statement with bound parameters, finalised on every
// path; errors become HistoryError with SQLite's own text.
#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>

namespace corvane {

class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw HistoryError(sqlite3_errmsg(db));
    }
    ~SqlStatement() { sqlite3_finalize(stmt_); }
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& bind(int i, const std::string& s) {
        sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    SqlStatement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    SqlStatement& bind(int i, std::optional<std::int64_t> v) {
        if (v) sqlite3_bind_int64(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
        return *this;
    }
    SqlStatement& bind(int i, std::optional<int> v) {
        if (v) sqlite3_bind_int(stmt_, i, *v);
        else sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // True while a row is there; the statement resets itself when done.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(stmt_);
        if (rc == SQLITE_DONE) return false;
        throw HistoryError(sqlite3_errmsg(db_));
    }
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::int64_t integer(int col) { return sqlite3_column_int64(stmt_, col); }
    double real(int col) { return sqlite3_column_double(stmt_, col); }
    bool isNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::optional<int> optionalInt(int col) {
        if (isNull(col)) return std::nullopt;
        return sqlite3_column_int(stmt_, col);
    }
    std::optional<std::int64_t> optionalInteger(int col) {
        if (isNull(col)) return std::nullopt;
        return sqlite3_column_int64(stmt_, col);
    }
    std::optional<double> optionalReal(int col) {
        if (isNull(col)) return std::nullopt;
        return sqlite3_column_double(stmt_, col);
    }
    std::string text(int col) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
        return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace corvane
