#pragma once
// Carries the all-port scans' reports from their threads to the UI thread.
//
// The scans report far faster than a window can redraw (the UDP scan gives
// 65,536 results in a fraction of a second), so the relay never posts one
// event per report: reports go into one queue, and one drain hands them to
// the page in the order they were made. Posting never waits for the UI
// thread, so a stop that joins the scans cannot deadlock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include <QPointer>

#include "scan/port_scan_sink.h"

class QObject;

namespace corvane {

struct PortScanReport {
    enum Kind : std::uint8_t { TcpResult, TcpLastPort, TcpFinished, UdpResult, UdpCompleted, UdpFinished };
    Kind kind;
    std::uint64_t run;
    PortResult result{0, 0}; // results only
    bool stopped = false;    // the finished reports only
};

class PortScanRelay : public PortScanSink {
public:
    // `receiver` lives on the UI thread; `apply` runs there with the reports
    // of one turn, oldest first.
    using Apply = std::function<void(const std::vector<PortScanReport>&)>;
    PortScanRelay(QObject* receiver, Apply apply);

    void tcpResults(std::uint64_t run, const std::vector<PortResult>& batch) override;
    void tcpLastPortHandedOut(std::uint64_t run) override;
    void tcpFinished(std::uint64_t run, bool stopped) override;
    void udpResult(std::uint64_t run, PortResult result) override;
    void udpCompleted(std::uint64_t run) override;
    void udpFinished(std::uint64_t run, bool stopped) override;

    // A drain follows the first report after the last drain by this much:
    // on a two-core machine the scan's loops need both cores, and waking
    // the window for every batch slowed the scan by a fifth. Still far
    // quicker than the eye.
    static constexpr std::chrono::milliseconds kPace{10};
    // Reports handed over per turn at most, so a flood of rows cannot hold
    // the event loop; the rest follow on the next turn.
    static constexpr std::size_t kReportsPerTurn = 4096;

private:
    template <class Fill> void queue(Fill fill);
    void drain();

    QPointer<QObject> receiver_;
    Apply apply_;
    std::mutex mutex_;
    std::vector<PortScanReport> pending_;
    bool drainPosted_ = false;
};

} // namespace corvane
