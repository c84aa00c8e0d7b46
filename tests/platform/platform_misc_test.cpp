#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <thread>

#include "platform/local_time.h"
#include "platform/single_instance.h"
#include "platform/stop_wait.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace std::chrono_literals;

TEST(StopWait, AStopRequestEndsASleepAtOnce) {
    std::stop_source source;
    auto start = std::chrono::steady_clock::now();
    std::thread stopper([&] { std::this_thread::sleep_for(50ms); source.request_stop(); });
    EXPECT_FALSE(sleepFor(20s, source.get_token()));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(sleepFor(1ms, std::stop_token{}));
}

TEST(LocalTime, DateTimeAndZoneFollowTheLocale) {
    ::setenv("TZ", "IST-5:30", 1);
    ::tzset();
    std::setlocale(LC_TIME, "C");
    // 2003-01-02 04:05:06 UTC is 09:35:06 in India.
    auto when = std::chrono::system_clock::from_time_t(1041480306);
    EXPECT_EQ(shortDate(when), "01/02/03");
    EXPECT_EQ(longTime(when), "09:35:06");
    EXPECT_EQ(utcOffsetSeconds(when), 5 * 3600 + 30 * 60);
    ::unsetenv("TZ");
    ::tzset();
}

TEST(SingleInstance, ASecondHolderIsRefusedUntilTheFirstEnds) {
    corvane::test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    auto first = SingleInstanceLock::acquire("corvane2002");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SingleInstanceLock::acquire("corvane2002"), nullptr);
    EXPECT_NE(SingleInstanceLock::acquire("another"), nullptr);
    first.reset();
    EXPECT_NE(SingleInstanceLock::acquire("corvane2002"), nullptr);
}
