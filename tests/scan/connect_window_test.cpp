// The scan's pace rules: how the window of connects in flight and the
// time-out for silent ports follow what the path shows.
#include <gtest/gtest.h>

#include <chrono>

#include "scan/connect_timeout.h"
#include "scan/connect_window.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using us = std::chrono::microseconds;

TEST(ConnectWindow, GrowsWhileAttemptsEndAsExpectedAndHalvesOncePerLossBurst) {
    ConnectWindow window;
    const int start = window.size();
    EXPECT_EQ(start, std::min(ConnectWindow::kStart, ConnectWindow::kCeiling));
    // Slow start: one more per attempt that ended, so a round doubles it.
    for (int i = 0; i < start; ++i) window.ended();
    EXPECT_EQ(window.size(), std::min(2 * start, ConnectWindow::kCeiling));
    const int before = window.size();
    window.lost(1'000'000, 50'000);
    EXPECT_EQ(window.size(), before / 2);
    // The same burst (within one time-out) cuts no further.
    window.lost(1'020'000, 50'000);
    EXPECT_EQ(window.size(), before / 2);
    // After the cut: about one more per window, not one per attempt.
    for (int i = 0; i < before / 2 + 2; ++i) window.ended();
    EXPECT_EQ(window.size(), before / 2 + 1);
    // Loss again later halves again, never below the floor.
    for (long long t = 2'000'000; t < 40'000'000; t += 100'000) window.lost(t, 50'000);
    EXPECT_EQ(window.size(), ConnectWindow::kMin);
}

TEST(ConnectWindow, NeverPassesItsCeilingAndAFixedCapStays) {
    ConnectWindow window;
    for (int i = 0; i < 100'000; ++i) window.ended();
    EXPECT_LE(window.size(), ConnectWindow::kCeiling);
    EXPECT_LE(window.size(), descriptorsForConnects());
    ConnectWindow fixed(5);
    for (int i = 0; i < 1000; ++i) fixed.ended();
    fixed.lost(1, 1);
    EXPECT_EQ(fixed.size(), 5);
}

TEST(ConnectTimeout, FloorFollowsTheShortestRoundTripAndTheSchedulingDelay) {
    struct Case {
        const char* what;
        us rtt;
        us lateness;
        us expected;
    };
    const Case cases[] = {
        // Steady 20 ms: srtt + 4 x rttvar would be under 40 ms; the floor is two round trips.
        {"20 ms path", 20ms, 0us, 40ms},
        // Loopback: answers in microseconds; the floor is the 10 ms minimum.
        {"loopback", 30us, 0us, ConnectTimeout::kMinFloor},
        // A machine whose waits wake 25 ms late: the floor rises by as much.
        {"busy machine, 20 ms path", 20ms, 25ms, 65ms},
    };
    for (const Case& c : cases) {
        ConnectTimeout timeout;
        EXPECT_EQ(timeout.current(), us(ConnectTimeout::kFirst)) << c.what << ": before any answer";
        if (c.lateness.count()) timeout.noteLateness(c.lateness);
        for (int i = 0; i < 200; ++i) timeout.sample(c.rtt);
        EXPECT_EQ(timeout.current(), c.expected) << c.what;
    }
    ConnectTimeout fixed(300ms);
    fixed.sample(1ms);
    fixed.noteLateness(50ms);
    EXPECT_EQ(fixed.current(), us(300ms));
}

// Round trips that grow well past the shortest mean a queue on the path:
// the window stops growing there instead of filling it.
TEST(ConnectTimeout, TellsAQueueOnThePathFromJitter) {
    ConnectTimeout timeout;
    EXPECT_FALSE(timeout.queueing()) << "nothing measured yet";
    for (int i = 0; i < 50; ++i) timeout.sample(i % 2 ? 20ms : 21ms);
    EXPECT_FALSE(timeout.queueing()) << "a steady path with a little jitter";
    for (int i = 0; i < 50; ++i) timeout.sample(45ms);
    EXPECT_TRUE(timeout.queueing()) << "round trips twice the shortest";
    for (int i = 0; i < 50; ++i) timeout.sample(20ms);
    EXPECT_FALSE(timeout.queueing()) << "the queue drained";
    ConnectTimeout loopback;
    for (int i = 0; i < 50; ++i) loopback.sample(i % 2 ? 20us : 300us);
    EXPECT_FALSE(loopback.queueing()) << "microseconds of jitter on loopback";
}

} // namespace
} // namespace corvane
