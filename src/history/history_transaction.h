#pragma once
// One write transaction on the history file, ended on every path: rolled
// back unless committed.
#include <sqlite3.h>

#include "history/history_db.h"

namespace corvane {

class HistoryTransaction {
public:
    explicit HistoryTransaction(HistoryDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~HistoryTransaction() {
        if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    HistoryTransaction(const HistoryTransaction&) = delete;
    HistoryTransaction& operator=(const HistoryTransaction&) = delete;
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    HistoryDb& db_;
    bool done_ = false;
};

} // namespace corvane
