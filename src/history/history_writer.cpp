#include "history_writer.h"

#include <algorithm>
#include <map>
#include <optional>

#include "history/history_transaction.h"

namespace corvane {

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

namespace {
std::int64_t unitOf(std::int64_t ms, std::int64_t unit) { return ms / unit - (ms % unit < 0 ? 1 : 0); }
std::int64_t minuteOf(std::int64_t ms) { return unitOf(ms, 60'000); }
std::int64_t hourOf(std::int64_t ms) { return unitOf(ms, 3'600'000); }

struct RollupSums {
    std::int64_t checks = 0, failures = 0, rttN = 0, rttSum = 0;
    std::optional<std::int64_t> rttMin, rttMax;
    void add(const CheckRecord& r) {
        ++checks;
        if (!r.success) ++failures;
        if (r.rttUs) {
            ++rttN;
            rttSum += *r.rttUs;
            rttMin = std::min(rttMin.value_or(*r.rttUs), *r.rttUs);
            rttMax = std::max(rttMax.value_or(*r.rttUs), *r.rttUs);
        }
    }
};
using Rollup = std::map<std::pair<std::int64_t, std::int64_t>, RollupSums>; // (host, unit) -> sums

// Adds one level's sums; `sql` names its table and unit column.
std::string rollupSql(const char* table, const char* unit) {
    return std::string("INSERT INTO ") + table + " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
           " ON CONFLICT (host_id, " + unit + ") DO UPDATE SET"
           " checks = checks + excluded.checks,"
           " failures = failures + excluded.failures,"
           " rtt_n = rtt_n + excluded.rtt_n,"
           " rtt_sum = rtt_sum + excluded.rtt_sum,"
           " rtt_min = coalesce(min(rtt_min, excluded.rtt_min), rtt_min, excluded.rtt_min),"
           " rtt_max = coalesce(max(rtt_max, excluded.rtt_max), rtt_max, excluded.rtt_max)";
}

void addRollup(SqlStatement& add, const Rollup& sums) {
    for (const auto& [key, m] : sums) {
        add.reset();
        add.bind(1, key.first)
            .bind(2, key.second)
            .bind(3, m.checks)
            .bind(4, m.failures)
            .bind(5, m.rttN)
            .bind(6, m.rttSum)
            .bind(7, m.rttMin)
            .bind(8, m.rttMax)
            .step();
    }
}
} // namespace

namespace {
// One statement inserts this many checks: a statement run costs more than a row.
constexpr int kRowsPerInsert = 64;

std::string insertSql(int rows) {
    std::string sql = "INSERT INTO check_result(host_id, at_ms, mode, port, ok, rtt_us, ttl) VALUES ";
    for (int i = 0; i < rows; ++i) sql += i ? ",(?,?,?,?,?,?,?)" : "(?,?,?,?,?,?,?)";
    return sql;
}
} // namespace

HistoryWriter::HistoryWriter(HistoryDb& db) : db_(db) {
    insertCheck_ = std::make_unique<SqlStatement>(db_.handle(), insertSql(1).c_str());
    insertChecks_ = std::make_unique<SqlStatement>(db_.handle(), insertSql(kRowsPerInsert).c_str());
    addMinute_ = std::make_unique<SqlStatement>(db_.handle(), rollupSql("check_minute", "minute").c_str());
    addHour_ = std::make_unique<SqlStatement>(db_.handle(), rollupSql("check_hour", "hour").c_str());
}

HistoryWriter::~HistoryWriter() = default;

void HistoryWriter::append(const std::vector<CheckRecord>& batch) {
    if (batch.empty()) return;
    try {
        HistoryTransaction tx(db_);
        Rollup minutes, hours;
        const size_t whole = batch.size() - batch.size() % kRowsPerInsert;
        for (size_t i = 0; i < batch.size();) {
            // Whole groups of rows through the wide statement, the rest one by one.
            SqlStatement& insert = i < whole ? *insertChecks_ : *insertCheck_;
            const size_t rows = i < whole ? kRowsPerInsert : 1;
            insert.reset();
            for (size_t k = 0; k < rows; ++k, ++i) {
                const CheckRecord& r = batch[i];
                const std::int64_t host = hostId(r.host);
                const int p = static_cast<int>(k) * 7;
                insert.bind(p + 1, host)
                    .bind(p + 2, r.atMs)
                    .bind(p + 3, std::int64_t{static_cast<int>(r.mode)})
                    .bind(p + 4, std::int64_t{r.port})
                    .bind(p + 5, std::int64_t{r.success ? 1 : 0})
                    .bind(p + 6, r.rttUs)
                    .bind(p + 7, r.ttl);
                minutes[{host, minuteOf(r.atMs)}].add(r);
                hours[{host, hourOf(r.atMs)}].add(r);
            }
            insert.step();
        }
        addRollup(*addMinute_, minutes);
        addRollup(*addHour_, hours);
        tx.commit();
    } catch (...) {
        // Host rows of a rolled-back transaction are gone again.
        hostIds_.clear();
        throw;
    }
}

void HistoryWriter::trimRollups() {
    // Per host: roll-up units before its oldest check left go; the unit
    // holding that check is summed afresh from the checks, since some of
    // its checks may have gone.
    std::vector<std::int64_t> hosts;
    SqlStatement ids(db_.handle(), "SELECT id FROM host");
    while (ids.step()) hosts.push_back(ids.integer(0));
    SqlStatement oldestOf(db_.handle(), "SELECT min(at_ms) FROM check_result WHERE host_id = ?");
    struct LevelSql {
        std::int64_t unitMs;
        SqlStatement trim, resum;
    };
    auto resum = [](const char* table) {
        return std::string("INSERT OR REPLACE INTO ") + table +
               " SELECT ?1, ?2, count(*), coalesce(sum(ok = 0), 0), count(rtt_us), coalesce(sum(rtt_us), 0),"
               " min(rtt_us), max(rtt_us) FROM check_result WHERE host_id = ?1 AND at_ms >= ?3 AND at_ms < ?4";
    };
    LevelSql levels[] = {
        {60'000, SqlStatement(db_.handle(), "DELETE FROM check_minute WHERE host_id = ? AND minute < ?"),
         SqlStatement(db_.handle(), resum("check_minute").c_str())},
        {3'600'000, SqlStatement(db_.handle(), "DELETE FROM check_hour WHERE host_id = ? AND hour < ?"),
         SqlStatement(db_.handle(), resum("check_hour").c_str())},
    };
    for (std::int64_t id : hosts) {
        oldestOf.reset();
        oldestOf.bind(1, id);
        std::optional<std::int64_t> oldestMs;
        if (oldestOf.step() && !oldestOf.isNull(0)) oldestMs = oldestOf.integer(0);
        oldestOf.reset();
        for (LevelSql& level : levels) {
            const std::int64_t unit = oldestMs ? unitOf(*oldestMs, level.unitMs) : INT64_MAX;
            level.trim.reset();
            level.trim.bind(1, id).bind(2, unit).step();
            if (!oldestMs) continue;
            level.resum.reset();
            level.resum.bind(1, id).bind(2, unit).bind(3, unit * level.unitMs).bind(4, (unit + 1) * level.unitMs).step();
        }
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
        trimRollups();
        auto first = oldest();
        result.more = first && (first->second < cutoff || liveBytes() > rule.maxBytes);
    }

    if (pragma("PRAGMA freelist_count") > 0) {
        const std::string vacuum = "PRAGMA incremental_vacuum(" + std::to_string(rule.pagesPerStep) + ")";
        db_.exec(vacuum.c_str());
        if (pragma("PRAGMA freelist_count") > 0) result.more = true;
    }
    return result;
}

} // namespace corvane
