// Debian's Prometheus server scraping two endpoints, one plain and one
// with HTTPS and basic auth, until its query API shows every host.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "http_client.h"
#include "support/loopback_port.h"
#include "metrics/auth_file.h"
#include "metrics/metrics_registry.h"
#include "metrics/metrics_server.h"
#include "support/temp_dir.h"
#include "support/test_ca.h"

extern char** environ;

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPrometheus = "/usr/bin/prometheus";

// A program run for the test, its output in `log`; stopped with SIGTERM
// (SIGKILL when it lingers) when the object goes.
class Program {
public:
    Program(const std::vector<std::string>& args, const std::filesystem::path& log) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (!running()) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) std::this_thread::sleep_for(50ms);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
        return pid_ > 0;
    }

private:
    pid_t pid_ = -1;
};

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(MetricsPrometheusServer, ScrapesEveryHostOverHttpAndHttpsWithAuth) {
    if (::access(kPrometheus, X_OK) != 0) GTEST_SKIP() << kPrometheus << " is not installed";
    TestCa ca;
    if (!ca.ready()) GTEST_SKIP() << "openssl did not run";
    const ServerCertificate cert = ca.issue("metrics", {"IP:127.0.0.1"});
    ASSERT_FALSE(cert.chain.empty());
    TempDir dir;
    std::ofstream(dir / "users") << authLine("prometheus", "s3cret") << "\n";

    MetricsRegistry plainHosts("2.6");
    for (const char* host : {"alpha", "beta", "we\"ird"})
        plainHosts.checkDone({host, "ping", host[0] != 'b', 0.002, 1797156000});
    MetricsRegistry securedHosts("2.6");
    securedHosts.checkDone({"gamma", "S:443", true, 0.02, 1797156000});
    MetricsServer plain({"127.0.0.1:0", "", "", ""}, [&] { return plainHosts.render(); });
    MetricsServer secured({"127.0.0.1:0", cert.chain.string(), cert.key.string(), (dir / "users").string()},
                          [&] { return securedHosts.render(); });

    std::ofstream(dir / "prometheus.yml") << "global:\n"
                                             "  scrape_interval: 1s\n"
                                             "  scrape_timeout: 1s\n"
                                             "scrape_configs:\n"
                                             "  - job_name: corvane\n"
                                             "    static_configs:\n"
                                             "      - targets: ['127.0.0.1:"
                                          << plain.port()
                                          << "']\n"
                                             "  - job_name: corvane-secured\n"
                                             "    scheme: https\n"
                                             "    tls_config:\n"
                                             "      ca_file: '"
                                          << ca.certificate().string()
                                          << "'\n"
                                             "    basic_auth:\n"
                                             "      username: prometheus\n"
                                             "      password: s3cret\n"
                                             "    static_configs:\n"
                                             "      - targets: ['127.0.0.1:"
                                          << secured.port() << "']\n";
    const int apiPort = freeLoopbackPort();
    Program prometheus({kPrometheus, "--config.file=" + (dir / "prometheus.yml").string(),
                        "--storage.tsdb.path=" + (dir / "data").string(),
                        "--web.listen-address=127.0.0.1:" + std::to_string(apiPort), "--log.level=warn"},
                       dir / "prometheus.log");
    ASSERT_TRUE(prometheus.running()) << readFile(dir / "prometheus.log");

    // Label values as the query API's JSON writes them.
    const std::vector<std::string> expected = {
        "\"host\":\"alpha\"", "\"host\":\"beta\"", "\"host\":\"we\\\"ird\"", "\"host\":\"gamma\"",
        "\"job\":\"corvane-secured\""};
    const std::string query = "http://127.0.0.1:" + std::to_string(apiPort) + "/api/v1/query?query=corvane_up";
    std::string last;
    bool all = false;
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (!all && std::chrono::steady_clock::now() < end && prometheus.running()) {
        last = httpFetch({query}).body;
        all = true;
        for (const std::string& e : expected) all = all && last.find(e) != std::string::npos;
        if (!all) std::this_thread::sleep_for(250ms);
    }
    EXPECT_TRUE(all) << "last answer: " << last << "\nprometheus said:\n" << readFile(dir / "prometheus.log");
    // beta's last check failed; Prometheus stored the 0.
    const HttpReply down = httpFetch(
        {"http://127.0.0.1:" + std::to_string(apiPort) + "/api/v1/query?query=corvane_up%3D%3D0"});
    EXPECT_NE(down.body.find("\"host\":\"beta\""), std::string::npos) << down.body;
    EXPECT_EQ(down.body.find("\"host\":\"alpha\""), std::string::npos) << down.body;
}
