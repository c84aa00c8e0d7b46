#pragma once
// The one way a finished check leaves the ping and monitor jobs for anyone
// who keeps a record of checks (the check history). Both jobs call
// reportCheck() once per check whose result they report; nothing else in
// the jobs knows who listens.
#include <optional>
#include <string>

#include "monitor/run_gate.h"
#include "platform/local_time.h"

namespace corvane {

struct MonitorServices;

enum class CheckMode {
    Ping,        // one ICMP echo (the single-host ping, or a host without a mode node)
    Port,        // one TCP connect ("S:" mode)
    PingOrPort,  // echo, the port when the echo fails ("A:" mode)
};

struct CheckOutcome {
    SystemTime at;           // when the result was known, by the job's clock
    std::string host;        // the host text as the job checked it
    CheckMode mode = CheckMode::Ping;
    int port = 0;            // the port of a port or ping-or-port check, else 0
    bool success = false;
    std::optional<std::int64_t> rttUs; // echo round trip, or the connect time of a port check, in microseconds
    std::optional<int> ttl;   // of an echo reply
};

class CheckObserver {
public:
    virtual ~CheckObserver() = default;
    // Called on the job's thread; must return at once and never throw.
    virtual void checked(const CheckOutcome& outcome) noexcept = 0;
};

// Hands `outcome` to the services' check observer while `epoch` is current,
// so a run that was stopped records nothing more, like its log lines.
void reportCheck(const MonitorServices& services, Epoch epoch, const CheckOutcome& outcome);

// The leading number of a round-trip text such as "12ms" or a TTL text;
// nullopt when there is none.
std::optional<int> leadingNumber(const std::string& text);

} // namespace corvane
