#include "history_reader.h"

#include <algorithm>

namespace corvane {

namespace {
constexpr std::int64_t kMinuteMs = 60000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }
} // namespace

HistoryReader::HistoryReader(HistoryDb& db) : db_(db), millisecondFile_(db.schemaVersion() < 2) {}

namespace {
// Stored round trips (microseconds, or a version 1 file's milliseconds) as milliseconds.
std::optional<double> storedToMs(std::optional<double> v, bool millisecondFile) {
    if (!v) return v;
    return millisecondFile ? *v : *v / 1000.0;
}
} // namespace

std::optional<std::int64_t> HistoryReader::hostId(const std::string& host) {
    SqlStatement s(db_.handle(), "SELECT id FROM host WHERE name = ?");
    s.bind(1, host);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

std::vector<std::string> HistoryReader::hosts() {
    SqlStatement s(db_.handle(), "SELECT name FROM host ORDER BY name");
    std::vector<std::string> out;
    while (s.step()) out.push_back(s.text(0));
    return out;
}

void HistoryReader::forEachCheck(const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                                 const std::function<bool(const CheckRecord&)>& each) {
    const auto id = hostId(host);
    if (!id) return;
    const std::string sql = std::string("SELECT at_ms, mode, port, ok, ") +
                            (millisecondFile_ ? "rtt_ms * 1000" : "rtt_us") +
                            ", ttl FROM check_result WHERE host_id = ? AND at_ms >= ? AND at_ms < ? ORDER BY at_ms, id";
    SqlStatement s(db_.handle(), sql.c_str());
    s.bind(1, *id).bind(2, fromMs).bind(3, toMs);
    CheckRecord r;
    r.host = host;
    while (s.step()) {
        r.atMs = s.integer(0);
        const auto mode = s.integer(1);
        r.mode = mode == 1 ? RecordMode::Port : mode == 2 ? RecordMode::PingOrPort : RecordMode::Ping;
        r.port = static_cast<int>(s.integer(2));
        r.success = s.integer(3) != 0;
        r.rttUs = s.optionalInteger(4);
        r.ttl = s.optionalInt(5);
        if (!each(r)) {
            s.reset();
            return;
        }
    }
}

std::vector<HistoryBucket> HistoryReader::rawBuckets(const std::string& host, std::int64_t fromMs,
                                                     std::int64_t toMs) {
    std::vector<HistoryBucket> out;
    const auto id = hostId(host);
    if (!id) return out;
    const std::string sql = std::string("SELECT at_ms, ok, ") + (millisecondFile_ ? "rtt_ms" : "rtt_us") +
                            " FROM check_result WHERE host_id = ? AND at_ms >= ? AND at_ms < ? ORDER BY at_ms, id";
    SqlStatement s(db_.handle(), sql.c_str());
    s.bind(1, *id).bind(2, fromMs).bind(3, toMs);
    while (s.step()) {
        HistoryBucket b;
        b.startMs = s.integer(0);
        b.checks = 1;
        b.failures = s.integer(1) ? 0 : 1;
        b.rttMin = b.rttAvg = b.rttMax = storedToMs(s.optionalReal(2), millisecondFile_);
        out.push_back(b);
    }
    return out;
}

// One roll-up table: its name, its unit column and the unit in ms.
struct HistoryReader::Level {
    const char* buckets; // the bucket query
    const char* totals;  // checks and successes over units [?2, ?3)
    std::int64_t unitMs;
};

namespace {
const HistoryReader::Level* minuteLevel();
const HistoryReader::Level* hourLevel();
} // namespace

std::vector<HistoryBucket> HistoryReader::minuteBuckets(const std::string& host, std::int64_t fromMs,
                                                        std::int64_t toMs, std::int64_t minutes) {
    std::vector<HistoryBucket> out;
    const auto id = hostId(host);
    if (!id || minutes < 1) return out;
    // Whole hours aligned to hours come from the hourly roll-up.
    const bool hourly = minutes % 60 == 0 && floorDiv(fromMs, kMinuteMs) % 60 == 0;
    const Level& level = hourly ? *hourLevel() : *minuteLevel();
    const std::int64_t per = hourly ? minutes / 60 : minutes;
    const std::int64_t first = floorDiv(fromMs, level.unitMs), end = ceilDiv(toMs, level.unitMs);
    SqlStatement s(db_.handle(), level.buckets);
    s.bind(1, first).bind(2, per).bind(3, *id).bind(4, end);
    while (s.step()) {
        HistoryBucket b;
        b.startMs = (first + s.integer(0) * per) * level.unitMs;
        b.checks = s.integer(1);
        b.failures = s.integer(2);
        b.rttMin = storedToMs(s.optionalReal(3), millisecondFile_);
        b.rttAvg = storedToMs(s.optionalReal(4), millisecondFile_);
        b.rttMax = storedToMs(s.optionalReal(5), millisecondFile_);
        out.push_back(b);
    }
    return out;
}

Availability HistoryReader::rawAvailability(std::int64_t id, std::int64_t fromMs, std::int64_t toMs) {
    Availability a;
    if (fromMs >= toMs) return a;
    SqlStatement s(db_.handle(),
                   "SELECT count(*), coalesce(sum(ok), 0) FROM check_result"
                   " WHERE host_id = ? AND at_ms >= ? AND at_ms < ?");
    s.bind(1, id).bind(2, fromMs).bind(3, toMs);
    if (s.step()) {
        a.checks = s.integer(0);
        a.successes = s.integer(1);
    }
    return a;
}

Availability HistoryReader::rollupAvailability(const Level& level, std::int64_t id, std::int64_t from,
                                               std::int64_t to) {
    Availability a;
    if (from >= to) return a;
    SqlStatement s(db_.handle(), level.totals);
    s.bind(1, id).bind(2, from).bind(3, to);
    if (s.step()) {
        a.checks = s.integer(0);
        a.successes = s.integer(1);
    }
    return a;
}

Availability HistoryReader::availability(const std::string& host, std::int64_t fromMs, std::int64_t toMs) {
    const auto id = hostId(host);
    if (!id || fromMs >= toMs) return {};
    Availability total;
    auto add = [&](const Availability& a) {
        total.checks += a.checks;
        total.successes += a.successes;
    };
    // Whole hours from the hourly roll-up, whole minutes around them from
    // the minute roll-up, the ragged ends from the checks themselves.
    const std::int64_t m0 = ceilDiv(fromMs, kMinuteMs), m1 = floorDiv(toMs, kMinuteMs);
    if (m0 >= m1) return rawAvailability(*id, fromMs, toMs);
    add(rawAvailability(*id, fromMs, m0 * kMinuteMs));
    add(rawAvailability(*id, m1 * kMinuteMs, toMs));
    const std::int64_t h0 = ceilDiv(m0, 60), h1 = floorDiv(m1, 60);
    if (h0 >= h1) {
        add(rollupAvailability(*minuteLevel(), *id, m0, m1));
        return total;
    }
    add(rollupAvailability(*minuteLevel(), *id, m0, h0 * 60));
    add(rollupAvailability(*minuteLevel(), *id, h1 * 60, m1));
    add(rollupAvailability(*hourLevel(), *id, h0, h1));
    return total;
}

std::int64_t HistoryReader::bucketMinutes(std::int64_t spanMs, int targetBuckets) {
    static constexpr std::int64_t widths[] = {1,   2,   3,   5,   10,  15,  20,  30,   60,  120,
                                              180, 240, 360, 480, 720, 1440, 2880, 10080};
    const std::int64_t spanMinutes = ceilDiv(spanMs, kMinuteMs);
    const std::int64_t target = std::max(1, targetBuckets);
    for (std::int64_t w : widths)
        if (ceilDiv(spanMinutes, w) <= target) return w;
    return ceilDiv(spanMinutes, target);
}

HistorySeries HistoryReader::series(const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                                    int targetBuckets) {
    HistorySeries out;
    out.fromMs = fromMs;
    out.toMs = toMs;
    if (toMs - fromMs <= kRawSpanMs) {
        out.buckets = rawBuckets(host, fromMs, toMs);
    } else {
        std::int64_t per = bucketMinutes(toMs - fromMs, targetBuckets);
        // Hour-wide buckets start on an hour so they come from the hourly roll-up.
        std::int64_t start = fromMs;
        if (per % 60 == 0) start = floorDiv(fromMs, 60 * kMinuteMs) * 60 * kMinuteMs;
        out.bucketMs = per * kMinuteMs;
        out.buckets = minuteBuckets(host, start, toMs, per);
    }
    out.availability = availability(host, fromMs, toMs);
    return out;
}

namespace {
const HistoryReader::Level* minuteLevel() {
    static const HistoryReader::Level level{
        "SELECT (minute - ?1) / ?2 AS b, sum(checks), sum(failures), min(rtt_min),"
        " sum(rtt_sum) * 1.0 / nullif(sum(rtt_n), 0), max(rtt_max)"
        " FROM check_minute WHERE host_id = ?3 AND minute >= ?1 AND minute < ?4"
        " GROUP BY b ORDER BY b",
        "SELECT coalesce(sum(checks), 0), coalesce(sum(checks - failures), 0) FROM check_minute"
        " WHERE host_id = ?1 AND minute >= ?2 AND minute < ?3",
        kMinuteMs};
    return &level;
}
const HistoryReader::Level* hourLevel() {
    static const HistoryReader::Level level{
        "SELECT (hour - ?1) / ?2 AS b, sum(checks), sum(failures), min(rtt_min),"
        " sum(rtt_sum) * 1.0 / nullif(sum(rtt_n), 0), max(rtt_max)"
        " FROM check_hour WHERE host_id = ?3 AND hour >= ?1 AND hour < ?4"
        " GROUP BY b ORDER BY b",
        "SELECT coalesce(sum(checks), 0), coalesce(sum(checks - failures), 0) FROM check_hour"
        " WHERE host_id = ?1 AND hour >= ?2 AND hour < ?3",
        60 * kMinuteMs};
    return &level;
}
} // namespace

} // namespace corvane
