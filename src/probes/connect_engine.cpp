#include "connect_engine.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

#include "probes/nonblocking_connect.h"

namespace corvane {
namespace {

// An event's data: the descriptor in the low half, the low half of its
// attempt's number in the high half, so an event of an attempt that ended
// earlier in the same batch is not taken for a later one on the same
// descriptor.
constexpr std::uint64_t kWakeData = ~std::uint64_t{0};

std::uint64_t eventData(int fd, std::uint64_t seq) {
    return (seq << 32) | static_cast<std::uint32_t>(fd);
}

ConnectEngine::Outcome outcomeOf(int error) {
    switch (error) {
    case 0: return ConnectEngine::Outcome::Connected;
    case ECONNREFUSED: return ConnectEngine::Outcome::Refused;
    // The kernel's word that nothing at this address can be reached.
    case EHOSTUNREACH:
    case ENETUNREACH:
    case EHOSTDOWN:
    case ENETDOWN: return ConnectEngine::Outcome::Unreachable;
    default: return ConnectEngine::Outcome::Failed;
    }
}

} // namespace

bool ConnectEngine::outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

ConnectEngine::ConnectEngine(OnReport onReport, std::atomic<int>* openSockets)
    : onReport_(std::move(onReport)), openSockets_(openSockets ? openSockets : &ownCount_) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) setupError_ = errno;
}

ConnectEngine::~ConnectEngine() {
    dropAll();
    if (spare_ >= 0) ::close(spare_);
    wake_.reset();
    if (epoll_ >= 0) ::close(epoll_);
}

void ConnectEngine::wakeOn(std::stop_token stop) {
    if (epoll_ < 0) return;
    wake_ = std::make_unique<StopEvent>(std::move(stop));
    if (wake_->fd() < 0) {
        wakeless_ = true; // look at the stop request between short waits
        return;
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeData;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_->fd(), &ev);
}

bool ConnectEngine::mayWaitForDescriptor(int error) const {
    return outOfDescriptors(error) && openSockets_->load() > 0;
}

ConnectEngine::Start ConnectEngine::start(std::uint32_t address, std::uint16_t port, std::uint64_t tag,
                                          Observer* observer) {
    return start(NetAddress::ipv4(address), port, tag, observer);
}

ConnectEngine::Start ConnectEngine::start(const NetAddress& address, std::uint16_t port, std::uint64_t tag,
                                          Observer* observer) {
    if (observer) observer->connecting();
    const int spare = takeSpare(address.socketFamily());
    const ConnectStart c = spare >= 0 ? startConnectOn(spare, address, port) : startConnect(address, port);
    Report r;
    r.tag = tag;
    r.began = c.began;
    if (c.state == ConnectStart::State::NoSocket) {
        if (observer) observer->started(-1);
        if (mayWaitForDescriptor(c.error)) return Start::Deferred;
        r.outcome = Outcome::NoSocket;
        r.error = c.error;
        report(r);
        return Start::Reported;
    }
    openSockets_->fetch_add(1);
    // On loopback the refusal has usually arrived before connect returns;
    // a second connect reads it here, spares the epoll round trip and
    // leaves the socket ready for the next attempt.
    int error = c.error;
    bool connected = c.state == ConnectStart::State::Connected;
    bool reusable = false;
    if (c.state == ConnectStart::State::InProgress) {
        const int now = connectAgain(c.fd, address, port, reusable);
        connected = now == 0;
        error = now == EALREADY ? 0 : now; // under way: watched below
    }
    if (observer) observer->started(error == 0 ? c.fd : -1);
    if (connected) {
        r.outcome = Outcome::Connected;
        r.fd = c.fd;
        report(r);
        if (!r.keep) closeSocket(c.fd);
        return Start::Reported;
    }
    if (error != 0) {
        if (reusable) keepSpare(c.fd, address.socketFamily());
        else closeSocket(c.fd);
        r.outcome = outcomeOf(error);
        r.error = error;
        report(r);
        return Start::Reported;
    }
    if (epoll_ < 0) {
        closeSocket(c.fd);
        r.outcome = Outcome::NoSocket;
        r.error = setupError_;
        report(r);
        return Start::Reported;
    }
    const std::uint64_t seq = ++seq_;
    epoll_event ev{};
    ev.events = EPOLLOUT;
    ev.data.u64 = eventData(c.fd, seq);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev) != 0) {
        const int failure = errno;
        closeSocket(c.fd);
        if (mayWaitForDescriptor(failure)) return Start::Deferred;
        r.outcome = Outcome::Failed;
        r.error = failure;
        report(r);
        return Start::Reported;
    }
    const size_t at = static_cast<size_t>(c.fd);
    if (at >= attempts_.size()) attempts_.resize(at + 64);
    attempts_[at] = Attempt{tag, seq, c.began};
    started_.push_back({c.began, c.fd, seq});
    ++inFlight_;
    return Start::InFlight;
}

