#include "service_prober.h"

#include <algorithm>
#include <cerrno>
#include <sys/epoll.h>
#include <unistd.h>

#include "probes/address.h"
#include "probes/nonblocking_connect.h"
#include "probes/tcp_probe.h"

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0};

bool outOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// The kernel's word that nothing at this address can be reached: no route,
// or the neighbour did not answer address resolution.
bool addressUnreachable(int error) {
    return error == EHOSTUNREACH || error == ENETUNREACH || error == EHOSTDOWN || error == ENETDOWN;
}

} // namespace

ServiceProber::ServiceProber(const std::vector<std::string>& addresses, const std::vector<std::optional<unsigned>>& ports,
                             std::chrono::milliseconds timeout, std::stop_token stop, int maxInFlight)
    : services_(ports.size()),
      addresses_(addresses.size(), 0),
      badAddress_(addresses.size(), false),
      ports_(ports),
      result_(addresses.size() * ports.size(), kNotYet),
      tries_(addresses.size() * ports.size(), 0),
      host_(addresses.size(), Host::Unknown),
      nextService_(addresses.size(), 0),
      fixed_(timeout > std::chrono::milliseconds::zero() ? std::make_unique<ConnectTimeout>(timeout) : nullptr),
      timeout_(fixed_ ? *fixed_ : adaptive_),
      maxTries_(fixed_ ? 1 : 2),
      maxInFlight_(std::max(1, maxInFlight)),
      stop_(std::move(stop)),
      wake_(stop_) {
    for (size_t a = 0; a < addresses.size(); ++a) {
        badAddress_[a] = !parseDotted(trimBlanks(addresses[a]), addresses_[a]);
        for (size_t k = 0; k < services_; ++k) {
            if (badAddress_[a]) result_[pairOf(a, k)] = kProbeBadAddress;
            else if (!ports_[k]) result_[pairOf(a, k)] = kProbeFailed;
        }
    }
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) noteNoSocket(errno); // no probe can be watched: none is made
    if (epoll_ >= 0 && wake_.fd() >= 0) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kWakeTag;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_.fd(), &ev);
    }
}

ServiceProber::~ServiceProber() {
    for (size_t fd = 0; fd < attempts_.size(); ++fd)
        if (attempts_[fd].seq != 0) ::close(static_cast<int>(fd));
    if (epoll_ >= 0) ::close(epoll_);
}

std::optional<int> ServiceProber::result(size_t address, size_t service) {
    const size_t pair = pairOf(address, service);
    if (pair >= result_.size()) return kProbeFailed;
    epoll_event events[128];
    while (result_[pair] == kNotYet || result_[pair] == kRunning) {
        if (stop_.stop_requested()) return std::nullopt;
        if (epoll_ < 0) return kProbeNoSocket; // nothing could be watched
        fill(address);
        if (result_[pair] != kNotYet && result_[pair] != kRunning) break;
        const int n = ::epoll_wait(epoll_, events, 128, waitMs());
        if (n < 0 && errno != EINTR) return kProbeNoSocket;
        for (int i = 0; i < n; ++i)
            if (events[i].data.u64 != kWakeTag) complete(static_cast<int>(events[i].data.u64));
        expire();
    }
    return result_[pair];
}

// Starts connects in the scan's order of addresses, from the one the scan
// waits for: second tries first, then each address's scout, and every
// service of an address that has shown itself (or whose scout was silent).
void ServiceProber::fill(size_t fromAddress) {
    waitingForDescriptor_ = false;
    while (!retries_.empty() && inFlight_ < maxInFlight_) {
        const size_t pair = retries_.front();
        if (result_[pair] == kRunning && !launch(pair, tries_[pair] + 1)) return;
        retries_.pop_front();
    }
    for (size_t a = fromAddress; a < host_.size() && inFlight_ < maxInFlight_; ++a) {
        if (badAddress_[a] || host_[a] == Host::Unreachable || host_[a] == Host::Scouting) continue;
        while (nextService_[a] < services_ && inFlight_ < maxInFlight_) {
            const size_t pair = pairOf(a, nextService_[a]);
            if (result_[pair] != kNotYet) {
                ++nextService_[a];
                continue;
            }
            const bool scout = host_[a] == Host::Unknown;
            if (!launch(pair, 1)) return;
            ++nextService_[a];
            // The scout settled at once (a refusal on this machine): the host is known.
            if (scout && host_[a] == Host::Unknown) host_[a] = result_[pair] == kRunning ? Host::Scouting : Host::Known;
            if (host_[a] != Host::Known) break;
        }
    }
}

