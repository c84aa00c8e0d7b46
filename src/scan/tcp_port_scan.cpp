#include "tcp_port_scan.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "probes/address.h"
#include "probes/connect_engine.h"
#include "probes/local_address.h"
#include "scan/connect_timeout.h"
#include "scan/connect_window.h"
#include "scan/port_list.h"

namespace corvane {

namespace {
constexpr unsigned kMaxLoops = 8;
}

struct TcpPortScan::Shared {
    NetAddress address;
    bool badAddress = false;  // no address: every port is -2, nothing is sent
    TcpScanOptions options;
    std::vector<int> ports;   // ascending
    TcpScanSink* sink = nullptr;
    std::uint64_t run = 0;
    std::unique_ptr<ConnectTimeout> timeout;
    std::unique_ptr<ConnectWindow> window;
    int tries = 1; // attempts per port before a silent port counts as closed

    std::atomic<size_t> nextIndex{0}; // into ports
    std::atomic<int> reserved{0}; // attempts in flight, counted before the socket opens
    std::atomic<int> sockets{0};  // of those, the ones holding a socket (every loop's engine)
    std::atomic<bool> handedOut{false};
    std::atomic<bool> finishing{false}; // no new port goes out; those in flight end as usual
    // Scanning this machine: the local ports our own probes held. Two
    // probes can meet each other (one's port is the other's target, both
    // connecting at once) and connect without any listener.
    bool targetIsLocal = false;
    std::unique_ptr<std::atomic<bool>[]> usedLocalPort;
    // Per loop: odd from just before a connect until its local port is
    // noted, so a connected probe can wait for every connect that might
    // have met it.
    std::array<std::atomic<unsigned>, kMaxLoops> connectEpoch{};
    std::atomic<unsigned> loopsLeft{0};
    std::atomic<bool> finished{true};
    std::mutex reportMutex; // one report at a time, in the order they are made
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPortsPerRound = 256;

// The loops run one step below normal priority, like the scan driver, so
// the window stays responsive while they work.
void lowerPriority() {
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, nice + 1);
}

// An attempt's tag: its port, and which try it is.
std::uint64_t tagOf(int port, int tryNo) { return static_cast<std::uint64_t>(port) | std::uint64_t(tryNo) << 32; }
int portOf(std::uint64_t tag) { return static_cast<int>(tag & 0xffffffffu); }
int tryOf(std::uint64_t tag) { return static_cast<int>(tag >> 32); }

class Loop : private ConnectEngine::Observer {
public:
    // The loop's connect engine is made here, on the thread that starts the
    // scan; none for an address that is not one.
    Loop(TcpPortScan::Shared& s, unsigned index) : s_(s), index_(index) {
        if (!s_.badAddress)
            engine_ = std::make_unique<ConnectEngine>([this](ConnectEngine::Report& r) { reported(r); }, &s_.sockets);
    }

    // False when the engine has no epoll set; its errno in setupError().
    bool usable() const { return engine_ && engine_->usable(); }
    int setupError() const { return engine_ ? engine_->setupError() : 0; }

    // Without a usable engine no socket can be watched, and every port this
    // loop takes counts as unopenable.
    void run(std::stop_token stop) {
        lowerPriority();
        stop_ = std::move(stop);
        if (usable()) {
            engine_->wakeOn(stop_);
            work();
        } else {
            settleAll(s_.badAddress ? kProbeBadAddress : kProbeNoSocket);
        }
        abandon();
        engine_.reset(); // every descriptor of the loop closed before the last report
        finish();
    }

private:
    struct Pending {
        int port = -1;
        int tryNo = 1;
    };

    void work() {
        while (!stop_.stop_requested()) {
            const Fill filled = fill();
            if (stop_.stop_requested()) break;
            if (done()) {
                flush();
                break;
            }
            const int timeout = filled == Fill::BudgetUsedUp ? 0 : waitMs(filled == Fill::NoDescriptor);
            flush();
            const auto before = Clock::now();
            if (!engine_->poll(timeout)) break;
            noteLateness(before, timeout);
            engine_->expire(s_.timeout->current());
        }
    }

    enum class Fill {
        Waiting,       // the cap is reached, every port is handed out, or
                       // the scan is finishing
        BudgetUsedUp,  // more ports could go out at once
        NoDescriptor,  // a socket could not be opened while others are in
                       // flight: the port is kept and tried again shortly
    };

