#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/local_time.h"
#include "platform/single_instance.h"
#include "platform/stop_wait.h"
#include "platform/terminal_text.h"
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

// Without a runtime folder the lock goes in a folder of our own in the temp
// directory; one that someone else could have made or can change is refused.
class FallbackLockFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* run = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = run;
        if (const char* tmp = std::getenv("TMPDIR")) savedTmp_ = tmp;
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("TMPDIR", temp_.path().c_str(), 1);
    }
    void TearDown() override {
        if (savedRuntime_) ::setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        if (savedTmp_) ::setenv("TMPDIR", savedTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
    }
    std::filesystem::path folder() const { return temp_ / ("corvane-" + std::to_string(::geteuid())); }

    // The refusal's text, or "" when the lock was taken.
    std::string refusal() {
        try {
            auto lock = SingleInstanceLock::acquire("corvane2002");
            return lock ? "" : "held elsewhere";
        } catch (const InstanceLockError& e) {
            return e.what();
        }
    }

    corvane::test::TempDir temp_;
    std::optional<std::string> savedRuntime_, savedTmp_;
};

TEST_F(FallbackLockFolder, IsMadePrivateAndHoldsTheLock) {
    auto first = SingleInstanceLock::acquire("corvane2002");
    ASSERT_NE(first, nullptr);
    struct stat st {};
    ASSERT_EQ(::lstat(folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(SingleInstanceLock::acquire("corvane2002"), nullptr);
}

TEST_F(FallbackLockFolder, UnsafeFoldersAndLockFilesAreRefusedWithAReason) {
    const passwd* nobody = ::getpwnam("nobody");
    const bool root = ::geteuid() == 0 && nobody;
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> plant;
        const char* reason;
        bool needsRoot;
    };
    const Case cases[] = {
        {"writable by others", [](auto& f) { std::filesystem::create_directory(f); ::chmod(f.c_str(), 0777); },
         "can be written by others", false},
        {"writable by the group", [](auto& f) { std::filesystem::create_directory(f); ::chmod(f.c_str(), 0770); },
         "can be written by others", false},
        {"a link to a private folder",
         [this](auto& f) {
             std::filesystem::create_directory(temp_ / "elsewhere");
             ::chmod((temp_ / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(temp_ / "elsewhere", f);
         },
         "is a link", false},
        {"a lock file that is a link",
         [this](auto& f) {
             std::filesystem::create_directory(f);
             ::chmod(f.c_str(), 0700);
             std::ofstream(temp_ / "victim") << "kept";
             std::filesystem::create_symlink(temp_ / "victim", f / "corvane2002.lock");
         },
         "is a link", false},
        {"another user's folder",
         [nobody](auto& f) {
             std::filesystem::create_directory(f);
             ::chmod(f.c_str(), 0700);
             [[maybe_unused]] int rc = ::chown(f.c_str(), nobody->pw_uid, nobody->pw_gid);
         },
         "belongs to another user", true},
        {"another user's lock file, 0644",
         [nobody](auto& f) {
             std::filesystem::create_directory(f);
             ::chmod(f.c_str(), 0700);
             std::ofstream(f / "corvane2002.lock");
             ::chmod((f / "corvane2002.lock").c_str(), 0644);
             [[maybe_unused]] int rc = ::chown((f / "corvane2002.lock").c_str(), nobody->pw_uid, nobody->pw_gid);
         },
         "belongs to another user", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue; // only root can hand a folder to another user
        std::filesystem::remove_all(folder());
        c.plant(folder());
        const std::string text = refusal();
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("not started"), std::string::npos) << text;
    }
    if (std::filesystem::exists(temp_ / "victim")) {
        std::ifstream in(temp_ / "victim");
        std::string kept;
        in >> kept;
        EXPECT_EQ(kept, "kept");
    }
    // Once the folder is ours and private again, the lock is taken.
    std::filesystem::remove_all(folder());
    EXPECT_EQ(refusal(), "");
}

TEST(TerminalText, ControlCharactersAreShownEscaped) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"plain text, tab\tand lines\r\nend\n", "plain text, tab\tand lines\r\nend\n"},
        {"\x1b]0;title\x07\x1b[2J\x1b[31mred", "\\x1b]0;title\\x07\\x1b[2J\\x1b[31mred"},
        {"over\rwrite", "over\\x0dwrite"}, // a carriage return that ends no line
        {"end\r", "end\\x0d"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"}, // UTF-8 kept
        {"\xc2\x9b" "2J", "\\xc2\\x9b2J"},  // C1 CSI in UTF-8
        {"\x9b" "2J \xe9t\xe9", "\\x9b2J \\xe9t\\xe9"}, // lone bytes, C1 or Latin-1: none goes out raw
        {"\xe2\x82 ", "\\xe2\\x82 "},      // a cut sequence, byte by byte
        {"\xff\xfe\xc0\xaf", "\\xff\\xfe\\xc0\\xaf"}, // never UTF-8; an overlong slash
        // Bidirectional controls would show "exe.txt" for a file named "txt.exe".
        {"a\xe2\x80\xae" "b", "a\\xe2\\x80\\xaeb"},      // U+202E right-to-left override
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"}, // U+2066 ... U+2069 isolates
        {"\xe2\x80\x8f\xd8\x9c", "\\xe2\\x80\\x8f\\xd8\\x9c"},       // U+200F, U+061C marks
        {"\xe2\x80\x8b\xe2\x80\x94", "\xe2\x80\x8b\xe2\x80\x94"},     // U+200B, U+2014 stay
    };
    for (const Case& c : cases) EXPECT_EQ(terminalText(c.in), c.out) << c.in;
    // A field of one line keeps to its line.
    EXPECT_EQ(terminalText("a\tb\r\nc\n\x1b[2J", true), "a\\x09b\\x0d\\x0ac\\x0a\\x1b[2J");
}
