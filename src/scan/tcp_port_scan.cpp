#include "tcp_port_scan.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/stop_wait.h"
#include "probes/address.h"
#include "probes/nonblocking_connect.h"
#include "scan/connect_timeout.h"
#include "scan/port_list.h"

namespace corvane {

struct TcpPortScan::Shared {
    unsigned int address = 0; // network order
    bool badAddress = false;  // not dotted IPv4: every port is -2, nothing is sent
    TcpScanOptions options;
    std::vector<int> ports;   // ascending
    TcpScanSink* sink = nullptr;
    std::uint64_t run = 0;
    std::unique_ptr<ConnectTimeout> timeout;
    int tries = 1; // attempts per port before a silent port counts as closed

    std::atomic<size_t> nextIndex{0}; // into ports
    std::atomic<int> reserved{0}; // attempts in flight, counted before the socket opens
    std::atomic<int> sockets{0};  // of those, the ones holding a socket
    std::atomic<bool> handedOut{false};
    // Scanning this machine: the local ports our own probes were given. Two
    // probes can meet each other (one's port is the other's target, both
    // connecting at once) and connect without any listener.
    bool targetIsLocal = false;
    std::unique_ptr<std::atomic<bool>[]> usedLocalPort;
    std::atomic<unsigned> loopsLeft{0};
    std::atomic<bool> finished{true};
    std::mutex reportMutex; // one report at a time, in the order they are made
};

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0};
constexpr int kPortsPerRound = 256;

// The loops run one step below normal priority, like the scan driver, so
// the window stays responsive while they work.
void lowerPriority() {
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, nice + 1);
}

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

class Loop {
public:
    Loop(TcpPortScan::Shared& s, std::stop_token stop) : s_(s), stop_(std::move(stop)) {}

    // `epoll` is the loop's own epoll descriptor (it closes it), or -1 when
    // none could be made: then no socket can be watched and every port this
    // loop takes counts as unopenable.
    void run(int epoll) {
        lowerPriority();
        epoll_ = epoll;
        if (epoll_ >= 0) {
            StopEvent wake(stop_);
            if (wake.fd() >= 0) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = kWakeTag;
                ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake.fd(), &ev);
            } else {
                wakeless_ = true; // look at the stop request between short waits
            }
            work();
        } else {
            settleAll(s_.badAddress ? kProbeBadAddress : kProbeNoSocket);
        }
        abandon();
        if (epoll_ >= 0) ::close(epoll_);
        finish();
    }

