#include "history_reader.h"

#include <algorithm>

namespace corvane {

namespace {
constexpr std::int64_t kMinuteMs = 60000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) { return -floorDiv(-a, b); }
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
    SqlStatement s(db_.handle(),
                   "SELECT at_ms, mode, port, ok, rtt_ms, ttl FROM check_result"
                   " WHERE host_id = ? AND at_ms >= ? AND at_ms < ? ORDER BY at_ms, id");
    s.bind(1, *id).bind(2, fromMs).bind(3, toMs);
    CheckRecord r;
    r.host = host;
    while (s.step()) {
        r.atMs = s.integer(0);
        const auto mode = s.integer(1);
        r.mode = mode == 1 ? RecordMode::Port : mode == 2 ? RecordMode::PingOrPort : RecordMode::Ping;
        r.port = static_cast<int>(s.integer(2));
        r.success = s.integer(3) != 0;
        r.rttMs = s.optionalInt(4);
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
    SqlStatement s(db_.handle(),
                   "SELECT at_ms, ok, rtt_ms FROM check_result"
                   " WHERE host_id = ? AND at_ms >= ? AND at_ms < ? ORDER BY at_ms, id");
    s.bind(1, *id).bind(2, fromMs).bind(3, toMs);
    while (s.step()) {
        HistoryBucket b;
        b.startMs = s.integer(0);
        b.checks = 1;
        b.failures = s.integer(1) ? 0 : 1;
        b.rttMin = b.rttAvg = b.rttMax = s.optionalReal(2);
        out.push_back(b);
    }
    return out;
}

std::vector<HistoryBucket> HistoryReader::minuteBuckets(const std::string& host, std::int64_t fromMs,
                                                        std::int64_t toMs, std::int64_t minutes) {
    std::vector<HistoryBucket> out;
    const auto id = hostId(host);
    if (!id || minutes < 1) return out;
    const std::int64_t first = floorDiv(fromMs, kMinuteMs), end = ceilDiv(toMs, kMinuteMs);
    SqlStatement s(db_.handle(),
                   "SELECT (minute - ?1) / ?2 AS b, sum(checks), sum(failures), min(rtt_min),"
                   " sum(rtt_sum) * 1.0 / nullif(sum(rtt_n), 0), max(rtt_max)"
                   " FROM check_minute WHERE host_id = ?3 AND minute >= ?1 AND minute < ?4"
                   " GROUP BY b ORDER BY b");
    s.bind(1, first).bind(2, minutes).bind(3, *id).bind(4, end);
    while (s.step()) {
        HistoryBucket b;
        b.startMs = (first + s.integer(0) * minutes) * kMinuteMs;
        b.checks = s.integer(1);
        b.failures = s.integer(2);
        b.rttMin = s.optionalReal(3);
        b.rttAvg = s.optionalReal(4);
        b.rttMax = s.optionalReal(5);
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
        s.reset();
    }
    return a;
}

Availability HistoryReader::availability(const std::string& host, std::int64_t fromMs, std::int64_t toMs) {
    const auto id = hostId(host);
    if (!id || fromMs >= toMs) return {};
    // Whole minutes from the roll-up, the ragged ends from the checks.
    const std::int64_t firstWhole = ceilDiv(fromMs, kMinuteMs), endWhole = floorDiv(toMs, kMinuteMs);
    if (firstWhole >= endWhole) return rawAvailability(*id, fromMs, toMs);
    Availability a = rawAvailability(*id, fromMs, firstWhole * kMinuteMs);
    const Availability tail = rawAvailability(*id, endWhole * kMinuteMs, toMs);
    SqlStatement s(db_.handle(),
                   "SELECT coalesce(sum(checks), 0), coalesce(sum(checks - failures), 0) FROM check_minute"
                   " WHERE host_id = ? AND minute >= ? AND minute < ?");
    s.bind(1, *id).bind(2, firstWhole).bind(3, endWhole);
    if (s.step()) {
        a.checks += s.integer(0);
        a.successes += s.integer(1);
        s.reset();
    }
    a.checks += tail.checks;
    a.successes += tail.successes;
    return a;
}

HistorySeries HistoryReader::series(const std::string& host, std::int64_t fromMs, std::int64_t toMs,
                                    int targetBuckets) {
    HistorySeries out;
    out.fromMs = fromMs;
    out.toMs = toMs;
    if (toMs - fromMs <= kRawSpanMs) {
        out.buckets = rawBuckets(host, fromMs, toMs);
    } else {
        const std::int64_t spanMinutes = ceilDiv(toMs - fromMs, kMinuteMs);
        const std::int64_t per = std::max<std::int64_t>(1, ceilDiv(spanMinutes, std::max(1, targetBuckets)));
        out.bucketMs = per * kMinuteMs;
        out.buckets = minuteBuckets(host, fromMs, toMs, per);
    }
    out.availability = availability(host, fromMs, toMs);
    return out;
}

} // namespace corvane
