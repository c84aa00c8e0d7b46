#pragma once
// The HTTP endpoint Prometheus scrapes: GET /metrics answers with what
// `render` returns. libmicrohttpd runs it on a thread of its own, so a slow
// or stuck client never holds up the monitor.
#include <functional>
#include <memory>
#include <string>

namespace corvane {

struct MetricsEndpoint {
    // "127.0.0.1:9469", "[::1]:9469", "localhost:9469"; port 0 takes a free one.
    std::string listen;
    // Both or neither: HTTPS with this certificate (PEM, the chain) and key.
    std::string certificateFile, keyFile;
    // When set, only the users this file lists get the metrics (basic auth).
    std::string authFile;
};

struct MetricsServerState;

class MetricsServer {
public:
    // Listening when it returns. Throws std::runtime_error with the reason:
    // a malformed or unusable address, a port in use, libmicrohttpd missing,
    // a file that cannot be read or used.
    MetricsServer(const MetricsEndpoint& endpoint, std::function<std::string()> render);
    ~MetricsServer();
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    // The port it listens on.
    int port() const;

private:
    std::unique_ptr<MetricsServerState> state_;
};

} // namespace corvane
