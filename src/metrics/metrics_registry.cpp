#include "metrics_registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string_view>

#include "platform/utf8_sequence.h"

namespace corvane {

namespace {

// A label value as the text format wants it: backslash, double quote and
// line feed escaped. Host texts come from the operator's file, so a byte
// that is not well-formed UTF-8 becomes U+FFFD rather than a scrape that
// Prometheus rejects as a whole.
std::string labelValue(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t n = utf8SequenceLength(s, i);
            if (n == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s.substr(i, n));
                i += n;
            }
            continue;
        }
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\\\"";
        else if (c == '\n') out += "\\n";
        else out += c;
        ++i;
    }
    return out;
}

void appendNumber(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v > 0 ? "+Inf" : "-Inf";
    } else {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr);
    }
}

void appendNumber(std::string& out, std::uint64_t v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

template <std::size_t N>
std::array<std::string, N> leTexts(const std::array<double, N>& bounds) {
    std::array<std::string, N> out;
    for (std::size_t i = 0; i < N; ++i) appendNumber(out[i], bounds[i]);
    return out;
}

void family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// `labels` is the series' label list without the closing brace, such as
// `{host="a",mode="ping"`; an empty one means a series without labels.
template <typename Value>
void sample(std::string& out, std::string_view name, std::string_view labels, Value v) {
    out.append(name);
    if (!labels.empty()) out.append(labels).append("}");
    out += ' ';
    appendNumber(out, v);
    out += '\n';
}

// A counter's two series by result, "failed" first (sorted), after the
// series' other labels in `labels` (an open "{...", left as it came).
void byResult(std::string& out, std::string_view name, std::string& labels, std::string_view failedName,
              std::uint64_t failed, std::string_view okName, std::uint64_t ok) {
    const std::size_t base = labels.size();
    labels.append(",result=\"").append(failedName).append("\"");
    sample(out, name, labels, failed);
    labels.resize(base);
    labels.append(",result=\"").append(okName).append("\"");
    sample(out, name, labels, ok);
    labels.resize(base);
}

template <std::size_t N, typename H>
void histogram(std::string& out, std::string_view name, const std::string& labels, const H& h,
               const std::array<std::string, N>& le) {
    const std::string bucket = std::string(name) + "_bucket" + (labels.empty() ? "{" : labels + ",") + "le=\"";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < N; ++i) {
        cumulative += h.buckets[i];
        out.append(bucket).append(le[i]).append("\"} ");
        appendNumber(out, cumulative);
        out += '\n';
    }
    out.append(bucket).append("+Inf\"} ");
    appendNumber(out, h.count);
    out += '\n';
    sample(out, std::string(name) + "_sum", labels, h.sum);
    sample(out, std::string(name) + "_count", labels, h.count);
}

} // namespace

template <std::size_t N>
void MetricsRegistry::Histogram<N>::observe(const std::array<double, N>& bounds, double v) {
    // A bucket counts the values up to and including its bound.
    const auto at = std::lower_bound(bounds.begin(), bounds.end(), v);
    if (at != bounds.end()) ++buckets[static_cast<std::size_t>(at - bounds.begin())];
    ++count;
    sum += v;
}

MetricsRegistry::MetricsRegistry(std::string version) : versionLabel_(labelValue(version)) {}

MetricsRegistry::HostSeries& MetricsRegistry::host(const std::string& name) {
    auto [it, added] = hosts_.try_emplace(name);
    if (added) it->second.label = labelValue(name);
    return it->second;
}

void MetricsRegistry::checkDone(const MetricsCheck& c) {
    const std::lock_guard lock(mutex_);
    HostSeries& h = host(c.host);
    auto [it, added] = h.modes.try_emplace(c.mode);
    ModeSeries& m = it->second;
    if (added) m.label = labelValue(c.mode);
    m.up = c.ok;
    ++(c.ok ? m.ok : m.failed);
    if (c.seconds && std::isfinite(*c.seconds) && *c.seconds >= 0) m.duration.observe(kCheckBuckets, *c.seconds);
    h.lastCheck = c.unixTime;
}

