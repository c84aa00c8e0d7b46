#pragma once
// The window's monitor settings beyond the Ping page's boxes: the echo's
// time-out, how many hosts a pass checks at once, the Prometheus
// metrics endpoint (off until the operator turns it on), and which family
// of a name's addresses is taken first. Kept in the
// settings store under "monitor"/"settings"; a value missing or out of
// range reads as its default.
#include <string>

#include "probes/name_lookup.h"

namespace corvane {

class SettingsStore;

struct MonitorSettings {
    long echoTimeoutMs = 20000;
    int checksAtOnce = 1;
    bool metricsOn = false;
    std::string metricsAddress = "127.0.0.1:9469";
    FamilyPreference addressFamily = FamilyPreference::System;
    bool operator==(const MonitorSettings&) const = default;
};

MonitorSettings loadMonitorSettings(SettingsStore& store);
void saveMonitorSettings(SettingsStore& store, const MonitorSettings& settings);

} // namespace corvane
