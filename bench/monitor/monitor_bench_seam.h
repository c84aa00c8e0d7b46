#pragma once
// Where the benchmark starts a monitor run on the window with its own
// timing (no pauses): the one place that knows how the window holds its
// engines.
#include <memory>

#include "app_context.h"
#include "monitor/monitor_services.h"
#include "ping_frm.h"
#include "ping_monitor_bridge.h"
#include "ping_page.h"
#include "host_tree.h"

namespace corvane {

// Starts Ping all on the window's page and tree; the run ends when the
// returned object goes.
inline std::shared_ptr<void> startMonitorRun(TPingFrm& window, AppContext& context, MonitorTiming timing) {
    auto bridge = std::make_shared<PingMonitorBridge>(*window.pingPage(), *window.hostTree(), context, timing);
    bridge->control().startPingAll();
    return bridge;
}

} // namespace corvane
