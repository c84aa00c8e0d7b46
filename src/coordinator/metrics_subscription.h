#pragma once
// Prometheus metrics as a listener on the outlet: every monitor check, every
// alert's outcome per channel and every pass end updates the registry the
// metrics endpoint renders. The same for the window and the terminal.
#include "coordinator/outlet.h"
#include "metrics/metrics_registry.h"
#include "monitor/check_result.h"

namespace corvane {

class SettingsStore;

// A monitor check as the metrics count it: mode "ping" for a plain echo,
// else the host's mode text.
MetricsCheck toMetricsCheck(const CheckResult& check);

// Subscribes `registry` to `outlet`; call before any job starts. At each
// pass's end the series of hosts no longer in `store`'s list go (none: they
// stay). Both outlive the jobs that report to the outlet.
void feedMetrics(Outlet& outlet, MetricsRegistry& registry, SettingsStore* store);

} // namespace corvane
