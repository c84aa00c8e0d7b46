// The desktop opener tells about a target xdg-open could not open; a
// stand-in xdg-open on PATH plays the desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/desktop.h"
#include "support/temp_dir.h"

using namespace corvane;
using namespace std::chrono_literals;

namespace {

// xdg-open ending with `exitCode` first on PATH while the object lives.
class StandInOpener {
public:
    explicit StandInOpener(int exitCode, const char* before = "")
        : oldPath_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        const auto script = dir_ / "xdg-open";
        std::ofstream(script) << "#!/bin/sh\n" << before << "exit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        ::setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
    }
    ~StandInOpener() { ::setenv("PATH", oldPath_.c_str(), 1); }

private:
    test::TempDir dir_;
    std::string oldPath_;
};

struct Failures {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> targets;
    void add(const std::string& t) {
        std::lock_guard lock(mutex);
        targets.push_back(t);
        changed.notify_all();
    }
    bool waitFor(size_t n, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return targets.size() >= n; });
    }
};

} // namespace

TEST(DesktopOpener, AFailedOpenIsReportedWithItsTarget) {
    for (int code : {2, 3, 4}) {
        StandInOpener standIn(code);
        Failures failures;
        DesktopOpener opener;
        opener.onFailure([&](const std::string& t) { failures.add(t); });
        EXPECT_TRUE(opener.open("/tmp/some folder/port.log"));
        ASSERT_TRUE(failures.waitFor(1, 10s)) << "exit code " << code;
        EXPECT_EQ(failures.targets, std::vector<std::string>({"/tmp/some folder/port.log"}));
    }
}

TEST(DesktopOpener, ASuccessfulOpenOrAGoneHandlerReportsNothing) {
    StandInOpener standIn(0);
    Failures failures;
    {
        DesktopOpener opener;
        opener.onFailure([&](const std::string& t) { failures.add(t); });
        EXPECT_TRUE(opener.open("/tmp/ping.log"));
        EXPECT_FALSE(failures.waitFor(1, 500ms));
    }
    StandInOpener failing(3, "sleep 0.5\n");
    {
        DesktopOpener opener;
        opener.onFailure([&](const std::string& t) { failures.add(t); });
        opener.open("/tmp/ping.log");
    } // gone before xdg-open has ended: its failure reaches no one
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(failures.targets.empty());
}
