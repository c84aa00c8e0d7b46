#pragma once
// The queries of the history view and the export: the checks of one host
// over a range, the range in buckets (aggregated in SQL from the per-minute
// or per-hour roll-up for wide ranges), and the availability over a range.
// Ranges are half-open: from <= time < to, in ms since 1970 UTC.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/check_record.h"
#include "history/history_db.h"

namespace corvane {

// The checks of one stretch of time: one check when raw, else the checks
// of `minutes` whole minutes. RTT figures, in milliseconds with their
// fraction, cover the checks that had one.
struct HistoryBucket {
    std::int64_t startMs = 0;
    std::int64_t checks = 0, failures = 0;
    std::optional<double> rttMin, rttAvg, rttMax;
    bool operator==(const HistoryBucket&) const = default;
};

struct Availability {
    std::int64_t checks = 0, successes = 0;
    // The share of successful checks, 0 to 1; none without checks.
    std::optional<double> share() const {
        if (checks == 0) return std::nullopt;
        return static_cast<double>(successes) / static_cast<double>(checks);
    }
};

struct HistorySeries {
    std::int64_t fromMs = 0, toMs = 0;
    std::int64_t bucketMs = 0;   // 0: one bucket per check
    std::vector<HistoryBucket> buckets; // oldest first; stretches without checks left out
    Availability availability;
};

class HistoryReader {
public:
    // Ranges up to this long are shown check by check.
    static constexpr std::int64_t kRawSpanMs = 3 * 3600 * 1000;

    explicit HistoryReader(HistoryDb& db);

    std::vector<std::string> hosts();

    // Calls `each` for every check of `host` in the range, oldest first,
    // until it returns false.
    void forEachCheck(const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                      const std::function<bool(const CheckRecord&)>& each);

    // The series the view draws: raw for short ranges, else about
    // `targetBuckets` buckets of whole minutes.
    HistorySeries series(const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                         int targetBuckets = 600);

    // Exact, also for ranges that do not start or end on a minute.
    Availability availability(const std::string& host, std::int64_t fromMs, std::int64_t toMs);

    std::vector<HistoryBucket> rawBuckets(const std::string& host, std::int64_t fromMs, std::int64_t toMs);
    // Buckets of `minutes` minutes counted from the minute holding fromMs;
    // from the hourly roll-up when `minutes` is whole hours.
    std::vector<HistoryBucket> minuteBuckets(const std::string& host, std::int64_t fromMs,
                                             std::int64_t toMs, std::int64_t minutes);

    // The bucket width (minutes) for a span: the smallest of the widths a
    // reader takes in at a glance (1, 2, 3, 5, 10 … minutes, 1, 2, 3, 4,
    // 6, 8, 12 hours, days) giving at most `targetBuckets` buckets.
    static std::int64_t bucketMinutes(std::int64_t spanMs, int targetBuckets);

    // One roll-up table and its queries (history_reader.cpp).
    struct Level;

private:
    std::optional<std::int64_t> hostId(const std::string& host);
    Availability rawAvailability(std::int64_t hostId, std::int64_t fromMs, std::int64_t toMs);
    Availability rollupAvailability(const Level& level, std::int64_t hostId, std::int64_t from, std::int64_t to);

    HistoryDb& db_;
    // A version 1 file (not yet stepped up by a writer) keeps milliseconds.
    bool millisecondFile_ = false;
};

} // namespace corvane
