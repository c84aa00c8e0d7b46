#include "history_writer.h"

#include <optional>

namespace corvane {

namespace {
// Ends a transaction on every path: rolled back unless committed.
class Transaction {
public:
    explicit Transaction(HistoryDb& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }

private:
    HistoryDb& db_;
    bool done_ = false;
};
} // namespace

std::int64_t HistoryWriter::hostId(const std::string& name) {
    if (auto it = hostIds_.find(name); it != hostIds_.end()) return it->second;
    SqlStatement insert(db_.handle(), "INSERT OR IGNORE INTO host(name) VALUES (?)");
    insert.bind(1, name).step();
    SqlStatement find(db_.handle(), "SELECT id FROM host WHERE name = ?");
    find.bind(1, name);
    if (!find.step()) throw HistoryError("host row missing");
    const std::int64_t id = find.integer(0);
    hostIds_.emplace(name, id);
    return id;
}

void HistoryWriter::append(const std::vector<CheckRecord>& batch) {
    if (batch.empty()) return;
    try {
        Transaction tx(db_);
        SqlStatement insert(db_.handle(),
                            "INSERT INTO check_result(host_id, at_ms, mode, port, ok, rtt_ms, ttl)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (const CheckRecord& r : batch) {
            insert.reset();
            insert.bind(1, hostId(r.host))
                .bind(2, r.atMs)
                .bind(3, std::int64_t{static_cast<int>(r.mode)})
                .bind(4, std::int64_t{r.port})
                .bind(5, std::int64_t{r.success ? 1 : 0})
                .bind(6, r.rttMs)
                .bind(7, r.ttl)
                .step();
        }
        tx.commit();
    } catch (...) {
        // Host rows of a rolled-back transaction are gone again.
        hostIds_.clear();
        throw;
    }
}

std::int64_t HistoryWriter::pragma(const char* sql) {
    SqlStatement s(db_.handle(), sql);
    return s.step() ? s.integer(0) : 0;
}

std::uint64_t HistoryWriter::liveBytes() {
    const std::int64_t pages = pragma("PRAGMA page_count") - pragma("PRAGMA freelist_count");
    return static_cast<std::uint64_t>(pages > 0 ? pages : 0) * static_cast<std::uint64_t>(pragma("PRAGMA page_size"));
}

HistoryWriter::StepResult HistoryWriter::retentionStep(std::int64_t nowMs, const RetentionRule& rule) {
    StepResult result;
    auto oldest = [&]() -> std::optional<std::pair<std::int64_t, std::int64_t>> {
        SqlStatement s(db_.handle(), "SELECT id, at_ms FROM check_result ORDER BY id LIMIT 1");
        if (!s.step()) return std::nullopt;
        return std::pair{s.integer(0), s.integer(1)};
    };
    const std::int64_t cutoff = nowMs - rule.maxAge.count();
    const std::int64_t step = rule.rowsPerStep > 0 ? rule.rowsPerStep : 1;

    if (auto first = oldest()) {
        if (first->second < cutoff) {
            SqlStatement del(db_.handle(), "DELETE FROM check_result WHERE id < ? AND at_ms < ?");
            del.bind(1, first->first + step).bind(2, cutoff).step();
            result.deleted += sqlite3_changes(db_.handle());
        } else if (liveBytes() > rule.maxBytes) {
            SqlStatement del(db_.handle(), "DELETE FROM check_result WHERE id < ?");
            del.bind(1, first->first + step).step();
            result.deleted += sqlite3_changes(db_.handle());
        }
    }

    if (result.deleted > 0) {
        // Minutes older than the oldest check left belong to deleted checks.
        auto first = oldest();
        const std::int64_t keepFrom = first ? first->second / 60000 : INT64_MAX;
        std::vector<std::int64_t> hosts;
        SqlStatement ids(db_.handle(), "SELECT id FROM host");
        while (ids.step()) hosts.push_back(ids.integer(0));
        SqlStatement del(db_.handle(), "DELETE FROM check_minute WHERE host_id = ? AND minute < ?");
        for (std::int64_t id : hosts) {
            del.reset();
            del.bind(1, id).bind(2, keepFrom).step();
        }
        auto again = first;
        result.more = again && (again->second < cutoff || liveBytes() > rule.maxBytes);
    }

    if (pragma("PRAGMA freelist_count") > 0) {
        const std::string vacuum = "PRAGMA incremental_vacuum(" + std::to_string(rule.pagesPerStep) + ")";
        db_.exec(vacuum.c_str());
        if (pragma("PRAGMA freelist_count") > 0) result.more = true;
    }
    return result;
}

} // namespace corvane
