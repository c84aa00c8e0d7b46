#include "round_trip_summary.h"

#include <algorithm>

namespace corvane {

RoundTripSummary summarizeRoundTrips(const HistorySeries& series) {
    RoundTripSummary s;
    for (const HistoryBucket& b : series.buckets) {
        // A bucket of checks keeps its mean as the newest figure: the view
        // shows that point last.
        if (b.rttAvg) s.lastMs = b.rttAvg;
        if (b.rttMin) s.lowestMs = s.lowestMs ? std::min(*s.lowestMs, *b.rttMin) : *b.rttMin;
        if (b.rttMax) s.highestMs = s.highestMs ? std::max(*s.highestMs, *b.rttMax) : *b.rttMax;
    }
    return s;
}

} // namespace corvane
