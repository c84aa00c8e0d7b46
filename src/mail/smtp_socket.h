#pragma once
// The blocking TCP connection of the SMTP client, built on non-blocking
// POSIX sockets: every wait is a poll bounded by a deadline and woken by a
// stop request (corvane::waitFd). When a pump is given, waits are cut into
// short slices and the pump runs between them, so a window driving the
// client from its own thread stays responsive.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "probes/net_address.h"

namespace corvane {

enum class IoStatus { Ok, Closed, Timeout, Stopped, Failed };

struct IoContext {
    std::stop_token stop;
    std::chrono::steady_clock::time_point deadline;
    const std::function<void()>* pump = nullptr; // may be null or empty
};

// Looks up every address of `name`, both families, in the order to try
// them (the preferred family first). The lookup runs on a helper thread,
// so a stop or the deadline abandons it at once.
IoStatus lookupAddresses(const std::string& name, const IoContext& io, std::vector<NetAddress>& addresses);

class TlsLayer;

class SmtpSocket {
public:
    SmtpSocket();
    ~SmtpSocket();
    SmtpSocket(const SmtpSocket&) = delete;
    SmtpSocket& operator=(const SmtpSocket&) = delete;

    // Connects to the address and port, within the deadline and at most
    // the platform's connect time-out; `error` gets the errno of a failure
    // (ECANCELED for a stop, ETIMEDOUT when the time ran out).
    bool open(const NetAddress& address, std::uint16_t port, const IoContext& io, int& error);
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Sends all of `bytes`; `error` gets the errno of a failure.
    IoStatus sendAll(std::string_view bytes, const IoContext& io, int& error);
    // Receives up to `size` bytes (at least one) into `out`.
    IoStatus receive(char* buffer, size_t size, size_t& got, const IoContext& io, int& error);

    // Turns the open connection into TLS with the server `host`, its
    // certificate and name verified (tls_layer.h); from then on sendAll and
    // receive go through TLS. On Failed, `why` tells the reason in words.
    IoStatus startTls(const std::string& host, const IoContext& io, int& error, std::string& why);
    bool secure() const { return tls_ != nullptr; }

private:
    int fd_ = -1;
    std::unique_ptr<TlsLayer> tls_;
};

// The plain socket operations under SmtpSocket and TlsLayer.
IoStatus sendAllFd(int fd, std::string_view bytes, const IoContext& io, int& error);
IoStatus receiveFd(int fd, char* buffer, size_t size, size_t& got, const IoContext& io, int& error);

// Waits for `events` on fd until the deadline or the stop, running the
// pump between slices when one is set.
IoStatus waitIo(int fd, short events, const IoContext& io);

} // namespace corvane
