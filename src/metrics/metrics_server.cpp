#include "metrics_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <netdb.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "auth_file.h"
#include "microhttpd_library.h"

namespace corvane {

struct MetricsServerState {
    const MicrohttpdLibrary* mhd = nullptr;
    std::function<std::string()> render;
    std::optional<AuthFile> auth;
    std::string certificate, key;
    MHD_Daemon* daemon = nullptr;
    int port = 0;

    // What libmicrohttpd says while starting, for the error when it fails;
    // later messages (a client gone mid-request) are dropped.
    std::mutex logMutex;
    bool capturing = true;
    std::string startLog;
};

namespace {

constexpr const char* kRealm = "corvane";
constexpr const char* kContentType = "text/plain; version=0.0.4; charset=utf-8";

struct ListenAddress {
    std::string host, port;
    bool bracketed = false;
};

ListenAddress splitListen(const std::string& text) {
    const auto bad = [&](const std::string& why) {
        throw std::runtime_error("bad listen address \"" + text + "\": " + why);
    };
    ListenAddress a;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string::npos) bad("no ']' after the IPv6 address");
        if (close + 1 >= text.size() || text[close + 1] != ':') bad("expected :PORT after ']', as in [::1]:9469");
        a.host = text.substr(1, close - 1);
        a.port = text.substr(close + 2);
        a.bracketed = true;
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos) bad("expected HOST:PORT, as in 127.0.0.1:9469");
        a.host = text.substr(0, colon);
        a.port = text.substr(colon + 1);
        if (a.host.find(':') != std::string::npos) bad("put an IPv6 address in brackets, as in [::1]:9469");
    }
    if (a.host.empty()) bad("no host; for every address give 0.0.0.0 or [::]");
    if (a.port.empty() || a.port.size() > 5 || a.port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(a.port) > 65535)
        bad("the port must be a number from 0 to 65535");
    return a;
}

// Binds and listens ourselves rather than leaving it to libmicrohttpd, so
// the error names the address and the system's reason.
int listenOn(const std::string& text, int& port) {
    const ListenAddress a = splitListen(text);
    addrinfo hints{};
    hints.ai_family = a.bracketed ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (a.bracketed ? AI_NUMERICHOST : 0);
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error("cannot listen on " + text + ": " +
                                 (rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc)));
    std::string why = "no address";
    int fd = -1;
    for (const addrinfo* ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
        if (fd < 0) {
            why = std::strerror(errno);
            continue;
        }
        // A restart finds the port free while the last run's connections linger.
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            why = std::strerror(errno);
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) throw std::runtime_error("cannot listen on " + text + ": " + why);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    return fd;
}

std::string readWhole(const std::string& path, const char* what) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(std::string("cannot read the ") + what + " " + path + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error(std::string("cannot read the ") + what + " " + path);
    return text.str();
}

void logMessage(void* cls, const char* format, va_list ap) {
    auto* s = static_cast<MetricsServerState*>(cls);
    char buf[512];
    std::vsnprintf(buf, sizeof buf, format, ap);
    std::string line(buf);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '.')) line.pop_back();
    const std::lock_guard lock(s->logMutex);
    if (!s->capturing || line.empty()) return;
    if (!s->startLog.empty()) s->startLog += "; ";
    s->startLog += line;
}

MHD_Result queue(const MicrohttpdLibrary& m, MHD_Connection* c, unsigned int status, const std::string& body,
                 const char* contentType, const char* allow = nullptr) {
    MHD_Response* r = m.createResponseFromBuffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!r) return MHD_NO;
    m.addResponseHeader(r, MHD_HTTP_HEADER_CONTENT_TYPE, contentType);
    if (allow) m.addResponseHeader(r, MHD_HTTP_HEADER_ALLOW, allow);
    const MHD_Result q = status == MHD_HTTP_UNAUTHORIZED ? m.queueBasicAuthFailResponse(c, kRealm, r)
                                                          : m.queueResponse(c, status, r);
    m.destroyResponse(r);
    return q;
}

bool authorized(const MetricsServerState& s, MHD_Connection* c) {
    char* password = nullptr;
    char* user = s.mhd->basicAuthGetUsernamePassword(c, &password);
    const bool ok = user && password && s.auth->check(user, password);
    if (password) {
        ::explicit_bzero(password, std::strlen(password));
        s.mhd->free(password);
    }
    if (user) s.mhd->free(user);
    return ok;
}

