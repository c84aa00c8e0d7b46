#pragma once
// How many connects a scan keeps in flight: a window that follows the path,
// in the manner of TCP's congestion control. It starts at the platform's
// old fixed 351, doubles each round while attempts end as expected (an
// answer, or the silence of a port that never answers), and then grows by
// one per window. The round trips tell a queue on the path
// (ConnectTimeout::queueing): while one fills, the window holds instead of
// growing, and a second try that gets the answer the first did not (loss)
// halves it, once per time-out, so one burst halves it once. Loss while
// the round trips stay at their shortest is the wire's own, which a smaller
// window would not save, and leaves it as it is. Bounded below by kMin and
// above by the smaller of the ceiling and what the descriptor limit
// allows. Safe to share between threads.
#include <mutex>

#include "scan/connect_timeout.h"

namespace corvane {

class ConnectWindow {
public:
    static constexpr int kStart = 351;
    static constexpr int kMin = 32;
    // 2,048 SYNs in flight: at the shortest time-out (20 ms) at most about
    // 100,000 a second, some 50 Mbit/s, 5 % of a gigabit LAN, and far below
    // what a small router's connection table holds; enough that a path of
    // 20 ms with a firewall that drops is scanned in seconds.
    static constexpr int kCeiling = 2048;

    // `fixedCap` > 0: the window stays there (an operator's or a test's cap).
    explicit ConnectWindow(int fixedCap = 0);

    int size() const;
    // An attempt ended: answered or silent. `answeredOnRetry`: an answer
    // came to a second try only, so the first was lost. What that means for
    // the window follows from the round trips `timeout` measured (above).
    void attemptEnded(bool answeredOnRetry, const ConnectTimeout& timeout);

    // The two steps attemptEnded takes.
    // An attempt ended as expected: refused, connected or silent.
    void ended();
    // An answer came to a second try only: the first was lost.
    // `now` and `timeout` in microseconds of a steady clock.
    void lost(long long now, long long timeout);

private:
    mutable std::mutex mutex_;
    bool fixed_;
    int limit_;
    double window_;
    double threshold_;
    long long lastCut_ = -1;
};

// Raises this process's soft descriptor limit to its hard one, once, and
// gives how many connects may be in flight with a reserve kept for the
// rest of the program.
int descriptorsForConnects();

} // namespace corvane
