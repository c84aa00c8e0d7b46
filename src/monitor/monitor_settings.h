#pragma once
// The window's monitor settings beyond the Ping page's boxes: the echo's
// time-out, how many hosts a pass checks at once, and the Prometheus
// metrics endpoint (off until the operator turns it on). Kept in the
// settings store under "monitor"/"settings"; a value missing or out of
// range reads as its default.
#include <string>

namespace corvane {

class SettingsStore;

struct MonitorSettings {
    long echoTimeoutMs = 20000;
    int checksAtOnce = 1;
    bool metricsOn = false;
    std::string metricsAddress = "127.0.0.1:9469";
    bool operator==(const MonitorSettings&) const = default;
};

MonitorSettings loadMonitorSettings(SettingsStore& store);
void saveMonitorSettings(SettingsStore& store, const MonitorSettings& settings);

} // namespace corvane
