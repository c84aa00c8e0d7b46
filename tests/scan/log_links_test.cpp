// The three files written in the working folder ("ping.log", "port.log",
// "service.log") against a link planted where they go by another user, in
// a folder where the operator cannot remove it. Root plays that other user
// and plants the links; the operator is "nobody", in a child process. The
// folder is not a sticky one, so the kernel's own link protections (which
// cover sticky folders only) play no part: only the program's checks do.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/activity_log.h"
#include "platform/desktop.h"
#include "scan/port_report.h"
#include "scan/service_scan.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"

namespace corvane {
namespace {

std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

class NullServiceSink : public ServiceScanSink {
public:
    void setRowCount(int) override {}
    void setCell(int, int, const std::string&) override {}
    void scanCompleted() override {}
};

// Runs `writer` in a child process as "nobody" in `folder`; true when the
// writer returned true there.
bool asNobody(const std::filesystem::path& folder, const std::function<bool()>& writer) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool ok = ::setgid(nobody->pw_gid) == 0 && ::setuid(nobody->pw_uid) == 0 &&
                        ::chdir(folder.c_str()) == 0 && writer();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What each writer does with its file, and how it says it could not.
struct LogWriter {
    const char* name;
    std::function<bool()> refusedWithError; // runs in the working folder
};

const LogWriter kWriters[] = {
    {"ping.log",
     [] {
         try {
             ActivityLog("ping.log").write(" a line");
         } catch (const std::system_error&) {
             return true; // the writer's error path: an input/output error
         }
         return false;
     }},
    {"port.log",
     [] {
         RecordingOpener opener;
         PortScanLists lists;
         const PortReportSaved saved = savePortReport(".", "127.0.0.1", lists, std::chrono::system_clock::now(), opener);
         return !saved.written && saved.error.rfind("I/O error: ", 0) == 0 && opener.opened().empty();
     }},
    {"service.log",
     [] {
         NullServiceSink sink;
         RecordingOpener opener;
         ServiceScanJob job{checkServiceRange("127", "0", "0", "1", "1").range, {}};
         return runServiceScan(job, sink, &opener, {}) == ServiceScanEnd::LogNotCreated && opener.opened().empty();
     }},
};

class PlantedLink : public ::testing::TestWithParam<bool> {};

TEST_P(PlantedLink, TheTargetIsUnchangedAndTheErrorReported) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to play the other user";
    const bool symbolic = GetParam();
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const auto shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0755);
    for (const LogWriter& w : kWriters) {
        SCOPED_TRACE(w.name);
        // A file of root's that anyone may write: only the program's own
        // checks keep it from being written through the link.
        const auto target = dir / (std::string("target-") + w.name);
        std::ofstream(target) << "root's own text\n";
        ::chmod(target.c_str(), 0666);
        const auto link = shared / w.name;
        if (symbolic)
            std::filesystem::create_symlink(target, link);
        else
            std::filesystem::create_hard_link(target, link);

        EXPECT_TRUE(asNobody(shared, w.refusedWithError));
        EXPECT_EQ(contents(target), "root's own text\n");
        EXPECT_TRUE(std::filesystem::is_symlink(link) || std::filesystem::exists(link));
    }
}

INSTANTIATE_TEST_SUITE_P(SymbolicAndHard, PlantedLink, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Symbolic" : "Hard"; });

// The simplest case needs no second user: the log's own name is a link.
TEST(ActivityLogLink, ALinkInPlaceOfTheLogIsNotFollowed) {
    test::TempDir dir;
    std::ofstream(dir / "target") << "kept\n";
    std::filesystem::create_symlink(dir / "target", dir / "ping.log");
    try {
        ActivityLog(dir / "ping.log").write(" a line");
        ADD_FAILURE() << "the write went through";
    } catch (const std::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(contents(dir / "target"), "kept\n");
}

// Our own files are still written as before: appended, and created when missing.
TEST(ActivityLogLink, OurOwnLogIsAppendedTo) {
    test::TempDir dir;
    ActivityLog log(dir / "ping.log");
    log.write("one");
    log.write("two");
    EXPECT_EQ(contents(dir / "ping.log"), "one\r\ntwo\r\n");
}

} // namespace
} // namespace corvane
