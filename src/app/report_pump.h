#pragma once
// The window's end of the coordinator's outlet: every job's reports reach
// the UI thread here, a batch per event-loop turn, and go to `apply`.
//
// The jobs report far faster than a window can redraw (the UDP scan gives
// 65,536 results in a fraction of a second), so a drain follows the first
// report after the last drain by a short pace, never one event per report.
#include <chrono>
#include <functional>
#include <vector>

#include <QObject>

#include "coordinator/outlet.h"

namespace corvane {

class ReportPump : public QObject {
    Q_OBJECT
public:
    using Apply = std::function<void(const std::vector<Report>&)>;
    // Create on the UI thread, before any job starts.
    ReportPump(Outlet& outlet, Apply apply, QObject* parent = nullptr);
    ~ReportPump() override;

    // On a two-core machine the scan's loops need both cores, and waking the
    // window for every batch slowed the scan by a fifth. Still far quicker
    // than the eye.
    static constexpr std::chrono::milliseconds kPace{10};

private:
    void drain();

    Outlet& outlet_;
};

} // namespace corvane