    // Hands out ports while the cap allows. On loopback most attempts settle
    // inside connect, so the cap alone would let one round hand out every
    // port; a budget per round keeps the results flowing out in batches.
    // A port's second try keeps the slot of its first, and goes out before
    // any new port. Once the scan is finishing no new port goes out, but a
    // port in flight still gets its second try.
    Fill fill() {
        for (int budget = kPortsPerRound; budget > 0; --budget) {
            if (stop_.stop_requested()) return Fill::Waiting;
            if (pending_.port >= 0 && pending_.tryNo == 1 && s_.finishing.load()) {
                s_.reserved.fetch_sub(1); // taken, never started
                pending_ = {};
            }
            if (pending_.port < 0 && !retries_.empty()) {
                pending_ = {retries_.front(), 2};
                retries_.pop_front();
            }
            if (pending_.port < 0) {
                if (s_.finishing.load() || !reserveSlot()) return Fill::Waiting;
                const size_t index = s_.nextIndex.fetch_add(1);
                if (index >= s_.ports.size()) {
                    s_.reserved.fetch_sub(1);
                    return Fill::Waiting;
                }
                const int port = s_.ports[index];
                if (s_.options.probeEnabled && !s_.options.probeEnabled()) {
                    s_.reserved.fetch_sub(1);
                    handedOut(port);
                    continue;
                }
                pending_ = {port, 1};
            }
            if (!launch(pending_)) return Fill::NoDescriptor;
            if (pending_.tryNo == 1) handedOut(pending_.port);
            pending_ = {};
        }
        return Fill::BudgetUsedUp;
    }

    bool reserveSlot() {
        int cur = s_.reserved.load();
        do {
            if (cur >= s_.window->size()) return false;
        } while (!s_.reserved.compare_exchange_weak(cur, cur + 1));
        return true;
    }

    // Starts the attempt; false when it must wait for a descriptor.
    bool launch(Pending attempt) {
        return engine_->start(s_.address, static_cast<std::uint16_t>(attempt.port), tagOf(attempt.port, attempt.tryNo),
                              s_.targetIsLocal ? this : nullptr) != ConnectEngine::Start::Deferred;
    }

    // How an attempt ended, at once or later: its port's result, or its
    // second try when the first went unanswered and the rule allows one.
    void reported(ConnectEngine::Report& r) {
        const int port = portOf(r.tag);
        if (r.answered()) answered(r.began);
        if (r.answered() || r.outcome == ConnectEngine::Outcome::TimedOut)
            s_.window->attemptEnded(r.answered() && tryOf(r.tag) > 1, *s_.timeout);
        switch (r.outcome) {
        case ConnectEngine::Outcome::Connected: settle(port, connectedCode(port)); break;
        case ConnectEngine::Outcome::NoSocket:
            noteNoSocket(r.error);
            settle(port, kProbeNoSocket);
            break;
        case ConnectEngine::Outcome::TimedOut:
            if (tryOf(r.tag) < s_.tries) retries_.push_back(port); // keeps its slot
            else settle(port, kProbeFailed, true);
            break;
        default: settle(port, kProbeFailed); break;
        }
    }

    // Only a probe still holding its port after connect can be met by
    // another; one refused at once (nearly every probe on loopback) costs
    // no look at its port. Both families keep the port where sin_port and
    // sin6_port share their place.
    void connecting() override { s_.connectEpoch[index_].fetch_add(1); }
    void started(int fd) override {
        sockaddr_storage self{};
        socklen_t len = sizeof self;
        if (fd >= 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0)
            s_.usedLocalPort[ntohs(reinterpret_cast<const sockaddr_in&>(self).sin_port)].store(true);
        s_.connectEpoch[index_].fetch_add(1);
    }

    // A connect that succeeded: open, unless it met another of our probes,
    // which is no listening port. The probe that met it called connect
    // before this one connected, so once every other loop is past the
    // connect it was in, that probe's port is noted.
    int connectedCode(int port) const {
        if (!s_.targetIsLocal) return kProbeOpen;
        for (unsigned other = 0; other < kMaxLoops; ++other) {
            if (other == index_) continue;
            const unsigned epoch = s_.connectEpoch[other].load();
            while ((epoch & 1u) && s_.connectEpoch[other].load() == epoch) std::this_thread::yield();
        }
        return s_.usedLocalPort[port].load() ? kProbeFailed : kProbeOpen;
    }

    // A wait that ran its full time and woke late tells the time-out how
    // busy this machine is.
    void noteLateness(Clock::time_point before, int timeoutMs) {
        if (timeoutMs <= 0) return;
        const auto late = Clock::now() - before - std::chrono::milliseconds(timeoutMs);
        if (late > Clock::duration::zero())
            s_.timeout->noteLateness(std::chrono::duration_cast<ConnectTimeout::Duration>(late));
    }

