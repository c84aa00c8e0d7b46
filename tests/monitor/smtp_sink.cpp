#include "smtp_sink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace corvane::test {
namespace fs = std::filesystem;

SmtpSink::SmtpSink(const std::string& user, const std::string& password, const std::string& address)
    : server_(fs::path(MONITOR_TEST_DIR) / "smtp_sink.py",
              {{"SINK_USER", user}, {"SINK_PASSWORD", password}, {"SINK_ADDRESS", address}}) {}

int SmtpSink::count() const {
    int n = 0;
    while (fs::exists(server_.dir() / (std::to_string(n + 1) + ".txt"))) ++n;
    return n;
}

std::string SmtpSink::mail(int n, std::chrono::milliseconds limit) const {
    const fs::path file = server_.dir() / (std::to_string(n) + ".txt");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace corvane::test
