#pragma once
// A history file in a private folder, and records made short to write.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "history/history_db.h"
#include "history/history_reader.h"
#include "history/history_writer.h"
#include "support/temp_dir.h"

namespace corvane::test {

constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// 2026-12-01T00:00:00Z, a round moment to count from.
constexpr std::int64_t kT0 = 1'796'083'200'000;

inline CheckRecord check(std::int64_t atMs, bool ok, std::optional<int> rtt = std::nullopt,
                         const std::string& host = "10.0.0.1") {
    CheckRecord r;
    r.atMs = atMs;
    r.host = host;
    r.success = ok;
    // `rtt` in whole milliseconds; kept in microseconds.
    r.rttUs = ok && rtt ? std::optional<std::int64_t>(std::int64_t{*rtt} * 1000) : std::nullopt;
    r.ttl = ok && rtt ? std::optional<int>(64) : std::nullopt;
    return r;
}

struct HistoryFile {
    TempDir dir;
    HistoryDb db{dir / "history.db"};
    HistoryWriter writer{db};
    HistoryReader reader{db};

    std::int64_t count(const char* sql) {
        SqlStatement s(db.handle(), sql);
        return s.step() ? s.integer(0) : -1;
    }
};

} // namespace corvane::test
