#include "monitor_settings.h"

#include "monitor/monitor_options.h"
#include "platform/settings_store.h"
#include "platform/whole_number.h"

namespace corvane {

namespace {
SettingsKey settingsKey() { return {"monitor", "settings"}; }

// The stored words of the family preference.
const char* familyWord(FamilyPreference f) {
    return f == FamilyPreference::IPv4 ? "IPv4" : f == FamilyPreference::IPv6 ? "IPv6" : "System";
}

FamilyPreference familyOf(const std::string& word) {
    if (word == "IPv4") return FamilyPreference::IPv4;
    if (word == "IPv6") return FamilyPreference::IPv6;
    return FamilyPreference::System;
}

long numberOr(const std::string& text, long fallback, long min, long max) {
    const auto n = parseWhole(text, {.leadingBlanks = false, .trailingBlanks = false, .sign = false, .maxDigits = 9});
    return n && *n >= min && *n <= max ? static_cast<long>(*n) : fallback;
}
} // namespace

MonitorSettings loadMonitorSettings(SettingsStore& store) {
    MonitorSettings s;
    if (!store.keyExists(settingsKey())) return s;
    const SettingsKey key = settingsKey();
    s.echoTimeoutMs = numberOr(store.readString(key, "EchoTimeout"), s.echoTimeoutMs, kEchoTimeoutMinMs,
                               kEchoTimeoutMaxMs);
    s.checksAtOnce = static_cast<int>(numberOr(store.readString(key, "ChecksAtOnce"), s.checksAtOnce, 1,
                                               kChecksAtOnceMax));
    s.metricsOn = store.readString(key, "Metrics") == "1";
    if (const std::string address = store.readString(key, "MetricsAddress"); !address.empty())
        s.metricsAddress = address;
    s.addressFamily = familyOf(store.readString(key, "AddressFamily"));
    return s;
}

void saveMonitorSettings(SettingsStore& store, const MonitorSettings& s) {
    store.writeValues(settingsKey(), {{"EchoTimeout", std::to_string(s.echoTimeoutMs)},
                                      {"ChecksAtOnce", std::to_string(s.checksAtOnce)},
                                      {"Metrics", s.metricsOn ? "1" : "0"},
                                      {"MetricsAddress", s.metricsAddress},
                                      {"AddressFamily", familyWord(s.addressFamily)}});
}

} // namespace corvane