bool ConnectEngine::poll(int ms) {
    if (epoll_ < 0) return false;
    epoll_event events[256];
    const int n = ::epoll_wait(epoll_, events, 256, ms);
    if (n < 0) return errno == EINTR;
    for (int i = 0; i < n; ++i) {
        const std::uint64_t data = events[i].data.u64;
        if (data == kWakeData) continue;
        const int fd = static_cast<int>(static_cast<std::uint32_t>(data));
        const size_t at = static_cast<size_t>(fd);
        if (at >= attempts_.size() || attempts_[at].seq == 0 ||
            static_cast<std::uint32_t>(attempts_[at].seq) != static_cast<std::uint32_t>(data >> 32))
            continue; // ended earlier in this batch
        const Attempt attempt = attempts_[at];
        const int error = connectError(fd);
        Report r;
        r.tag = attempt.tag;
        r.began = attempt.began;
        r.outcome = outcomeOf(error);
        r.error = error;
        attempts_[at].seq = 0;
        --inFlight_;
        if (error == 0) {
            r.fd = fd;
            report(r);
            if (r.keep) ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); // the caller's socket leaves the set
            else closeSocket(fd);
        } else {
            closeSocket(fd); // also leaves the epoll set
            report(r);
        }
    }
    return true;
}

bool ConnectEngine::live(const Started& s) const {
    return attempts_[static_cast<size_t>(s.fd)].seq == s.seq;
}

void ConnectEngine::pruneEnded() {
    while (!started_.empty() && !live(started_.front())) started_.pop_front();
}

void ConnectEngine::expire(Duration timeout) {
    const auto now = Clock::now();
    for (pruneEnded(); !started_.empty() && started_.front().began + timeout <= now; pruneEnded()) {
        const Started s = started_.front();
        started_.pop_front();
        Report r;
        r.tag = attempts_[static_cast<size_t>(s.fd)].tag;
        r.began = s.began;
        r.outcome = Outcome::TimedOut;
        r.error = ETIMEDOUT;
        end(s.fd);
        report(r);
    }
}

int ConnectEngine::waitMs(Duration timeout) {
    pruneEnded();
    if (started_.empty()) return 1;
    const long long cap = wakeless_ ? 50 : 100;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(started_.front().began + timeout - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, cap));
}

int ConnectEngine::drop(const std::function<bool(std::uint64_t tag)>& which) {
    int dropped = 0;
    for (size_t fd = 0; fd < attempts_.size(); ++fd) {
        if (attempts_[fd].seq == 0 || (which && !which(attempts_[fd].tag))) continue;
        end(static_cast<int>(fd));
        ++dropped;
    }
    return dropped;
}

int ConnectEngine::dropAll() { return drop({}); }

void ConnectEngine::report(Report& r) {
    onReport_(r);
    if (r.keep && r.outcome == Outcome::Connected) openSockets_->fetch_sub(1); // the caller's now
    else r.keep = false;
}

void ConnectEngine::end(int fd) {
    attempts_[static_cast<size_t>(fd)].seq = 0;
    --inFlight_;
    closeSocket(fd); // also leaves the epoll set
}

int ConnectEngine::takeSpare(int family) {
    const int fd = spare_;
    spare_ = -1;
    if (fd >= 0 && spareFamily_ != family) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void ConnectEngine::keepSpare(int fd, int family) {
    openSockets_->fetch_sub(1); // counted again when it is taken
    if (spare_ >= 0) ::close(spare_);
    spare_ = fd;
    spareFamily_ = family;
}

void ConnectEngine::closeSocket(int fd) {
    ::close(fd);
    openSockets_->fetch_sub(1);
}

} // namespace corvane
