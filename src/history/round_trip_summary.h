#pragma once
// The round trips of a shown range in three figures, for readers who
// cannot see the chart: the newest one, the lowest and the highest.
#include <optional>

#include "history_reader.h"

namespace corvane {

struct RoundTripSummary {
    std::optional<double> lastMs, lowestMs, highestMs; // none without a round trip in the range
};

RoundTripSummary summarizeRoundTrips(const HistorySeries& series);

} // namespace corvane
