#include "webhook_sink.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace corvane::test {
namespace fs = std::filesystem;

WebhookSink::WebhookSink(const std::vector<std::pair<std::string, std::string>>& extra)
    : server_(fs::path(MONITOR_TEST_DIR) / "webhook_sink.py", extra) {}

std::string recorded(const PythonFixture& fixture, int n, std::chrono::milliseconds limit) {
    const fs::path file = fixture.dir() / (std::to_string(n) + ".txt");
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() >= deadline) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string WebhookSink::request(int n, std::chrono::milliseconds limit) const { return recorded(server_, n, limit); }

int WebhookSink::count() const {
    int n = 0;
    while (fs::exists(server_.dir() / (std::to_string(n + 1) + ".txt"))) ++n;
    return n;
}

} // namespace corvane::test