bool ServiceProber::launch(size_t pair, int tryNo) {
    const size_t a = pair / services_;
    tries_[pair] = tryNo;
    const unsigned short port = static_cast<unsigned short>(*ports_[pair % services_] & 0xffff);
    const ConnectStart start = startConnect(addresses_[a], port);
    if (start.state == ConnectStart::State::NoSocket) {
        if (outOfDescriptors(start.error) && inFlight_ > 0) {
            waitingForDescriptor_ = true;
            return false;
        }
        noteNoSocket(start.error);
        settle(pair, kProbeNoSocket);
        return true;
    }
    const int fd = start.fd;
    auto answered = [&] {
        timeout_.sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - start.began));
    };
    if (start.state == ConnectStart::State::Connected) {
        answered();
        ::close(fd);
        host_[a] = Host::Known;
        settle(pair, kProbeOpen);
        return true;
    }
    if (start.state == ConnectStart::State::Failed) {
        ::close(fd);
        settle(pair, kProbeFailed);
        if (start.error == ECONNREFUSED) {
            answered();
            host_[a] = Host::Known;
        }
        if (addressUnreachable(start.error)) unreachable(a);
        return true;
    }
    epoll_event ev{};
    ev.events = EPOLLOUT;
    ev.data.u64 = static_cast<std::uint64_t>(fd);
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        const int failure = errno;
        ::close(fd);
        if (outOfDescriptors(failure) && inFlight_ > 0) {
            waitingForDescriptor_ = true;
            return false;
        }
        settle(pair, kProbeFailed);
        return true;
    }
    if (static_cast<size_t>(fd) >= attempts_.size()) attempts_.resize(static_cast<size_t>(fd) + 64);
    const auto now = Clock::now();
    attempts_[fd] = Attempt{static_cast<std::uint32_t>(pair), ++seq_, tryNo, now};
    started_.push_back({now, fd, seq_});
    result_[pair] = kRunning;
    ++inFlight_;
    return true;
}

void ServiceProber::complete(int fd) {
    if (fd < 0 || static_cast<size_t>(fd) >= attempts_.size() || attempts_[fd].seq == 0) return;
    const Attempt attempt = attempts_[fd];
    const size_t a = attempt.pair / services_;
    const int error = connectError(fd);
    endAttempt(fd);
    if (error == 0 || error == ECONNREFUSED) {
        // An answer: the host is there, and the round trip teaches the time-out.
        timeout_.sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - attempt.started));
        host_[a] = Host::Known;
        settle(attempt.pair, error == 0 ? kProbeOpen : kProbeFailed);
        return;
    }
    settle(attempt.pair, kProbeFailed);
    if (addressUnreachable(error)) unreachable(a);
    else if (host_[a] == Host::Scouting) host_[a] = Host::Known;
}

bool ServiceProber::live(const Started& s) const {
    return static_cast<size_t>(s.fd) < attempts_.size() && attempts_[s.fd].seq == s.seq;
}

// Attempts that waited the current time-out: tried once more when the rule
// allows, else failed. A silent scout lets its address's other services go.
void ServiceProber::expire() {
    const auto now = Clock::now();
    const auto timeout = timeout_.current();
    while (!started_.empty() && (!live(started_.front()) || started_.front().when + timeout <= now)) {
        const Started s = started_.front();
        started_.pop_front();
        if (!live(s)) continue;
        const Attempt attempt = attempts_[s.fd];
        endAttempt(s.fd);
        const size_t a = attempt.pair / services_;
        if (host_[a] == Host::Scouting) host_[a] = Host::Known;
        if (attempt.tryNo < maxTries_) retries_.push_back(attempt.pair); // stays running
        else settle(attempt.pair, kProbeFailed);
    }
}

void ServiceProber::endAttempt(int fd) {
    attempts_[fd].seq = 0;
    ::close(fd); // also leaves the epoll set
    --inFlight_;
}

void ServiceProber::settle(size_t pair, int code) { result_[pair] = code; }

void ServiceProber::unreachable(size_t address) {
    host_[address] = Host::Unreachable;
    for (size_t fd = 0; fd < attempts_.size(); ++fd)
        if (attempts_[fd].seq != 0 && attempts_[fd].pair / services_ == address) endAttempt(static_cast<int>(fd));
    for (size_t k = 0; k < services_; ++k) {
        int& r = result_[pairOf(address, k)];
        if (r == kNotYet || r == kRunning) r = kProbeFailed;
    }
}

int ServiceProber::waitMs() const {
    if (!retries_.empty()) return 0;
    if (waitingForDescriptor_ || started_.empty()) return 1;
    const long long cap = wake_.fd() >= 0 ? 100 : 50;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(started_.front().when + timeout_.current() -
                                                                            Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, cap));
}

} // namespace corvane