    // A SYN-ACK or a refusal took one round trip: the time-out learns from it.
    void answered(Clock::time_point began) {
        s_.timeout->sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - began));
    }

    void settle(int port, int code, bool silent = false) {
        s_.reserved.fetch_sub(1);
        batch_.push_back({port, code, silent});
    }

    void handedOut(int port) {
        if (port == s_.ports.back()) announceLast_ = true;
    }

    bool done() const {
        return pending_.port < 0 && engine_->inFlight() == 0 && retries_.empty() &&
               (s_.finishing.load() || s_.nextIndex.load() >= s_.ports.size());
    }

    int waitMs(bool waitingForSocket) const {
        // Nothing of our own to wait for: the cap is held by the other loops
        // or a descriptor is awaited; look again shortly.
        if (!retries_.empty()) return 0;
        if (waitingForSocket) return 1;
        return engine_->waitMs(s_.timeout->current());
    }

    void flush() {
        if (batch_.empty() && !announceLast_) return;
        std::lock_guard lock(s_.reportMutex);
        if (stop_.stop_requested()) return;
        if (!batch_.empty()) s_.sink->tcpResults(s_.run, batch_);
        batch_.clear();
        if (announceLast_ && !s_.handedOut.exchange(true)) s_.sink->tcpLastPortHandedOut(s_.run);
        announceLast_ = false;
    }

    // Every port the same result without a probe: the address is not one,
    // or no socket can be watched.
    void settleAll(int code) {
        while (!stop_.stop_requested() && !s_.finishing.load()) {
            const size_t index = s_.nextIndex.fetch_add(1);
            if (index >= s_.ports.size()) break;
            const int port = s_.ports[index];
            if (!s_.options.probeEnabled || s_.options.probeEnabled()) batch_.push_back({port, code});
            handedOut(port);
            if (batch_.size() >= 256) flush();
        }
        flush();
    }

    // On a stop: every attempt still in flight is dropped unreported.
    void abandon() {
        if (engine_) s_.reserved.fetch_sub(engine_->dropAll());
        s_.reserved.fetch_sub(static_cast<int>(retries_.size()));
        retries_.clear();
        if (pending_.port >= 0) {
            s_.reserved.fetch_sub(1);
            pending_ = {};
        }
    }

    void finish() {
        if (s_.loopsLeft.fetch_sub(1) != 1) return;
        std::lock_guard lock(s_.reportMutex);
        s_.finished.store(true);
        s_.sink->tcpFinished(s_.run, stop_.stop_requested() || s_.finishing.load());
    }

    TcpPortScan::Shared& s_;
    const unsigned index_; // into Shared::connectEpoch
    std::stop_token stop_;
    std::unique_ptr<ConnectEngine> engine_;
    Pending pending_;
    std::deque<int> retries_; // ports awaiting their second try, slots held
    bool announceLast_ = false;
    std::vector<PortResult> batch_;
};

} // namespace

TcpPortScan::TcpPortScan() = default;

TcpPortScan::~TcpPortScan() { stop(); }

bool TcpPortScan::start(const std::string& address, TcpScanOptions options, TcpScanSink& sink, std::uint64_t run) {
    stop();
    const std::optional<NetAddress> addr = NetAddress::parse(trimBlanks(address));
    const bool badAddress = !addr;
    unsigned loops = options.loops ? options.loops : std::thread::hardware_concurrency();
    loops = std::clamp(loops, 1u, kMaxLoops);

    auto shared = std::make_shared<Shared>();
    if (addr) shared->address = *addr;
    shared->badAddress = badAddress;
    if (options.ports.empty()) {
        shared->ports = portRange(options.firstPort, options.lastPort);
    } else {
        std::vector<int>& p = shared->ports = options.ports;
        std::erase_if(p, [](int port) { return port < 0 || port > 65535; });
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
    }
    if (options.connectTimeout > std::chrono::milliseconds::zero()) {
        shared->timeout = std::make_unique<ConnectTimeout>(options.connectTimeout);
    } else {
        shared->timeout = std::make_unique<ConnectTimeout>();
        shared->tries = 2;
    }
    shared->window = std::make_unique<ConnectWindow>(options.maxInFlight);
    shared->options = std::move(options);
    shared->sink = &sink;
    shared->run = run;
    shared->targetIsLocal = !badAddress && isOwnAddress(*addr);
    if (shared->targetIsLocal) shared->usedLocalPort = std::make_unique<std::atomic<bool>[]>(65536);
    shared->finished = false;
    shared_ = shared;
    // Each loop gets its connect engine here, so a process short of
    // descriptors runs fewer loops rather than loops that cannot work.
    std::vector<std::unique_ptr<Loop>> made;
    for (unsigned i = 0; i < loops && !badAddress; ++i) {
        auto loop = std::make_unique<Loop>(*shared, i);
        if (!loop->usable() && i > 0) break;
        if (!loop->usable()) noteNoSocket(loop->setupError()); // the loop's ports all go unprobed
        made.push_back(std::move(loop));
    }
    if (badAddress) made.push_back(std::make_unique<Loop>(*shared, 0)); // one loop hands out the -2 results
    shared->loopsLeft = static_cast<unsigned>(made.size());
    for (auto& loop : made)
        loops_.emplace_back([shared, loop = std::move(loop)](std::stop_token stop) { loop->run(std::move(stop)); });
    return true;
}

void TcpPortScan::finish() {
    if (shared_) shared_->finishing.store(true);
}

void TcpPortScan::stop() {
    for (auto& t : loops_) t.request_stop();
    wait();
}

void TcpPortScan::wait() {
    for (auto& t : loops_)
        if (t.joinable()) t.join();
    loops_.clear();
}

bool TcpPortScan::running() const { return shared_ && !shared_->finished.load(); }

} // namespace corvane
