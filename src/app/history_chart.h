#pragma once
// The chart of one host's check history: the round-trip time over time
// (average line, min-max band for buckets) in milliseconds with the
// decimals the scale needs, failed checks marked in red in a row of their
// own along the top, a time axis fitted to the range.
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QValueAxis>

#include "history/history_reader.h"

namespace corvane {

class HistoryChart : public QChart {
    Q_OBJECT
public:
    explicit HistoryChart(QGraphicsItem* parent = nullptr);

    // Replaces what the chart shows with `series`.
    void show(const HistorySeries& series);

    // Line pieces drawn for the last series (a gap or a failure breaks the line).
    int lineSegments() const { return segments_; }
    int failureMarks() const { return failureMarks_; }
    QValueAxis* roundTripAxis() const { return y_; }

    // More line pieces than this are drawn as one line: the marks still show the failures.
    static constexpr int kMaxSegments = 120;

private:
    // Made once: axes replaced on every show() would leave their old
    // labels on screen until the next event-loop turn.
    QDateTimeAxis* x_;
    QValueAxis* y_;
    QValueAxis* markScale_; // failure marks just above the time axis
    int segments_ = 0;
    int failureMarks_ = 0;
};

} // namespace corvane
