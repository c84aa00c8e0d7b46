#pragma once
// The scan engines alone, their reports counted and dropped: the baseline
// both scan benchmarks compare against.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "bench_timing.h"
#include "scan/port_scan_sink.h"
#include "scan/tcp_port_scan.h"

namespace corvane::bench {

class CountingSink : public PortScanSink {
public:
    void tcpResults(std::uint64_t, const std::vector<PortResult>& batch) override {
        for (const PortResult& r : batch) open += r.code == 1;
        results += batch.size();
    }
    void tcpLastPortHandedOut(std::uint64_t) override {}
    void tcpFinished(std::uint64_t, bool) override { done(); }
    void udpResult(std::uint64_t, PortResult r) override {
        open += r.code == 1;
        ++results;
    }
    void udpCompleted(std::uint64_t) override {}
    void udpFinished(std::uint64_t, bool) override { done(); }

    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return finished_; });
    }
    size_t results = 0, open = 0;

private:
    void done() {
        std::lock_guard lock(mutex_);
        finished_ = true;
        cv_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    bool finished_ = false;
};

// Seconds for the full TCP sweep of 127.0.0.1 by the engine in process.
inline double engineTcp() {
    CountingSink sink;
    TcpPortScan scan;
    const auto start = Clock::now();
    scan.start("127.0.0.1", {}, sink);
    sink.wait();
    scan.wait();
    const double t = seconds(start);
    if (sink.results != 65536) std::fprintf(stderr, "engine tcp: %zu results\n", sink.results);
    return t;
}

} // namespace corvane::bench
