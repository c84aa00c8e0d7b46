#pragma once
// One check of a host as it ended: what a history of checks records.
#include <string>

#include "platform/local_time.h"

namespace corvane {

struct CheckResult {
    enum Source { SingleHostPing, Monitor } source = Monitor;
    SystemTime when{};
    std::string host;
    std::string mode;   // the mode text ("S:80", "A:25"); empty for an echo
    bool succeeded = false;
    std::string rtt;    // "0ms"; empty for a port check or no reply
    std::string ttl;    // empty for a port check or no reply
};

} // namespace corvane