private:
    struct Attempt {
        int port = -1;
        std::uint64_t seq = 0;
        int tryNo = 1;
        Clock::time_point started;
    };
    // Attempts in the order they started. Every attempt waits the same
    // time-out, which moves as answers come in, so this is also the order
    // of their deadlines.
    struct Started {
        Clock::time_point when;
        int fd;
        std::uint64_t seq;
    };
    struct Pending {
        int port = -1;
        int tryNo = 1;
    };

    void work() {
        epoll_event events[256];
        while (!stop_.stop_requested()) {
            const Fill filled = fill();
            if (stop_.stop_requested()) break;
            if (done()) {
                flush();
                break;
            }
            const int timeout = filled == Fill::BudgetUsedUp ? 0 : waitMs(filled == Fill::NoDescriptor);
            flush();
            int n = ::epoll_wait(epoll_, events, 256, timeout);
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == kWakeTag) continue;
                complete(static_cast<int>(events[i].data.u64));
            }
            expire();
        }
    }

    enum class Fill {
        Waiting,       // the cap is reached or every port is handed out
        BudgetUsedUp,  // more ports could go out at once
        NoDescriptor,  // a socket could not be opened while others are in
                       // flight: the port is kept and tried again shortly
    };

    // Hands out ports while the cap allows. On loopback most attempts settle
    // inside connect, so the cap alone would let one round hand out every
    // port; a budget per round keeps the results flowing out in batches.
    // A port's second try keeps the slot of its first, and goes out before
    // any new port.
    Fill fill() {
        for (int budget = kPortsPerRound; budget > 0; --budget) {
            if (stop_.stop_requested()) return Fill::Waiting;
            if (pending_.port < 0 && !retries_.empty()) {
                pending_ = {retries_.front(), 2};
                retries_.pop_front();
            }
            if (pending_.port < 0) {
                if (!reserveSlot()) return Fill::Waiting;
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
            if (cur >= s_.options.maxInFlight) return false;
        } while (!s_.reserved.compare_exchange_weak(cur, cur + 1));
        return true;
    }

    // Starts the attempt; false when it must wait for a descriptor.
    bool launch(Pending attempt) {
        const int port = attempt.port;
        const ConnectStart start = startConnect(s_.address, static_cast<unsigned short>(port), [this](int fd) {
            s_.sockets.fetch_add(1);
            if (s_.targetIsLocal) noteLocalPort(fd);
        });
        if (start.state == ConnectStart::State::NoSocket) {
            if (outOfDescriptors(start.error) && s_.sockets.load() > 0) return false;
            noteNoSocket(start.error);
            settle(port, kProbeNoSocket);
            return true;
        }
        const int fd = start.fd;
        if (start.state == ConnectStart::State::Connected) {
            answered(start.began);
            const int code = connectedCode(port);
            closeSocket(fd);
            settle(port, code);
            return true;
        }
        // On loopback the refusal has usually arrived before connect returns;
        // settle it here and spare the epoll round trip.
        const int error = start.state == ConnectStart::State::Failed ? start.error : socketError(fd);
        if (error != 0) {
            if (error == ECONNREFUSED) answered(start.began);
            closeSocket(fd);
            settle(port, kProbeFailed);
            return true;
        }
        epoll_event ev{};
        ev.events = EPOLLOUT;
        ev.data.u64 = static_cast<std::uint64_t>(fd);
        if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
            const int error = errno;
            closeSocket(fd);
            if (outOfDescriptors(error) && s_.sockets.load() > 0) return false;
            settle(port, kProbeFailed);
            return true;
        }
        if (static_cast<size_t>(fd) >= attempts_.size()) attempts_.resize(static_cast<size_t>(fd) + 64);
        const auto now = Clock::now();
        attempts_[fd] = Attempt{port, ++seq_, attempt.tryNo, now};
        started_.push_back({now, fd, seq_});
        ++own_;
        return true;
    }

    // The port is taken before the connect, so a probe that meets it
    // finds it noted.
    void noteLocalPort(int fd) {
        sockaddr_in any{};
        any.sin_family = AF_INET;
        sockaddr_in self{};
        socklen_t len = sizeof self;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0)
            s_.usedLocalPort[ntohs(self.sin_port)].store(true);
    }

    // A connect that succeeded: open, unless it met another of our probes,
    // which is no listening port.
    int connectedCode(int port) const {
        if (s_.targetIsLocal && s_.usedLocalPort[port].load()) return kProbeFailed;
        return kProbeOpen;
    }

    void complete(int fd) {
        if (fd < 0 || static_cast<size_t>(fd) >= attempts_.size() || attempts_[fd].port < 0) return;
        const int error = connectError(fd);
        if (error == 0 || error == ECONNREFUSED) answered(attempts_[fd].started);
        end(fd, error == 0 ? connectedCode(attempts_[fd].port) : kProbeFailed);
    }

    // A SYN-ACK or a refusal took one round trip: the time-out learns from it.
    void answered(Clock::time_point began) {
        s_.timeout->sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - began));
    }

    bool live(const Started& a) const {
        return static_cast<size_t>(a.fd) < attempts_.size() && attempts_[a.fd].seq == a.seq && attempts_[a.fd].port >= 0;
    }

    // Attempts that waited the current time-out: tried again once when the
    // rule allows, else closed and reported as silent.
    void expire() {
        const auto now = Clock::now();
        const auto timeout = s_.timeout->current();
        while (!started_.empty() && (!live(started_.front()) || started_.front().when + timeout <= now)) {
            const Started a = started_.front();
            started_.pop_front();
            if (!live(a)) continue;
            if (attempts_[a.fd].tryNo < s_.tries) {
                retries_.push_back(attempts_[a.fd].port); // keeps its slot
                attempts_[a.fd].port = -1;
                --own_;
                closeSocket(a.fd);
            } else {
                end(a.fd, kProbeFailed, true);
            }
        }
    }

    void end(int fd, int code, bool silent = false) {
        const int port = attempts_[fd].port;
        attempts_[fd].port = -1;
        --own_;
        closeSocket(fd); // also leaves the epoll set
        settle(port, code, silent);
    }

    void closeSocket(int fd) {
        ::close(fd);
        s_.sockets.fetch_sub(1);
    }

    void settle(int port, int code, bool silent = false) {
        s_.reserved.fetch_sub(1);
        batch_.push_back({port, code, silent});
    }

    void handedOut(int port) {
        if (port == s_.ports.back()) announceLast_ = true;
    }

    bool done() const {
        return pending_.port < 0 && own_ == 0 && retries_.empty() && s_.nextIndex.load() >= s_.ports.size();
    }

    int waitMs(bool waitingForSocket) const {
        // Nothing of our own to wait for: the cap is held by the other loops
        // or a descriptor is awaited; look again shortly.
        if (!retries_.empty()) return 0;
        if (waitingForSocket || own_ == 0 || started_.empty()) return 1;
        const long long cap = wakeless_ ? 50 : 100;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started_.front().when + s_.timeout->current() -
                                                                          Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(left + 1, 0, cap));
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
        while (!stop_.stop_requested()) {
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
        for (size_t fd = 0; fd < attempts_.size(); ++fd) {
            if (attempts_[fd].port < 0) continue;
            attempts_[fd].port = -1;
            closeSocket(static_cast<int>(fd));
            s_.reserved.fetch_sub(1);
        }
        own_ = 0;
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
        s_.sink->tcpFinished(s_.run, stop_.stop_requested());
    }

    TcpPortScan::Shared& s_;
    std::stop_token stop_;
    int epoll_ = -1;
    Pending pending_;
    std::deque<int> retries_; // ports awaiting their second try, slots held
    int own_ = 0;
    std::uint64_t seq_ = 0;
    bool announceLast_ = false;
    bool wakeless_ = false;
    std::vector<Attempt> attempts_;
    std::deque<Started> started_;
    std::vector<PortResult> batch_;
};

