#pragma once
// The window's end of the coordinator's outlet: every job's reports reach
// the UI thread here, a batch per event-loop turn, and go to `apply`.
//
// A few reports at a time (a ping row, a grid cell) are handed over on the
// next turn. A flood (the TCP scan's results) is paced: after a large
// batch the next drain waits kPace, so the window leaves the cores to the
// scan and still keeps far ahead of the eye.
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include <QElapsedTimer>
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
    // window for every batch slowed the scan by a fifth.
    static constexpr std::chrono::milliseconds kPace{10};
    // A batch this large counts as a flood.
    static constexpr std::size_t kFloodBatch = 256;

private:
    void schedule();
    void drain();

    Outlet& outlet_;
    QElapsedTimer sinceDrain_;
    std::size_t lastBatch_ = 0;
    bool timerRunning_ = false;
};

} // namespace corvane
