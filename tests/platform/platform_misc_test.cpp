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

#include "platform/whole_number.h"

TEST(WholeNumber, EachFormAcceptsWhatItsReadersAccept) {
    using corvane::NumberForm;
    using corvane::parseWhole;
    const NumberForm box{};                                                      // option boxes
    const NumberForm leading{.leadingBlanks = true, .trailingBlanks = false, .anyWhitespace = true};
    const NumberForm digits{.leadingBlanks = false, .trailingBlanks = false, .sign = false, .maxDigits = 18};
    struct Case {
        const char* text;
        const NumberForm* form;
        std::optional<long long> want;
    };
    const Case cases[] = {
        {"    1", &box, 1},          {" -12 ", &box, -12},          {"+7", &box, 7},
        {"", &box, std::nullopt},    {"  ", &box, std::nullopt},    {"1 2", &box, std::nullopt},
        {"-", &box, std::nullopt},   {"1234567890", &box, std::nullopt}, {"123456789", &box, 123456789},
        {"\t5", &box, std::nullopt}, {"\t5", &leading, 5},          {"5 ", &leading, std::nullopt},
        {"25", &digits, 25},         {"+25", &digits, std::nullopt}, {" 25", &digits, std::nullopt},
        {"999999999999999999", &digits, 999999999999999999LL},     {"0x10", &digits, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseWhole(c.text, *c.form), c.want) << '"' << c.text << '"';
}
