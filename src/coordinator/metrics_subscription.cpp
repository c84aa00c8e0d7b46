#include "metrics_subscription.h"

#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"

namespace corvane {

MetricsCheck toMetricsCheck(const CheckResult& c) {
    MetricsCheck m;
    m.host = c.host;
    m.mode = c.mode.empty() ? "ping" : c.mode;
    m.ok = c.succeeded;
    if (c.rttUs) m.seconds = static_cast<double>(*c.rttUs) / 1e6;
    m.unixTime = std::chrono::duration<double>(c.when.time_since_epoch()).count();
    return m;
}

void feedMetrics(Outlet& outlet, MetricsRegistry& registry, SettingsStore* store) {
    outlet.subscribe([&registry, store](const Report& r) {
        if (auto* done = std::get_if<event::CheckDone>(&r.event)) {
            // The single-host ping is the operator's look at one host, not the watch.
            if (done->check.source == CheckResult::Monitor) registry.checkDone(toMetricsCheck(done->check));
        } else if (auto* alert = std::get_if<event::AlertDone>(&r.event)) {
            registry.alertDone(alert->host, alert->channel, alert->delivered);
        } else if (auto* pass = std::get_if<event::PassEnded>(&r.event)) {
            registry.passDone(pass->seconds);
            if (!store) return;
            try {
                std::vector<std::string> hosts;
                for (const StoredHost& h : StoredHostList(*store).hosts()) hosts.push_back(h.text);
                registry.keepOnly(hosts);
            } catch (const std::exception&) {
                // The series stay until the store can be read again.
            }
        }
    });
}

} // namespace corvane
