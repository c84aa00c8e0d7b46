#include "service_prober.h"

#include <algorithm>
#include <cerrno>

#include "probes/address.h"
#include "probes/tcp_probe.h"

namespace corvane {

using Clock = std::chrono::steady_clock;

ServiceProber::ServiceProber(const std::vector<std::string>& addresses, const std::vector<std::optional<unsigned>>& ports,
                             std::chrono::milliseconds timeout, std::stop_token stop, int maxInFlight)
    : services_(ports.size()),
      addresses_(addresses.size()),
      badAddress_(addresses.size(), false),
      ports_(ports),
      result_(addresses.size() * ports.size(), kNotYet),
      tries_(addresses.size() * ports.size(), 0),
      host_(addresses.size(), Host::Unknown),
      nextService_(addresses.size(), 0),
      fixed_(timeout > std::chrono::milliseconds::zero() ? std::make_unique<ConnectTimeout>(timeout) : nullptr),
      timeout_(fixed_ ? *fixed_ : adaptive_),
      maxTries_(fixed_ ? 1 : 2),
      window_(maxInFlight),
      stop_(std::move(stop)),
      engine_([this](ConnectEngine::Report& r) { reported(r); }) {
    for (size_t a = 0; a < addresses.size(); ++a) {
        const std::optional<NetAddress> parsed = NetAddress::parse(trimBlanks(addresses[a]));
        badAddress_[a] = !parsed;
        if (parsed) addresses_[a] = *parsed;
        for (size_t k = 0; k < services_; ++k) {
            if (badAddress_[a]) result_[pairOf(a, k)] = kProbeBadAddress;
            else if (!ports_[k]) result_[pairOf(a, k)] = kProbeFailed;
        }
    }
    if (!engine_.usable()) noteNoSocket(engine_.setupError()); // no probe can be watched: none is made
    engine_.wakeOn(stop_);
}

ServiceProber::~ServiceProber() = default;

std::optional<int> ServiceProber::result(size_t address, size_t service) {
    const size_t pair = pairOf(address, service);
    if (pair >= result_.size()) return kProbeFailed;
    while (result_[pair] == kNotYet || result_[pair] == kRunning) {
        if (stop_.stop_requested()) return std::nullopt;
        if (!engine_.usable()) return kProbeNoSocket; // nothing could be watched
        fill(address);
        if (result_[pair] != kNotYet && result_[pair] != kRunning) break;
        if (!engine_.poll(waitMs())) return kProbeNoSocket;
        engine_.expire(timeout_.current());
    }
    return result_[pair];
}

// Starts connects in the scan's order of addresses, from the one the scan
// waits for: second tries first, then each address's scout, and every
// service of an address that has shown itself (or whose scout was silent).
void ServiceProber::fill(size_t fromAddress) {
    waitingForDescriptor_ = false;
    while (!retries_.empty() && engine_.inFlight() < window_.size()) {
        const size_t pair = retries_.front();
        if (result_[pair] == kRunning && !launch(pair, tries_[pair] + 1)) return;
        retries_.pop_front();
    }
    for (size_t a = fromAddress; a < host_.size() && engine_.inFlight() < window_.size(); ++a) {
        if (badAddress_[a] || host_[a] == Host::Unreachable || host_[a] == Host::Scouting) continue;
        while (nextService_[a] < services_ && engine_.inFlight() < window_.size()) {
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
    tries_[pair] = tryNo;
    const unsigned short port = static_cast<unsigned short>(*ports_[pair % services_] & 0xffff);
    switch (engine_.start(addresses_[pair / services_], port, pair)) {
    case ConnectEngine::Start::Deferred: waitingForDescriptor_ = true; return false;
    case ConnectEngine::Start::InFlight: result_[pair] = kRunning; return true;
    case ConnectEngine::Start::Reported: return true;
    }
    return true;
}

// How a connect ended, at once or later. An answer (a connection or a
// refusal) shows the host is there, and its round trip teaches the
// time-out; the kernel's word that the address is unreachable ends every
// pair of the address; a silence is tried once more when the rule allows.
void ServiceProber::reported(ConnectEngine::Report& r) {
    const size_t pair = static_cast<size_t>(r.tag);
    const size_t a = pair / services_;
    switch (r.outcome) {
    case ConnectEngine::Outcome::Connected:
    case ConnectEngine::Outcome::Refused:
        timeout_.sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - r.began));
        window_.attemptEnded(tries_[pair] > 1, timeout_);
        host_[a] = Host::Known;
        result_[pair] = r.outcome == ConnectEngine::Outcome::Connected ? kProbeOpen : kProbeFailed;
        break;
    case ConnectEngine::Outcome::NoSocket:
        noteNoSocket(r.error);
        result_[pair] = kProbeNoSocket;
        break;
    case ConnectEngine::Outcome::Unreachable:
        result_[pair] = kProbeFailed;
        unreachable(a);
        break;
    case ConnectEngine::Outcome::TimedOut:
        window_.attemptEnded(false, timeout_);
        // A silent scout lets its address's other services go.
        if (host_[a] == Host::Scouting) host_[a] = Host::Known;
        if (tries_[pair] < maxTries_) retries_.push_back(pair); // stays running
        else result_[pair] = kProbeFailed;
        break;
    case ConnectEngine::Outcome::Failed:
        result_[pair] = kProbeFailed;
        if (host_[a] == Host::Scouting) host_[a] = Host::Known;
        break;
    }
}

void ServiceProber::unreachable(size_t address) {
    host_[address] = Host::Unreachable;
    engine_.drop([&](std::uint64_t tag) { return tag / services_ == address; });
    for (size_t k = 0; k < services_; ++k) {
        int& r = result_[pairOf(address, k)];
        if (r == kNotYet || r == kRunning) r = kProbeFailed;
    }
}

int ServiceProber::waitMs() {
    if (!retries_.empty()) return 0;
    if (waitingForDescriptor_) return 1;
    return engine_.waitMs(timeout_.current());
}

} // namespace corvane
