#include "history_hosts.h"

#include <optional>

#include "history/history_db.h"
#include "history/history_transaction.h"

namespace corvane {

namespace {

std::optional<std::int64_t> idOf(HistoryDb& db, const std::string& host) {
    SqlStatement s(db.handle(), "SELECT id FROM host WHERE name = ?");
    s.bind(1, host);
    if (!s.step()) return std::nullopt;
    const std::int64_t id = s.integer(0);
    s.reset();
    return id;
}

bool fileThere(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::exists(file, ec);
}

void run(HistoryDb& db, const char* sql, std::int64_t a, std::optional<std::int64_t> b = std::nullopt) {
    SqlStatement s(db.handle(), sql);
    s.bind(1, a);
    if (b) s.bind(2, *b);
    while (s.step()) {
    }
}

} // namespace

bool hostHasHistory(const std::filesystem::path& file, const std::string& host) {
    if (!fileThere(file)) return false;
    HistoryDb db(file, HistoryDb::Access::Read);
    const auto id = idOf(db, host);
    if (!id) return false;
    SqlStatement s(db.handle(), "SELECT 1 FROM check_result WHERE host_id = ? LIMIT 1");
    s.bind(1, *id);
    const bool any = s.step();
    s.reset();
    return any;
}

void renameHistoryHost(const std::filesystem::path& file, const std::string& from, const std::string& to) {
    if (from == to || !fileThere(file)) return;
    HistoryDb db(file);
    HistoryTransaction change(db);
    const auto old = idOf(db, from);
    if (!old) return;
    const auto target = idOf(db, to);
    if (!target) {
        // The host row keeps its id, so a check still on its way lands here too.
        SqlStatement s(db.handle(), "UPDATE host SET name = ? WHERE id = ?");
        s.bind(1, to).bind(2, *old);
        while (s.step()) {
        }
        change.commit();
        return;
    }
    // The new name has checks already: one history of both.
    run(db, "UPDATE check_result SET host_id = ?2 WHERE host_id = ?1", *old, *target);
    for (const char* table : {"check_minute", "check_hour"}) {
        const std::string unit = std::string(table) == "check_minute" ? "minute" : "hour";
        const std::string merge =
            std::string("INSERT INTO ") + table + " SELECT ?2, " + unit +
            ", checks, failures, rtt_n, rtt_sum, rtt_min, rtt_max FROM " + table + " WHERE host_id = ?1" +
            " ON CONFLICT (host_id, " + unit + ") DO UPDATE SET checks = checks + excluded.checks,"
            " failures = failures + excluded.failures, rtt_n = rtt_n + excluded.rtt_n,"
            " rtt_sum = rtt_sum + excluded.rtt_sum,"
            " rtt_min = coalesce(min(rtt_min, excluded.rtt_min), rtt_min, excluded.rtt_min),"
            " rtt_max = coalesce(max(rtt_max, excluded.rtt_max), rtt_max, excluded.rtt_max)";
        run(db, merge.c_str(), *old, *target);
        run(db, (std::string("DELETE FROM ") + table + " WHERE host_id = ?1").c_str(), *old);
    }
    change.commit();
}

void removeHistoryHost(const std::filesystem::path& file, const std::string& host) {
    if (!fileThere(file)) return;
    HistoryDb db(file);
    HistoryTransaction change(db);
    const auto id = idOf(db, host);
    if (!id) return;
    // The host row stays: the recorder may still hold its id.
    for (const char* sql : {"DELETE FROM check_result WHERE host_id = ?1", "DELETE FROM check_minute WHERE host_id = ?1",
                            "DELETE FROM check_hour WHERE host_id = ?1"})
        run(db, sql, *id);
    change.commit();
}

} // namespace corvane
