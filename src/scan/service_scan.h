#pragma once
// The service scan: every address of the range in ascending order, every
// chosen service in turn. The connects run many at once (service_prober.h),
// but the results go out strictly in that order, to a sink (the
// coordinator's, which posts them on its outlet to both front ends' grids)
// and, piece by piece, to the log file "service.log".
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <thread>

#include "probes/tcp_probe.h"
#include "scan/connect_timeout.h"
#include "service_range.h"
#include "service_table.h"

namespace corvane {

class Opener;

enum class ServiceScanEnd {
    Completed,      // "End." written, log opened
    Stopped,        // log left unfinished, opened
    LogNotCreated,  // nothing written, nothing opened
    LogWriteFailed, // log closed with what it holds, opened
};

// Reports of a running scan, in the order the scan makes them, on the
// scan's thread. The coordinator posts each as an outlet event; a call must
// never wait for a front end.
class ServiceScanSink {
public:
    virtual ~ServiceScanSink() = default;
    // The grid's row count: header row plus one per address.
    virtual void setRowCount(int rows) = 0;
    // Column 0: the address; column k+1: service k's name, or "-" when its probe failed.
    virtual void setCell(int row, int column, const std::string& text) = 0;
    // The scan went through the whole range (a front end ends its animation).
    virtual void scanCompleted() = 0;
    // A probe could not be made at all (no socket). Its cell shows "-" as
    // the grid always has; the front end says so when the scan ends.
    virtual void probeNotMade() {}
    // The scan's thread is done with this scan, however it ended.
    virtual void scanEnded(ServiceScanEnd end) {}
};

struct ServiceScanJob {
    ServiceScanRange range;
    ServiceLists services;
    std::filesystem::path logPath = "service.log";
    // kAdaptiveTimeout, or a fixed time-out (see connect_timeout.h).
    std::chrono::milliseconds connectTimeout = kAdaptiveTimeout;
};

// The scan itself, on the calling thread. `opener` (may be null) is asked
// to open the log at the end, after a stop or a failed write. A stop
// abandons the probe in flight; its result is neither shown nor logged.
ServiceScanEnd runServiceScan(const ServiceScanJob& job, ServiceScanSink& sink, Opener* opener,
                              std::stop_token stop);

// The scan's thread. At most one scan runs: start stops and joins a running
// one first, so two scans never write the log together. start, stopAndJoin
// and wait belong to one controlling thread; stop and stopRequested may be
// called from anywhere, the scan's own sink included.
class ServiceScanRunner {
public:
    ServiceScanRunner(ServiceScanSink& sink, Opener* opener) : sink_(sink), opener_(opener) {}
    ~ServiceScanRunner() { stopAndJoin(); }
    ServiceScanRunner(const ServiceScanRunner&) = delete;
    ServiceScanRunner& operator=(const ServiceScanRunner&) = delete;

    void start(ServiceScanJob job);
    // Asks the scan to stop; returns at once. The scan closes and opens its log.
    void stop();
    void stopAndJoin();
    // Waits for the running scan to end by itself.
    void wait();
    bool running() const { return running_; }
    bool stopRequested() const;
    // How the last finished scan ended.
    ServiceScanEnd lastEnd() const { return lastEnd_; }

private:
    ServiceScanSink& sink_;
    Opener* opener_;
    std::mutex controlMutex_;        // start / join; held while joining
    mutable std::mutex stopMutex_;   // the stop source; never held while joining
    std::stop_source stopSource_{std::nostopstate};
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<ServiceScanEnd> lastEnd_{ServiceScanEnd::Completed};
};

} // namespace corvane