// True when `address` (network order) is one of this machine's own: the
// kernel then picks it as the source of a datagram socket aimed at it.
bool isLocalAddress(unsigned int address) {
    if ((ntohl(address) >> 24) == 127) return true;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in to{}, self{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr.s_addr = address;
    socklen_t len = sizeof self;
    const bool local = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0 &&
                       self.sin_addr.s_addr == address;
    ::close(fd);
    return local;
}

} // namespace

TcpPortScan::TcpPortScan() = default;

TcpPortScan::~TcpPortScan() { stop(); }

bool TcpPortScan::start(const std::string& address, TcpScanOptions options, TcpScanSink& sink, std::uint64_t run) {
    stop();
    unsigned int addr = 0;
    const bool badAddress = !parseDotted(trimBlanks(address), addr);
    options.maxInFlight = std::max(1, options.maxInFlight);
    unsigned loops = options.loops ? options.loops : std::thread::hardware_concurrency();
    loops = std::clamp(loops, 1u, 8u);

    auto shared = std::make_shared<Shared>();
    shared->address = addr;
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
    shared->options = std::move(options);
    shared->sink = &sink;
    shared->run = run;
    shared->targetIsLocal = !badAddress && isLocalAddress(addr);
    if (shared->targetIsLocal) shared->usedLocalPort = std::make_unique<std::atomic<bool>[]>(65536);
    shared->finished = false;
    shared_ = shared;
    // Each loop gets its epoll descriptor here, so a process short of
    // descriptors runs fewer loops rather than loops that cannot work.
    std::vector<int> epolls;
    for (unsigned i = 0; i < loops && !badAddress; ++i) {
        int fd = ::epoll_create1(EPOLL_CLOEXEC);
        if (fd < 0 && i > 0) break;
        if (fd < 0) noteNoSocket(errno); // the loop's ports all go unprobed
        epolls.push_back(fd);
    }
    if (badAddress) epolls.push_back(-1); // one loop hands out the -2 results
    shared->loopsLeft = static_cast<unsigned>(epolls.size());
    for (int fd : epolls)
        loops_.emplace_back([shared, fd](std::stop_token stop) { Loop(*shared, std::move(stop)).run(fd); });
    return true;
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
