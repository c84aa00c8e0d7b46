#pragma once
// The Ping page's options as the engines read them: at the moment each
// value is needed, so a change takes effect during a run. The coordinator
// answers from the snapshot a front end last wrote (PingOptionBoard);
// texts come back as the boxes held them.
#include <string>

namespace corvane {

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
};

// A box's text as a whole number: blanks around it and a sign allowed,
// nothing else. Throws std::invalid_argument otherwise, which ends the
// unit of work that asked.
long wholeNumber(const std::string& text);

} // namespace corvane
