#pragma once
// The connects of one service scan, many at once: every (address, service)
// pair of the scan gets one result, and the scan takes them in its own
// order, so the grid and the log come out as if probed one at a time.
//
// An address is first tried on one service (its scout). An answer of any
// kind (a connection or a refusal) shows the host is there, and its other
// services follow at once; a scout that stays silent lets them follow too.
// When the kernel reports the address unreachable (no route, or its
// neighbour discovery failed), every pair of the address fails at once,
// without a connect per service. Time-outs follow the measured round trips
// (connect_timeout.h); the number of connects in flight is bounded.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "probes/connect_engine.h"
#include "probes/net_address.h"
#include "scan/connect_timeout.h"
#include "scan/connect_window.h"

namespace corvane {

class ServiceProber {
public:
    // `addresses`: the address texts, dotted IPv4 or IPv6 (blanks trimmed;
    // any other text fails each of its pairs with -2, nothing sent). `ports`: one per service,
    // nullopt for one that has no port number (its pairs fail with -1).
    // `timeout`: kAdaptiveTimeout or a fixed time-out.
    ServiceProber(const std::vector<std::string>& addresses, const std::vector<std::optional<unsigned>>& ports,
                  std::chrono::milliseconds timeout, std::stop_token stop,
                  int maxInFlight = 0); // 0: the window follows the path (connect_window.h)
    ~ServiceProber(); // closes every socket still open
    ServiceProber(const ServiceProber&) = delete;
    ServiceProber& operator=(const ServiceProber&) = delete;

    // The probe result of `service` on `address` (indices into the lists
    // above): 1 open, -1 failed, -2 not an address, -3 no socket. Probes as
    // long as it takes; nullopt once the stop is requested before the
    // result is in.
    std::optional<int> result(size_t address, size_t service);

private:
    enum class Host : std::uint8_t { Unknown, Scouting, Known, Unreachable };
    static constexpr int kNotYet = 0;  // result_ of a pair not settled
    static constexpr int kRunning = 2; // in flight (not a probe code)

    size_t pairOf(size_t address, size_t service) const { return address * services_ + service; }
    void fill(size_t fromAddress);
    bool launch(size_t pair, int tryNo); // false: out of descriptors, try later
    void reported(ConnectEngine::Report& r);
    void unreachable(size_t address);
    int waitMs();

    size_t services_;
    std::vector<NetAddress> addresses_;
    std::vector<bool> badAddress_;
    std::vector<std::optional<unsigned>> ports_;
    std::vector<int> result_;         // per pair: kNotYet, kRunning or the probe code
    std::vector<int> tries_;          // per pair: attempts made
    std::vector<Host> host_;
    std::vector<size_t> nextService_; // per address: first service not yet started
    std::deque<size_t> retries_;      // pairs awaiting their second try
    ConnectTimeout adaptive_;
    std::unique_ptr<ConnectTimeout> fixed_;
    ConnectTimeout& timeout_;
    int maxTries_;
    ConnectWindow window_;
    bool waitingForDescriptor_ = false;
    std::stop_token stop_;
    ConnectEngine engine_; // tags: pair numbers
};

} // namespace corvane
