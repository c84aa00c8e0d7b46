#pragma once
// Test doubles and real peers for the all-port scans: a sink that records
// every report, TCP listeners and UDP responders on loopback ports.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "probes/net_address.h"
#include "scan/all_port_scan.h"
#include "scan/port_scan_sink.h"

namespace corvane::test {

struct Report {
    std::uint64_t run;
    PortResult result;
};

class RecordingSink : public PortScanSink {
public:
    void tcpResults(std::uint64_t run, const std::vector<PortResult>& batch) override {
        std::function<void(const std::vector<PortResult>&)> hook;
        {
            std::lock_guard lock(mutex_);
            for (const PortResult& r : batch) tcp.push_back({run, r});
            ++tcpBatches;
            order.push_back("tcp rows");
            hook = onTcpBatch;
        }
        if (hook) hook(batch);
    }
    void tcpLastPortHandedOut(std::uint64_t run) override {
        std::lock_guard lock(mutex_);
        tcpLastRuns.push_back(run);
        order.push_back("tcp last port");
    }
    void tcpFinished(std::uint64_t run, bool stopped) override {
        std::lock_guard lock(mutex_);
        tcpDone.push_back({run, stopped});
        order.push_back("tcp finished");
        changed_.notify_all();
    }
    void udpResult(std::uint64_t run, PortResult r) override {
        std::function<void(PortResult)> hook;
        {
            std::lock_guard lock(mutex_);
            udp.push_back({run, r});
            order.push_back("udp row");
            hook = onUdpResult;
        }
        if (hook) hook(r);
    }
    void udpCompleted(std::uint64_t run) override {
        std::lock_guard lock(mutex_);
        udpCompletedRuns.push_back(run);
        order.push_back("udp completed");
    }
    void udpFinished(std::uint64_t run, bool stopped) override {
        std::lock_guard lock(mutex_);
        udpDone.push_back({run, stopped});
        order.push_back("udp finished");
        changed_.notify_all();
    }

    // Waits (bounded) until the given counts of finished reports are in.
    bool waitFinished(size_t tcpRuns, size_t udpRuns, std::chrono::seconds limit = std::chrono::seconds(120)) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return tcpDone.size() >= tcpRuns && udpDone.size() >= udpRuns; });
    }

    std::set<int> openTcpPorts(std::uint64_t run) const { return open(tcp, run); }
    std::set<int> openUdpPorts(std::uint64_t run) const { return open(udp, run); }

    // Set before the scan starts; called on the scan's threads.
    std::function<void(const std::vector<PortResult>&)> onTcpBatch;
    std::function<void(PortResult)> onUdpResult;

    std::vector<Report> tcp, udp;
    size_t tcpBatches = 0;
    std::vector<std::uint64_t> tcpLastRuns, udpCompletedRuns;
    std::vector<std::pair<std::uint64_t, bool>> tcpDone, udpDone;
    std::vector<std::string> order; // every report's kind, in the order they came

private:
    static std::set<int> open(const std::vector<Report>& reports, std::uint64_t run) {
        std::set<int> ports;
        for (const Report& r : reports)
            if (r.run == run && r.result.code == 1) ports.insert(r.result.port);
        return ports;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
};

inline int boundPort(int fd) {
    sockaddr_storage self{};
    socklen_t len = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    return ntohs(reinterpret_cast<const sockaddr_in&>(self).sin_port); // where sin6_port is too
}

// A socket bound to `address` (IPv4 or IPv6 text) and `port`; -1 on failure.
inline int bindAt(int type, int port, const std::string& address) {
    const auto at = NetAddress::parse(address);
    if (!at) return -1;
    int fd = ::socket(at->socketFamily(), type | SOCK_CLOEXEC, 0);
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    socklen_t length = 0;
    const sockaddr_storage to = at->toSockaddr(static_cast<std::uint16_t>(port), length);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&to), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline int bindLoopback(int type, int port) { return bindAt(type, port, "127.0.0.1"); }

// A TCP port that accepts connections (into its queue; nobody reads them).
class TcpListener {
public:
    explicit TcpListener(int port = 0, int backlog = SOMAXCONN) : TcpListener("127.0.0.1", port, backlog) {}
    TcpListener(const std::string& address, int port, int backlog = SOMAXCONN) : fd_(bindAt(SOCK_STREAM, port, address)) {
        if (fd_ >= 0) ::listen(fd_, backlog);
    }
    ~TcpListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    TcpListener(const TcpListener&) = delete;
    int port() const { return boundPort(fd_); }
    int fd() const { return fd_; }

private:
    int fd_;
};

// A UDP port that answers each datagram with `replies` datagrams of
// `replySize` bytes after `delay`, or never answers when `replySize` is
// negative.
class UdpResponder {
public:
    // `ignoreFirst`: datagrams heard but left unanswered before it answers.
    explicit UdpResponder(int port, int replySize, int replies = 1,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0), int ignoreFirst = 0)
        : UdpResponder("127.0.0.1", port, replySize, replies, delay, ignoreFirst) {}
    UdpResponder(const std::string& address, int port, int replySize, int replies = 1,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(0), int ignoreFirst = 0)
        : fd_(bindAt(SOCK_DGRAM, port, address)) {
        thread_ = std::jthread([this, replySize, replies, delay, ignoreFirst](std::stop_token stop) {
            std::vector<char> reply(replySize > 0 ? replySize : 1, 'x');
            while (!stop.stop_requested()) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                char buf[64];
                sockaddr_storage from{};
                socklen_t len = sizeof from;
                if (::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) < 0) continue;
                if (++received <= ignoreFirst || replySize < 0) continue;
                if (delay.count() > 0) std::this_thread::sleep_for(delay);
                for (int i = 0; i < replies; ++i)
                    ::sendto(fd_, reply.data(), static_cast<size_t>(replySize), 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        });
    }
    ~UdpResponder() {
        thread_.request_stop();
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    UdpResponder(const UdpResponder&) = delete;
    int port() const { return boundPort(fd_); }
    std::atomic<int> received{0};

private:
    int fd_;
    std::jthread thread_;
};

inline AllPortScanRequest hostRequest(const std::string& host) {
    AllPortScanRequest request;
    request.hostText = host;
    return request;
}

// Open descriptors of this process.
inline size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

} // namespace corvane::test
