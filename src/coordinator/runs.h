#pragma once
// The jobs a front end starts, and which of their runs is current. Every
// report a job makes is tagged with its job and run; the outlet asks here,
// at the one moment it hands reports over, whether the run still counts.
#include <cstdint>
#include <functional>

#include "monitor/run_gate.h"

namespace corvane {

enum class Job : std::uint8_t {
    HostList,      // changes of the host list model: never stale
    Monitor,       // the single-host ping and the monitor run (one epoch)
    AllPortScan,   // the TCP and UDP all-port scans under one Start
    ServiceScan,   // the service scan
    SinglePort,    // the single-port connection, one run per Connect
    TestMail,      // the host options dialog's test mail, one run per mail
    History,       // the check history's notices: never stale
    Count
};

struct RunTag {
    Job job = Job::HostList;
    Epoch run = 0;
};

class Runs {
public:
    // `current` answers the job's current run; called on the consumer's thread.
    void track(Job job, std::function<Epoch()> current) { current_[index(job)] = std::move(current); }
    bool isCurrent(RunTag tag) const {
        const auto& current = current_[index(tag.job)];
        return !current || current() == tag.run;
    }

private:
    static std::size_t index(Job job) { return static_cast<std::size_t>(job); }
    std::function<Epoch()> current_[static_cast<std::size_t>(Job::Count)];
};

} // namespace corvane
