#include "real_smtp_server.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace corvane::test {
namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}
} // namespace

namespace {
std::vector<std::pair<std::string, std::string>> fixtureEnvironment(
    const std::string& user, const std::string& password,
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::pair<std::string, std::string>> env{{"FIXTURE_USER", user}, {"FIXTURE_PASSWORD", password}};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}
} // namespace

RealSmtpServer::RealSmtpServer(const std::string& user, const std::string& password,
                               const std::vector<std::pair<std::string, std::string>>& extra)
    : server_(fs::path(MAIL_FIXTURE_DIR) / "smtp_server_fixture.py", fixtureEnvironment(user, password, extra)) {}

std::vector<std::string> RealSmtpServer::events() const { return splitLines(readFile(server_.dir() / "events")); }

int RealSmtpServer::count() const {
    int n = 0;
    while (fs::is_directory(server_.dir() / ("msg" + std::to_string(n + 1)))) ++n;
    return n;
}

bool RealSmtpServer::mail(int n, ReceivedMail& out, std::chrono::milliseconds limit) {
    const fs::path d = server_.dir() / ("msg" + std::to_string(n));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::is_directory(d)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    out = {};
    out.envelope = splitLines(readFile(d / "envelope"));
    out.raw = readFile(d / "raw.eml");
    for (auto& line : splitLines(readFile(d / "headers"))) {
        size_t colon = line.find(": ");
        if (colon != std::string::npos) out.headers.emplace(line.substr(0, colon), line.substr(colon + 2));
    }
    out.text = readFile(d / "text.bin");
    for (int i = 1; fs::exists(d / ("attach" + std::to_string(i) + ".bin")); ++i) {
        const std::string stem = "attach" + std::to_string(i);
        out.attachments.push_back({readFile(d / (stem + ".name")), readFile(d / (stem + ".type")),
                                   readFile(d / (stem + ".bin"))});
    }
    return true;
}

} // namespace corvane::test
