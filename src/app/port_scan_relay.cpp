#include "port_scan_relay.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace corvane {

PortScanRelay::PortScanRelay(QObject* receiver, Apply apply) : receiver_(receiver), apply_(std::move(apply)) {}

template <class Fill> void PortScanRelay::queue(Fill fill) {
    std::lock_guard lock(mutex_);
    fill(pending_);
    if (drainPosted_) return; // the drain already on its way takes these too
    QObject* receiver = receiver_.data();
    if (!receiver) return;
    drainPosted_ = true;
    // The timer must live on the UI thread, so it is started from there.
    QMetaObject::invokeMethod(
        receiver, [this, receiver] { QTimer::singleShot(kPace, receiver, [this] { drain(); }); },
        Qt::QueuedConnection);
}

void PortScanRelay::drain() {
    std::vector<PortScanReport> turn;
    {
        std::lock_guard lock(mutex_);
        if (pending_.size() <= kReportsPerTurn) {
            turn.swap(pending_);
            drainPosted_ = false;
        } else {
            turn.assign(pending_.begin(), pending_.begin() + kReportsPerTurn);
            pending_.erase(pending_.begin(), pending_.begin() + kReportsPerTurn);
            // Behind whatever else waits in the event loop (input, paints).
            QMetaObject::invokeMethod(receiver_.data(), [this] { drain(); }, Qt::QueuedConnection);
        }
    }
    apply_(turn);
}

void PortScanRelay::tcpResults(std::uint64_t run, const std::vector<PortResult>& batch) {
    queue([&](std::vector<PortScanReport>& q) {
        for (const PortResult& r : batch) q.push_back({PortScanReport::TcpResult, run, r});
    });
}

void PortScanRelay::tcpLastPortHandedOut(std::uint64_t run) {
    queue([&](std::vector<PortScanReport>& q) { q.push_back({PortScanReport::TcpLastPort, run}); });
}

void PortScanRelay::tcpFinished(std::uint64_t run, bool stopped) {
    queue([&](std::vector<PortScanReport>& q) { q.push_back({PortScanReport::TcpFinished, run, {0, 0}, stopped}); });
}

void PortScanRelay::udpResult(std::uint64_t run, PortResult result) {
    queue([&](std::vector<PortScanReport>& q) { q.push_back({PortScanReport::UdpResult, run, result}); });
}

void PortScanRelay::udpCompleted(std::uint64_t run) {
    queue([&](std::vector<PortScanReport>& q) { q.push_back({PortScanReport::UdpCompleted, run}); });
}

void PortScanRelay::udpFinished(std::uint64_t run, bool stopped) {
    queue([&](std::vector<PortScanReport>& q) { q.push_back({PortScanReport::UdpFinished, run, {0, 0}, stopped}); });
}

} // namespace corvane