void MetricsRegistry::alertDone(const std::string& hostName, const std::string& channel, bool ok) {
    const std::lock_guard lock(mutex_);
    HostSeries& h = host(hostName);
    auto [it, added] = h.channels.try_emplace(channel);
    if (added) it->second.label = labelValue(channel);
    ++(ok ? it->second.sent : it->second.failed);
}

void MetricsRegistry::passDone(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    const std::lock_guard lock(mutex_);
    passes_.observe(kPassBuckets, seconds);
}

void MetricsRegistry::keepOnly(const std::vector<std::string>& hosts) {
    const std::set<std::string_view> keep(hosts.begin(), hosts.end());
    const std::lock_guard lock(mutex_);
    std::erase_if(hosts_, [&](const auto& entry) { return !keep.contains(entry.first); });
}

std::string MetricsRegistry::render() const {
    static const auto checkLe = leTexts(kCheckBuckets);
    static const auto passLe = leTexts(kPassBuckets);

    // Formatting 10,000 hosts takes tens of milliseconds; a copy of the
    // numbers takes a few, and only that holds up the check threads.
    std::map<std::string, HostSeries> hosts;
    Histogram<kPassBuckets.size()> passes;
    {
        const std::lock_guard lock(mutex_);
        hosts = hosts_;
        passes = passes_;
    }
    std::string out;
    // A host with one mode takes about 2 kB; the last scrape's size is the best guess.
    const std::size_t last = lastSize_.load(std::memory_order_relaxed);
    out.reserve(std::max(last + last / 8, hosts.size() * 2048 + 4096));

    family(out, "corvane_build_info", "gauge", "The running Corvane's version, always 1.");
    sample(out, "corvane_build_info", "{version=\"" + versionLabel_ + "\"", std::uint64_t{1});

    std::string labels;
    const auto hostMode = [&](const HostSeries& h, const ModeSeries& m) {
        labels.assign("{host=\"").append(h.label).append("\",mode=\"").append(m.label).append("\"");
        return std::string_view(labels);
    };

    family(out, "corvane_up", "gauge", "Whether the host's last check succeeded (1) or failed (0).");
    for (const auto& [name, h] : hosts)
        for (const auto& [mode, m] : h.modes) sample(out, "corvane_up", hostMode(h, m), std::uint64_t{m.up});

    family(out, "corvane_checks_total", "counter", "Checks of the host that ended, by result.");
    for (const auto& [name, h] : hosts)
        for (const auto& [mode, m] : h.modes) {
            hostMode(h, m);
            byResult(out, "corvane_checks_total", labels, "failed", m.failed, "ok", m.ok);
        }

    family(out, "corvane_check_duration_seconds", "histogram",
           "Round trip of an echo or connect time of a port check, in seconds.");
    for (const auto& [name, h] : hosts)
        for (const auto& [mode, m] : h.modes)
            if (m.duration.count > 0) {
                hostMode(h, m);
                histogram(out, "corvane_check_duration_seconds", labels, m.duration, checkLe);
            }

    family(out, "corvane_last_check_timestamp_seconds", "gauge",
           "When the host's last check ended, in seconds since 1970.");
    for (const auto& [name, h] : hosts)
        if (h.lastCheck) {
            labels.assign("{host=\"").append(h.label).append("\"");
            sample(out, "corvane_last_check_timestamp_seconds", labels, *h.lastCheck);
        }

    family(out, "corvane_alerts_total", "counter", "Alerts about the host handed to a channel, by result.");
    for (const auto& [name, h] : hosts)
        for (const auto& [channel, a] : h.channels) {
            labels.assign("{channel=\"").append(a.label).append("\",host=\"").append(h.label).append("\"");
            byResult(out, "corvane_alerts_total", labels, "failed", a.failed, "sent", a.sent);
        }

    family(out, "corvane_pass_duration_seconds", "histogram", "How long a monitor pass over all hosts took.");
    histogram(out, "corvane_pass_duration_seconds", std::string(), passes, passLe);

    lastSize_.store(out.size(), std::memory_order_relaxed);
    return out;
}

} // namespace corvane
