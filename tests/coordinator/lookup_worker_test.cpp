// The look-up worker: answers come back as steps on the front end's
// thread, in order; stopping never waits for a look-up under way, and
// nothing of it arrives afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "coordinator/lookup_worker.h"
#include "support/eventually.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {
struct FrontEnd {
    Runs runs;
    Outlet outlet{runs};
    std::atomic<int> wakes{0};
    FrontEnd() {
        outlet.attach([](const std::vector<Report>&) {}, [this] { ++wakes; });
    }
    void drain() {
        while (outlet.drain()) {
        }
    }
};
} // namespace

TEST(LookupWorker, AnswersRunOnTheFrontEndsThreadInOrder) {
    FrontEnd f;
    LookupWorker worker(f.outlet);
    std::vector<int> done;
    std::thread::id lookedUpOn;
    for (int i = 0; i < 3; ++i)
        worker.run([&, i]() -> std::function<void()> {
            lookedUpOn = std::this_thread::get_id();
            return [&done, i] { done.push_back(i); };
        });
    ASSERT_TRUE(test::eventually([&] {
        f.drain();
        return done.size() == 3;
    }));
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(lookedUpOn, std::this_thread::get_id());
}

TEST(LookupWorker, StopDoesNotWaitForALookUpUnderWay) {
    FrontEnd f;
    std::atomic<bool> lookingUp{false}, answered{false};
    bool stepRan = false;
    {
        LookupWorker worker(f.outlet);
        worker.run([&]() -> std::function<void()> {
            lookingUp = true;
            std::this_thread::sleep_for(500ms); // a name server that takes its time
            answered = true;
            return [&stepRan] { stepRan = true; };
        });
        ASSERT_TRUE(test::eventually([&] { return lookingUp.load(); }));
        const auto before = std::chrono::steady_clock::now();
        worker.stop();
        EXPECT_LT(std::chrono::steady_clock::now() - before, 400ms) << "stop waited for the look-up";
    }
    ASSERT_TRUE(test::eventually([&] { return answered.load(); }));
    std::this_thread::sleep_for(20ms);
    f.drain();
    EXPECT_FALSE(stepRan);
}
