#include "smtp_socket.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "platform/stop_wait.h"
#include "tls_layer.h"
#include "probes/name_lookup.h"
#include "probes/nonblocking_connect.h"
#include "probes/tcp_probe.h"

namespace corvane {
namespace {

// How long one wait slice lasts while a pump is set.
constexpr std::chrono::milliseconds kPumpSlice{50};

std::chrono::milliseconds left(const IoContext& io) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(io.deadline - std::chrono::steady_clock::now());
    return std::max(ms, std::chrono::milliseconds(0));
}

bool hasPump(const IoContext& io) { return io.pump && *io.pump; }

WaitResult asWaitResult(IoStatus status) {
    switch (status) {
    case IoStatus::Ok: return WaitResult::Ready;
    case IoStatus::Timeout: return WaitResult::Timeout;
    case IoStatus::Stopped: return WaitResult::Stopped;
    default: return WaitResult::Error;
    }
}

// Shared between a lookup and its helper thread; whoever finishes last
// frees it, so an abandoned lookup cleans up after itself.
struct Lookup {
    int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::mutex lock;
    bool done = false;
    bool found = false;
    std::vector<NetAddress> addresses;
    ~Lookup() {
        if (wake >= 0) ::close(wake);
    }
};

} // namespace

IoStatus waitIo(int fd, short events, const IoContext& io) {
    for (;;) {
        auto remaining = left(io);
        auto slice = hasPump(io) ? std::min(remaining, kPumpSlice) : remaining;
        switch (waitFd(fd, events, slice, io.stop)) {
        case WaitResult::Ready: return IoStatus::Ok;
        case WaitResult::Stopped: return IoStatus::Stopped;
        case WaitResult::Error: return IoStatus::Failed;
        case WaitResult::Timeout: break;
        }
        if (left(io).count() <= 0) return IoStatus::Timeout;
        if (hasPump(io)) (*io.pump)();
        if (io.stop.stop_requested()) return IoStatus::Stopped;
    }
}

IoStatus lookupAddresses(const std::string& name, const IoContext& io, std::vector<NetAddress>& addresses) {
    auto state = std::make_shared<Lookup>();
    if (state->wake < 0) return IoStatus::Failed;
    std::thread([state, name] {
        NameLookup answer = lookUpName(name);
        std::lock_guard<std::mutex> hold(state->lock);
        state->done = true;
        state->found = answer.found();
        state->addresses = std::move(answer.addresses);
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(state->wake, &one, sizeof one);
    }).detach();
    IoStatus waited = waitIo(state->wake, POLLIN, io);
    std::lock_guard<std::mutex> hold(state->lock);
    if (!state->done) return waited == IoStatus::Ok ? IoStatus::Failed : waited;
    if (!state->found) return IoStatus::Failed;
    addresses = state->addresses;
    return IoStatus::Ok;
}

bool SmtpSocket::open(const NetAddress& address, std::uint16_t port, const IoContext& io, int& error) {
    close();
    // At most the platform's connect time-out, whatever TimeOut says.
    IoContext bounded = io;
    bounded.deadline = std::min(io.deadline, std::chrono::steady_clock::now() + kConnectTimeout);
    const int fd = connectWaiting(address, port, [&](int s) { return asWaitResult(waitIo(s, POLLOUT, bounded)); }, error);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

SmtpSocket::SmtpSocket() = default;
SmtpSocket::~SmtpSocket() { close(); }

void SmtpSocket::close() {
    if (tls_ && fd_ >= 0) tls_->closeNotify(fd_);
    tls_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

IoStatus SmtpSocket::startTls(const std::string& host, const IoContext& io, int& error, std::string& why) {
    error = 0;
    if (fd_ < 0) return IoStatus::Closed;
    auto tls = std::make_unique<TlsLayer>();
    IoStatus st = tls->handshake(fd_, host, io, error, why);
    if (st == IoStatus::Ok) tls_ = std::move(tls);
    return st;
}

IoStatus SmtpSocket::sendAll(std::string_view bytes, const IoContext& io, int& error) {
    error = 0;
    if (fd_ < 0) return IoStatus::Closed;
    if (tls_) return tls_->send(fd_, bytes, io, error);
    return sendAllFd(fd_, bytes, io, error);
}

IoStatus SmtpSocket::receive(char* buffer, size_t size, size_t& got, const IoContext& io, int& error) {
    got = 0;
    error = 0;
    if (fd_ < 0) return IoStatus::Closed;
    if (tls_) return tls_->receive(fd_, buffer, size, got, io, error);
    return receiveFd(fd_, buffer, size, got, io, error);
}

IoStatus sendAllFd(int fd, std::string_view bytes, const IoContext& io, int& error) {
    error = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoStatus w = waitIo(fd, POLLOUT, io);
            if (w != IoStatus::Ok) return w;
            continue;
        }
        error = errno;
        return error == EPIPE || error == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
    }
    return IoStatus::Ok;
}

IoStatus receiveFd(int fd, char* buffer, size_t size, size_t& got, const IoContext& io, int& error) {
    got = 0;
    error = 0;
    for (;;) {
        ssize_t n = ::recv(fd, buffer, size, 0);
        if (n > 0) {
            got = static_cast<size_t>(n);
            return IoStatus::Ok;
        }
        if (n == 0) return IoStatus::Closed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            IoStatus w = waitIo(fd, POLLIN, io);
            if (w != IoStatus::Ok) return w;
            continue;
        }
        error = errno;
        return error == ECONNRESET ? IoStatus::Closed : IoStatus::Failed;
    }
}

} // namespace corvane
