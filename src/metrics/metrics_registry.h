#pragma once
// What the monitor has seen, as Prometheus metrics: the check threads
// record into it, the HTTP thread renders it for a scrape. Every call holds
// one mutex only for the few updates or the one pass over the series it
// needs (a scrape copies the numbers and formats them afterwards), so a
// check never waits long for a scrape.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct MetricsCheck {
    std::string host;
    std::string mode;  // "ping" for a plain echo, else the host's mode text ("S:80", "A:25")
    bool ok = false;
    std::optional<double> seconds; // round trip or connect time, when there was one
    double unixTime = 0;           // when the check ended
};

class MetricsRegistry {
public:
    explicit MetricsRegistry(std::string version);

    void checkDone(const MetricsCheck& c);
    void alertDone(const std::string& host, const std::string& channel, bool ok);
    void passDone(double seconds);
    // Forgets every series of a host not in `hosts` (removed or renamed),
    // so a scrape shows only the hosts being watched.
    void keepOnly(const std::vector<std::string>& hosts);

    // Prometheus text exposition format 0.0.4.
    std::string render() const;

    // Upper bounds of the histogram buckets (+Inf is implicit).
    static constexpr std::array<double, 14> kCheckBuckets = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                                             0.25,  0.5,    1,     2.5,  5,     10,  20};
    static constexpr std::array<double, 13> kPassBuckets = {0.1, 0.5, 1, 2.5, 5, 10, 30, 60, 120, 300, 600, 1800, 3600};

private:
    template <std::size_t N>
    struct Histogram {
        std::array<std::uint64_t, N> buckets{}; // observations in each bucket alone, not yet cumulative
        std::uint64_t count = 0;
        double sum = 0;
        void observe(const std::array<double, N>& bounds, double v);
    };
    struct ModeSeries {
        std::string label; // the escaped mode text
        bool up = false;
        std::uint64_t ok = 0, failed = 0;
        Histogram<kCheckBuckets.size()> duration;
    };
    struct ChannelSeries {
        std::string label;
        std::uint64_t sent = 0, failed = 0;
    };
    struct HostSeries {
        std::string label; // the escaped host text, made once
        std::map<std::string, ModeSeries> modes;
        std::map<std::string, ChannelSeries> channels;
        std::optional<double> lastCheck;
    };

    HostSeries& host(const std::string& name);

    const std::string versionLabel_;
    mutable std::mutex mutex_;
    std::map<std::string, HostSeries> hosts_;
    Histogram<kPassBuckets.size()> passes_;
    mutable std::atomic<std::size_t> lastSize_ = 0;
};

} // namespace corvane
