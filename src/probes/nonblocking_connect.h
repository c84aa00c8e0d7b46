#pragma once
// The non-blocking TCP connect under every probe, scan and mail
// connection. Two steps for callers that watch many sockets in their own
// event loop (startConnect, then connectError once the socket is
// writable), and a connect that waits, bounded by a time-out and a stop,
// for the rest.
//
// Everywhere, a connect the kernel paired with itself (same address, the
// local port picked equal to the target) counts as refused: it reached no
// listener.
#include <chrono>
#include <cstdint>
#include <functional>
#include <stop_token>

#include "platform/stop_wait.h"
#include "probes/net_address.h"

namespace corvane {

struct ConnectStart {
    enum class State {
        NoSocket,   // no socket could be made
        Connected,  // connected at once
        InProgress, // under way: wait until the socket is writable, then connectError
        Failed,     // failed at once
    };
    State state = State::NoSocket;
    int fd = -1;   // the socket in every state but NoSocket; the caller closes it
    int error = 0; // the errno of NoSocket and Failed, else 0
    // Taken just before connect: where a round trip starts.
    std::chrono::steady_clock::time_point began;
};

// Opens a SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC socket and starts a
// connect to `address` (network order) and `port`. `beforeConnect`, when
// set, is run on the new socket first (a bind, a count of open sockets).
ConnectStart startConnect(std::uint32_t address, std::uint16_t port,
                          const std::function<void(int fd)>& beforeConnect = {});
// The same for an address of either family (a socket of its probe family).
ConnectStart startConnect(const NetAddress& address, std::uint16_t port,
                          const std::function<void(int fd)>& beforeConnect = {});

// Starts a connect on `fd`, a socket of the address's family that is
// either new or was refused (Linux lets a refused TCP socket connect
// again, which spares a socket and a close per closed port).
ConnectStart startConnectOn(int fd, const NetAddress& address, std::uint16_t port);

// Where a connect started on `fd` to `address` and `port` stands, read by
// connecting there again: 0 connected (ECONNREFUSED when paired with
// itself), EALREADY while under way, else its error. `reusable` is set
// when the kernel refused it: the socket is unconnected again then and may
// start another connect.
int connectAgain(int fd, const NetAddress& address, std::uint16_t port, bool& reusable);

// The error the socket holds now (SO_ERROR, which reading clears): 0 while
// a connect is under way or once it has succeeded. The errno of
// getsockopt when even that fails.
int socketError(int fd);

// The outcome of a connect under way once its socket is writable: 0
// connected, else its errno (ECONNREFUSED for a connect paired with itself).
int connectError(int fd);

// Connects, waiting for a connect under way with `wait` (which waits for
// POLLOUT on the descriptor it is given). On success returns the connected
// descriptor (the caller closes it); else -1 with `error` set to the errno
// of the failure: ETIMEDOUT when the wait timed out, ECANCELED when it was
// stopped.
int connectWaiting(std::uint32_t address, std::uint16_t port, const std::function<WaitResult(int fd)>& wait,
                   int& error);
int connectWaiting(const NetAddress& address, std::uint16_t port, const std::function<WaitResult(int fd)>& wait,
                   int& error);

// The same, waiting at most `timeout` and no longer than the stop.
int connectTcp(unsigned int networkOrderAddress, unsigned short port, std::stop_token stop,
               std::chrono::milliseconds timeout, int& error);
int connectTcp(const NetAddress& address, unsigned short port, std::stop_token stop,
               std::chrono::milliseconds timeout, int& error);

} // namespace corvane
