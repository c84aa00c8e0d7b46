#pragma once
// The single-host ping: one echo to the host box's text after another,
// each shown as a row, logged, guessed at by its TTL, until stopped.
#include <stop_token>
#include <string>

#include "monitor/monitor_services.h"

namespace corvane {

class SinglePingRunner {
public:
    SinglePingRunner(const MonitorServices& services, Epoch epoch) : s_(services), epoch_(epoch) {}

    // Clears the list and repeats until stopped; an error ends the run silently.
    void execute(std::stop_token stop);

    // One echo with its row, beep, label and log line, then the EdtMsec
    // pause. False when a stop came; throws on an error.
    bool pingOnce(std::stop_token stop);

private:
    MonitorServices s_;
    Epoch epoch_;
    // The echo's outputs, kept from one echo to the next.
    std::string status_, size_, rtt_, ttl_;
};

} // namespace corvane
