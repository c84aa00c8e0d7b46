#pragma once
// The Ping page's options as the engines read them: at the moment each
// value is needed, so a change takes effect during a run. The coordinator
// answers from the snapshot a front end last wrote (PingOptionBoard);
// texts come back as the boxes held them.
#include <optional>
#include <string>

namespace corvane {

// The echo time-out an operator may set, in milliseconds.
inline constexpr long kEchoTimeoutMinMs = 100;
inline constexpr long kEchoTimeoutMaxMs = 60000;
// Checks a parallel pass may have in flight at most.
inline constexpr int kChecksAtOnceMax = 1024;

class MonitorOptions {
public:
    virtual ~MonitorOptions() = default;
    virtual std::string hostText() = 0;    // the host box: the single-host ping's target
    virtual std::string msecText() = 0;    // EdtMsec: pause after each check, ms
    virtual std::string degreeText() = 0;  // EdtDegree: checks of each host per pass
    virtual bool timeChecked() = 0;        // ChkTime: pause between passes on
    virtual std::string timeText() = 0;    // EdtTime: pause between passes, minutes
    virtual bool soundChecked() = 0;       // ChkSound
    virtual std::string soundText() = 0;   // CboSound: "available" or "not available"
    // One echo's wait for its reply; nullopt: the job's default (20 s).
    virtual std::optional<long> echoTimeoutMs() { return std::nullopt; }
    // Hosts checked at once in a monitor pass; 1: one after the other.
    virtual int checksAtOnce() { return 1; }
};

// A box's text as a whole number: blanks around it and a sign allowed,
// nothing else. Throws std::invalid_argument otherwise, which ends the
// unit of work that asked.
long wholeNumber(const std::string& text);

} // namespace corvane
