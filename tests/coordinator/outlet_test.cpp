// The outlet: reports of a stopped run never reach the front end, a
// command's own report arrives before it returns, and reports from job
// threads arrive in order, in batches, after a wake.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "coordinator/outlet.h"

using namespace corvane;

namespace {

struct FrontEnd {
    RunGate gate;
    Runs runs;
    Outlet outlet{runs};
    std::vector<std::string> shown;
    std::vector<size_t> batches;
    std::atomic<int> wakes{0};
    FrontEnd() {
        runs.track(Job::Monitor, [this] { return gate.current(); });
        outlet.attach(
            [this](const std::vector<Report>& reports) {
                batches.push_back(reports.size());
                for (const Report& r : reports) shown.push_back(std::get<event::SystemLabel>(r.event).text);
            },
            [this] { ++wakes; });
    }
    void post(Epoch run, std::string text) { outlet.post({Job::Monitor, run}, event::SystemLabel{std::move(text)}); }
};

} // namespace

TEST(Outlet, AStoppedRunsReportsAreLeftOutWhereverTheyWait) {
    FrontEnd f;
    const Epoch old = f.gate.current();
    std::thread job([&] {
        f.post(old, "a");
        f.post(old, "b");
    });
    job.join();
    EXPECT_EQ(f.wakes.load(), 1); // one wake for the batch, not one per report
    EXPECT_TRUE(f.shown.empty()); // nothing before the front end drains
    const Epoch current = f.gate.advance(); // Stop
    std::thread late([&] {
        f.post(old, "c");
        f.post(current, "d");
    });
    late.join();
    while (f.outlet.drain()) {
    }
    EXPECT_EQ(f.shown, std::vector<std::string>({"d"}));
}

TEST(Outlet, ACommandsOwnReportArrivesBeforeItReturnsAfterThoseWaiting) {
    FrontEnd f;
    std::thread job([&] { f.post(f.gate.current(), "from the job"); });
    job.join();
    f.post(f.gate.current(), "from the command"); // the front end's own thread
    EXPECT_EQ(f.shown, std::vector<std::string>({"from the job", "from the command"}));
}

TEST(Outlet, AFloodIsHandedOverInBoundedBatchesInOrderAndTapsSeeEverything) {
    FrontEnd f;
    std::atomic<size_t> tapped{0};
    f.outlet.subscribe([&](const Report&) { ++tapped; });
    const size_t total = Outlet::kReportsPerTurn * 2 + 7;
    std::thread job([&] {
        for (size_t i = 0; i < total; ++i) f.post(f.gate.current(), std::to_string(i));
    });
    job.join();
    int turns = 1;
    while (f.outlet.drain()) ++turns;
    EXPECT_EQ(turns, 3);
    ASSERT_EQ(f.shown.size(), total);
    for (size_t i = 0; i < total; ++i) ASSERT_EQ(f.shown[i], std::to_string(i));
    for (size_t b : f.batches) EXPECT_LE(b, Outlet::kReportsPerTurn);
    EXPECT_EQ(tapped.load(), total);
}

// A step handed back from another thread runs on the front end's thread at
// its next drain, after a wake, before the reports waiting then; after
// detach nothing runs.
TEST(Outlet, AResumedStepRunsOnTheFrontEndsThreadAtItsDrain) {
    FrontEnd f;
    const auto here = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread job([&] {
        f.post(f.gate.current(), "report");
        f.outlet.resume([&] {
            ranOn = std::this_thread::get_id();
            f.shown.push_back("step");
        });
    });
    job.join();
    EXPECT_GE(f.wakes.load(), 1);
    EXPECT_TRUE(f.shown.empty());
    while (f.outlet.drain()) {
    }
    EXPECT_EQ(ranOn, here);
    EXPECT_EQ(f.shown, (std::vector<std::string>{"step", "report"}));

    f.outlet.detach();
    bool ran = false;
    std::thread late([&] { f.outlet.resume([&] { ran = true; }); });
    late.join();
    f.outlet.drain();
    EXPECT_FALSE(ran);
}
