#pragma once
// Which job an operator action stops, in one table. The coordinator applies
// it before it starts what the action asks for.
#include <cstdint>

namespace corvane {

enum class Action : std::uint8_t {
    PingPressed,        // Ping, before the host box is checked
    PingStarts,         // Ping, the host box accepted
    Stop,               // the Ping page's Stop
    PingAll,
    StopAll,
    AllPortScanStarts,  // Start on the All Port Scan page, the host resolved
    AllPortScanStop,    // its Stop
    SinglePortConnect,  // Connect on the Single Port Scan page, before the host box is checked
    SinglePortStarts,   // Connect, the host resolved
    HostOptionsOpen,    // the host options dialog opens (a monitor run restarts on close)
};

// The jobs, as bits of a set.
enum StopJob : unsigned {
    kStopNone = 0,
    kSingleHostPing = 1u << 0,   // and a Ping's pending start
    kMonitorPass = 1u << 1,      // the pass runner (and a pending Ping all), not the watchdog
    kMonitorWatchdog = 1u << 2,  // the monitor run as a whole: Delete enabled again
    kAllPortScan = 1u << 3,      // both scans' Stop: no new probes, those in flight finish and
                                 // show their rows; the animation ends
    kAllPortScanQuiet = 1u << 4, // both scans cancelled (in-flight probes dropped), the
                                 // animation left as it is
    kMonitorRestart = 1u << 5,   // the single-host ping and monitor run end as the new job starts
    kSinglePortConnection = 1u << 6, // the single-port connection's run; its socket is left for the
                                     // new Connect to close with "Disconnected"
};

struct StopRule {
    Action action;
    unsigned stops;
};

// Every action with what it stops.
inline constexpr StopRule kStopRules[] = {
    {Action::PingPressed, kAllPortScan},
    {Action::PingStarts, kMonitorRestart},
    {Action::Stop, kSingleHostPing | kMonitorPass},
    {Action::PingAll, kAllPortScan | kMonitorRestart},
    {Action::StopAll, kSingleHostPing | kMonitorPass | kMonitorWatchdog},
    {Action::AllPortScanStarts, kSingleHostPing | kMonitorPass | kMonitorWatchdog},
    {Action::AllPortScanStop, kAllPortScan},
    {Action::SinglePortConnect, kAllPortScanQuiet},
    {Action::SinglePortStarts, kSinglePortConnection},
    {Action::HostOptionsOpen, kSingleHostPing | kMonitorPass | kMonitorWatchdog},
};

constexpr unsigned jobsStoppedBy(Action action) {
    for (const StopRule& rule : kStopRules)
        if (rule.action == action) return rule.stops;
    return kStopNone;
}

} // namespace corvane
