#pragma once
// The monitor's pass runner: passes over the host tree, checking every
// enabled host entry by its mode, with the pauses the options ask for.
#include <atomic>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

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
    // What a check does besides probing (rows, icons, alerting, log lines,
    // beeps): done at once in a serial pass; in a parallel pass kept with
    // the host and done in tree order once every host before it is done.
    using Effect = std::function<void()>;
    struct Emit {
        std::vector<Effect>* kept = nullptr;
        void operator()(Effect effect) const {
            if (kept) kept->push_back(std::move(effect));
            else effect();
        }
    };
    // A host entry of the pass: its position and how often it is checked.
    struct HostTask {
        int position = 0;
        long times = 0;
    };

    // The serial pass: position after position, the pauses between.
    void runSerialPass(std::stop_token stop, int count);
    // Up to `slots` hosts checked at once, each with its pauses after it.
    void runParallelPass(std::stop_token stop, int count, int slots);
    // Every check of one host entry and the pauses after each and after it.
    void checkPosition(std::stop_token stop, const HostTask& task, const Emit& emit);

    void check(std::stop_token stop, const std::string& host, const std::optional<std::string>& mode,
               const Emit& emit);
    // The echo; true when it succeeded. Reports a success fully; a time-out
    // only as its row when there is a `fallbackMode` ("A:" and the port).
    bool pingCheck(std::stop_token stop, const std::string& host, const std::optional<std::string>& fallbackMode,
                   const Emit& emit);
    void portCheck(std::stop_token stop, const std::string& host, const std::string& mode, const Emit& emit);
    // The host's address for a probe ("error" when it has none).
    std::string addressOf(const std::string& host, const Emit& emit);
    // Writes the check's "ping.log" line and hands the check on, once.
    void publish(const CheckResult& result);
    void beepFor(bool available);
    void log(const std::string& line);
    void pause(std::chrono::milliseconds duration, std::stop_token stop);

    MonitorServices s_;
    HostAlerting& alerting_;
    Epoch epoch_;
    PassLimit* limit_;
    std::atomic<int> pauses_{0}; // pauses taken in the current pass
};

} // namespace corvane
