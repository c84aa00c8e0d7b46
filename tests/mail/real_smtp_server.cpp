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

RealSmtpServer::RealSmtpServer(const std::string& user, const std::string& password) {
    char pattern[] = "/tmp/mail-server-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    dir_ = pattern;
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string log = (dir_ / "server.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("FIXTURE_USER=" + user);
    env.push_back("FIXTURE_PASSWORD=" + password);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string python = "/usr/bin/python3";
    std::string script = std::string(MAIL_FIXTURE_DIR) + "/smtp_server_fixture.py";
    std::string outdir = dir_.string();
    char* argv[] = {python.data(), script.data(), outdir.data(), nullptr};
    int rc = ::posix_spawn(&pid_, python.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdinFd_ = in[1];
    if (rc != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // Wait for "PORT n"; the interpreter starts in well under the limit.
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) continue;
        char buf[128];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (got.rfind("PORT ", 0) == 0) port_ = static_cast<std::uint16_t>(std::atoi(got.c_str() + 5));
}

RealSmtpServer::~RealSmtpServer() {
    if (stdinFd_ >= 0) ::close(stdinFd_); // the server ends when its stdin closes
    if (pid_ > 0) {
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 100 && !ended; ++i) {
            ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

int RealSmtpServer::count() const {
    int n = 0;
    while (fs::is_directory(dir_ / ("msg" + std::to_string(n + 1)))) ++n;
    return n;
}

bool RealSmtpServer::mail(int n, ReceivedMail& out, std::chrono::milliseconds limit) {
    const fs::path d = dir_ / ("msg" + std::to_string(n));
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
