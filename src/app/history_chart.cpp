#include "history_chart.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

#include <QtCharts/QAreaSeries>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

namespace corvane {

namespace {
const QColor kLineColor(0x1f, 0x6f, 0xb4);
const QColor kBandColor(0x1f, 0x6f, 0xb4, 60);
const QColor kFailureColor(0xd0, 0x1c, 0x1c);
// Failed checks have no round trip: they are marked in a row of their own
// along the top of the plot, apart from the successes at 0 ms below.
constexpr qreal kFailureRow = 0.97;

// Runs of buckets with a round-trip time and no gap wider than `maxGap`.
std::vector<std::pair<size_t, size_t>> runs(const std::vector<HistoryBucket>& b, std::int64_t maxGap) {
    std::vector<std::pair<size_t, size_t>> out;
    size_t start = 0;
    bool open = false;
    for (size_t i = 0; i < b.size(); ++i) {
        const bool usable = b[i].rttAvg.has_value();
        const bool joins = open && usable && b[i].startMs - b[i - 1].startMs <= maxGap;
        if (open && !joins) {
            out.emplace_back(start, i);
            open = false;
        }
        if (usable && !open) {
            start = i;
            open = true;
        }
    }
    if (open) out.emplace_back(start, b.size());
    return out;
}

std::int64_t typicalStep(const HistorySeries& s) {
    if (s.bucketMs > 0) return s.bucketMs;
    std::vector<std::int64_t> steps;
    for (size_t i = 1; i < s.buckets.size(); ++i) steps.push_back(s.buckets[i].startMs - s.buckets[i - 1].startMs);
    if (steps.empty()) return 2000;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return std::max<std::int64_t>(steps[steps.size() / 2], 1);
}

// Enough decimals that neighbouring labels differ ("0.2, 0.4", not "0, 0").
int labelDecimals(double min, double max, int ticks) {
    const double step = ticks > 1 ? (max - min) / (ticks - 1) : max - min;
    if (step <= 0) return 0;
    return std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, 3);
}

QString timeFormat(std::int64_t spanMs) {
    if (spanMs <= 3 * 3600 * 1000LL) return QStringLiteral("HH:mm");
    if (spanMs <= 2 * 86400 * 1000LL) return QStringLiteral("ddd HH:mm");
    if (spanMs <= 10 * 86400 * 1000LL) return QStringLiteral("ddd d MMM");
    return QStringLiteral("d MMM");
}
} // namespace

HistoryChart::HistoryChart(QGraphicsItem* parent)
    : QChart(parent), x_(new QDateTimeAxis), y_(new QValueAxis), markScale_(new QValueAxis) {
    setMargins(QMargins(4, 4, 8, 4));
    legend()->setAlignment(Qt::AlignBottom);
    setBackgroundRoundness(0);
    addAxis(x_, Qt::AlignBottom);
    y_->setTitleText(tr("Round trip (ms)"));
    y_->setLabelFormat(QStringLiteral("%.0f"));
    addAxis(y_, Qt::AlignLeft);
    // The marks sit just above the time axis on a scale of their own, so
    // they are never cut in half by the plot's edge.
    markScale_->setRange(0, 1);
    markScale_->setVisible(false);
    addAxis(markScale_, Qt::AlignRight);
}

void HistoryChart::show(const HistorySeries& s) {
    removeAllSeries();
    segments_ = 0;
    failureMarks_ = 0;
    QDateTimeAxis* x = x_;
    QValueAxis* y = y_;
    x->setFormat(timeFormat(s.toMs - s.fromMs));
    // A week gets one tick a day; the other ranges divide into six.
    x->setTickCount(s.toMs - s.fromMs == 7 * 86400 * 1000LL ? 8 : 7);
    x->setRange(QDateTime::fromMSecsSinceEpoch(s.fromMs), QDateTime::fromMSecsSinceEpoch(s.toMs));

    double top = 0;
    for (const HistoryBucket& b : s.buckets)
        if (b.rttMax) top = std::max(top, *b.rttMax);
    // A LAN's round trips are fractions of a millisecond: the scale follows them.
    y->setRange(0, top > 0 ? top * 1.15 : 1);
    y->applyNiceNumbers();
    if (y->min() < 0) y->setMin(0);
    y->setLabelFormat(QStringLiteral("%.%1f").arg(labelDecimals(y->min(), y->max(), y->tickCount())));

    auto attach = [&](QAbstractSeries* series, bool inLegend) {
        addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
        if (!inLegend)
            for (QLegendMarker* m : legend()->markers(series)) m->setVisible(false);
    };

    auto pieces = runs(s.buckets, typicalStep(s) * 5 / 2);
    if (static_cast<int>(pieces.size()) > kMaxSegments) {
        // Too broken up to draw piece by piece: one line through every point.
        size_t first = pieces.front().first, last = pieces.back().second;
        pieces = {{first, last}};
    }
    bool firstPiece = true;
    for (auto [from, to] : pieces) {
        QList<QPointF> points, lows, highs;
        for (size_t i = from; i < to; ++i) {
            const HistoryBucket& b = s.buckets[i];
            if (!b.rttAvg) continue;
            const qreal t = static_cast<qreal>(b.startMs + s.bucketMs / 2);
            points.append({t, *b.rttAvg});
            lows.append({t, *b.rttMin});
            highs.append({t, *b.rttMax});
        }
        if (points.isEmpty()) continue;
        if (s.bucketMs > 0) {
            auto* band = new QAreaSeries;
            // The area does not own its edges; as its children they go with it
            // when the next range clears the chart.
            auto* upper = new QLineSeries(band);
            auto* lower = new QLineSeries(band);
            upper->replace(highs);
            lower->replace(lows);
            band->setUpperSeries(upper);
            band->setLowerSeries(lower);
            band->setName(tr("Lowest to highest"));
            band->setColor(kBandColor);
            band->setBorderColor(Qt::transparent);
            attach(band, firstPiece);
        }
        auto* avg = new QLineSeries;
        avg->setName(s.bucketMs ? tr("Average round trip") : tr("Round trip"));
        avg->setPen(QPen(kLineColor, 1.5));
        avg->replace(points);
        attach(avg, firstPiece);
        firstPiece = false;
        ++segments_;
    }

    auto* failed = new QScatterSeries;
    failed->setName(tr("Failed checks"));
    failed->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    failed->setMarkerSize(7);
    failed->setColor(kFailureColor);
    failed->setBorderColor(kFailureColor);
    QList<QPointF> marks;
    for (const HistoryBucket& b : s.buckets)
        if (b.failures > 0) marks.append({static_cast<qreal>(b.startMs + s.bucketMs / 2), kFailureRow});
    failed->replace(marks);
    failureMarks_ = static_cast<int>(marks.size());
    addSeries(failed);
    failed->attachAxis(x);
    failed->attachAxis(markScale_);
}

} // namespace corvane
