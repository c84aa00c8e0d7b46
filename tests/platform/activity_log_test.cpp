#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/activity_log.h"
#include "support/temp_dir.h"

using namespace corvane;
using corvane::test::TempDir;

namespace {
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(ActivityLog, FirstWriteCreatesTheFileWithOneCrlfLine) {
    TempDir dir;
    ActivityLog log(dir / "ping.log");
    log.write(" 1/2/03 10:00:00 127.0.0.1 17 0ms 64");
    EXPECT_EQ(readAll(dir / "ping.log"), " 1/2/03 10:00:00 127.0.0.1 17 0ms 64\r\n");
    log.write("*x No Response");
    EXPECT_EQ(readAll(dir / "ping.log"), " 1/2/03 10:00:00 127.0.0.1 17 0ms 64\r\n*x No Response\r\n");
}

TEST(ActivityLog, ConcurrentWritersNeverInterleave) {
    TempDir dir;
    ActivityLog log(dir / "ping.log");
    const int perThread = 2000;
    const std::string a(300, 'a'), b(300, 'b');
    std::thread ta([&] { for (int i = 0; i < perThread; ++i) log.write(a); });
    std::thread tb([&] { for (int i = 0; i < perThread; ++i) log.write(b); });
    ta.join();
    tb.join();
    std::istringstream lines(readAll(dir / "ping.log"));
    std::string line;
    int as = 0, bs = 0;
    while (std::getline(lines, line)) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        if (line == a) ++as;
        else if (line == b) ++bs;
        else FAIL() << "torn line of length " << line.size();
    }
    EXPECT_EQ(as, perThread);
    EXPECT_EQ(bs, perThread);
}

TEST(ActivityLog, FailedWriteThrowsAndLeavesTheLockFree) {
    TempDir dir;
    std::filesystem::create_directory(dir / "ping.log"); // cannot be opened for writing
    ActivityLog broken(dir / "ping.log");
    EXPECT_THROW(broken.write("line"), std::system_error);
    ActivityLog good(dir / "other.log");
    good.write("still works");
    EXPECT_TRUE(ActivityLog::lock().try_lock());
    ActivityLog::lock().unlock();
}

// The open's own refusals keep their own words: an immutable folder is not
// a file of another user's.
TEST(ActivityLog, RefusalsSayWhatRefused) {
    TempDir dir;
    const auto folder = dir / "immutable";
    std::filesystem::create_directory(folder);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = FS_IMMUTABLE_FL;
    const bool immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    std::string said;
    if (immutable) {
        try {
            ActivityLog(folder / "ping.log").write("line");
        } catch (const std::system_error& e) {
            said = e.what();
        }
        flags = 0;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    ::close(fd);
    if (!immutable) GTEST_SKIP() << "no immutable folders here (needs root and a file system that has them)";
    EXPECT_NE(said.find(std::strerror(EPERM)), std::string::npos) << said;
    EXPECT_EQ(said.find("another user"), std::string::npos) << said;
}

TEST(ActivityLog, StartUpCheckDeletesOnlyALogLargerThanTheLimit) {
    TempDir dir;
    struct Case { std::uintmax_t size; bool deleted; };
    for (Case c : {Case{kActivityLogLimit, false}, Case{kActivityLogLimit + 1, true}, Case{0, false}}) {
        auto file = dir / "ping.log";
        { std::ofstream(file).close(); }
        std::filesystem::resize_file(file, c.size);
        EXPECT_EQ(removeOversizedLog(file), c.deleted) << c.size;
        EXPECT_EQ(std::filesystem::exists(file), !c.deleted) << c.size;
        std::filesystem::remove(file);
    }
    EXPECT_FALSE(removeOversizedLog(dir / "absent.log"));
}
