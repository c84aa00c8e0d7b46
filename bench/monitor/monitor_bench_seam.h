#pragma once
// Where the benchmark makes the window with its own monitor timing (no
// pauses) and starts a monitor run on it: the one place that knows how the
// window holds its engines.
#include <memory>

#include "app_context.h"
#include "coordinator/coordinator.h"
#include "monitor/monitor_services.h"
#include "main_window.h"

namespace corvane {

inline std::unique_ptr<MainWindow> makeWindow(AppContext& context, MonitorTiming timing) {
    return std::make_unique<MainWindow>(context, nullptr, timing);
}

// Ping all; the run ends when the returned object goes.
inline std::shared_ptr<void> startMonitorRun(MainWindow& window) {
    window.coordinator().pingAll();
    return std::shared_ptr<void>(nullptr, [&window](void*) { window.coordinator().stopAll(); });
}

} // namespace corvane
