#pragma once
// How long the history keeps checks and how large it may grow. Applied by
// the recorder's thread a small step at a time, between batches.
#include <chrono>
#include <cstdint>

namespace corvane {

struct RetentionRule {
    std::chrono::milliseconds maxAge = std::chrono::days(90);
    // Live pages of the file (free pages not counted); beyond it the oldest
    // checks go whatever their age.
    std::uint64_t maxBytes = 1024ull * 1024 * 1024;
    // Checks deleted per step; a step takes a few milliseconds.
    int rowsPerStep = 5000;
    // Free pages handed back to the file system per step.
    int pagesPerStep = 2048;
};

} // namespace corvane
