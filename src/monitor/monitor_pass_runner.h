#pragma once
// The monitor's pass runner: passes over the host tree, checking every
// enabled host entry by its mode, with the pauses the options ask for.
#include <atomic>
#include <optional>
#include <stop_token>
#include <string>

#include "monitor/host_alerting.h"
#include "monitor/monitor_services.h"

namespace corvane {

// How many passes a monitor run makes (0: until stopped) and has made,
// shared by the runners a watchdog restart puts in each other's place.
struct PassLimit {
    long passes = 0;
    std::atomic<long> done{0};
};

class MonitorPassRunner {
public:
    MonitorPassRunner(const MonitorServices& services, HostAlerting& alerting, Epoch epoch, PassLimit* limit = nullptr)
        : s_(services), alerting_(alerting), epoch_(epoch), limit_(limit) {}

    // Passes until stopped, or until the pass limit is reached (then it
    // waits for the stop). An error inside a pass ends that pass; EdtTime
    // holding no number when the pause between passes is due ends the runner.
    void execute(std::stop_token stop);

    // One pass over the tree. Throws on an error of the pass.
    void runPass(std::stop_token stop);

private:
    void check(std::stop_token stop, const std::string& host, const std::optional<std::string>& mode);
    // The echo; true when it succeeded. Reports a success fully; a time-out
    // only as its row when there is a `fallbackMode` ("A:" and the port).
    bool pingCheck(std::stop_token stop, const std::string& host, const std::optional<std::string>& fallbackMode);
    void portCheck(std::stop_token stop, const std::string& host, const std::string& mode);
    // The host's address for a probe ("error" when it has none).
    std::string addressOf(const std::string& host);
    // Writes the check's "ping.log" line and hands the check on, once.
    void publish(const CheckResult& result);
    void beepFor(bool available);
    void log(const std::string& line);
    void pause(std::chrono::milliseconds duration, std::stop_token stop);

    MonitorServices s_;
    HostAlerting& alerting_;
    Epoch epoch_;
    PassLimit* limit_;
    int pauses_ = 0; // pauses taken in the current pass
};

} // namespace corvane