MHD_Result onRequest(void* cls, MHD_Connection* c, const char* url, const char* method, const char* /*version*/,
                     const char* /*upload*/, std::size_t* /*uploadSize*/, void** /*request*/) {
    const auto& s = *static_cast<MetricsServerState*>(cls);
    const MicrohttpdLibrary& m = *s.mhd;
    // Nothing may be thrown into libmicrohttpd's C code; a failure drops the connection.
    try {
        if (s.auth && !authorized(s, c))
            return queue(m, c, MHD_HTTP_UNAUTHORIZED, "Unauthorized.\n", "text/plain; charset=utf-8");
        if (std::strcmp(url, "/metrics") != 0)
            return queue(m, c, MHD_HTTP_NOT_FOUND, "Not found: the metrics are at /metrics.\n",
                         "text/plain; charset=utf-8");
        if (std::strcmp(method, MHD_HTTP_METHOD_GET) != 0 && std::strcmp(method, MHD_HTTP_METHOD_HEAD) != 0)
            return queue(m, c, MHD_HTTP_METHOD_NOT_ALLOWED, "Only GET and HEAD.\n", "text/plain; charset=utf-8",
                         "GET, HEAD");
        // libmicrohttpd leaves the body out of a HEAD answer itself.
        return queue(m, c, MHD_HTTP_OK, s.render(), kContentType);
    } catch (const std::exception& e) {
        try {
            return queue(m, c, MHD_HTTP_INTERNAL_SERVER_ERROR, std::string(e.what()) + "\n",
                         "text/plain; charset=utf-8");
        } catch (...) {
            return MHD_NO;
        }
    } catch (...) {
        return MHD_NO;
    }
}

} // namespace

MetricsServer::MetricsServer(const MetricsEndpoint& endpoint, std::function<std::string()> render)
    : state_(std::make_unique<MetricsServerState>()) {
    MetricsServerState& s = *state_;
    s.render = std::move(render);
    const bool tls = !endpoint.certificateFile.empty() || !endpoint.keyFile.empty();
    if (tls && (endpoint.certificateFile.empty() || endpoint.keyFile.empty()))
        throw std::runtime_error("HTTPS needs both a certificate file and a key file");
    if (tls) {
        s.certificate = readWhole(endpoint.certificateFile, "certificate file");
        s.key = readWhole(endpoint.keyFile, "key file");
    }
    if (!endpoint.authFile.empty()) s.auth = AuthFile::load(endpoint.authFile);

    std::string why;
    s.mhd = MicrohttpdLibrary::get(why);
    if (!s.mhd) throw std::runtime_error("the metrics endpoint needs libmicrohttpd: " + why);
    if (tls && s.mhd->isFeatureSupported(MHD_FEATURE_TLS) != MHD_YES)
        throw std::runtime_error("this libmicrohttpd was built without HTTPS");

    const int fd = listenOn(endpoint.listen, s.port);
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&logMessage), &s},
        {MHD_OPTION_LISTEN_SOCKET, fd, nullptr},
        // A scraper that stops talking is let go; a scrape takes well under this.
        {MHD_OPTION_CONNECTION_TIMEOUT, 30, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, 64, nullptr},
    };
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, s.key.data()});
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, s.certificate.data()});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    const unsigned int flags = MHD_USE_AUTO_INTERNAL_THREAD | MHD_USE_ERROR_LOG | (tls ? MHD_USE_TLS : 0);
    s.daemon = s.mhd->startDaemon(flags, 0, nullptr, nullptr, &onRequest, &s, MHD_OPTION_ARRAY, options.data(),
                                  MHD_OPTION_END);
    const std::lock_guard lock(s.logMutex);
    s.capturing = false;
    if (!s.daemon) {
        // libmicrohttpd has closed the socket given to it, failing or not.
        throw std::runtime_error("cannot start the metrics endpoint on " + endpoint.listen + ": " +
                                 (s.startLog.empty() ? "libmicrohttpd refused to start" : s.startLog));
    }
}

MetricsServer::~MetricsServer() {
    if (state_->daemon) state_->mhd->stopDaemon(state_->daemon); // closes the listening socket too
    ::explicit_bzero(state_->key.data(), state_->key.size());
}

int MetricsServer::port() const { return state_->port; }

} // namespace corvane
