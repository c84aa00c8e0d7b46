#include "tcp_probe.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "address.h"
#include "net_address.h"

namespace corvane {

namespace {
std::atomic<int> noSocketError{0};
} // namespace

void noteNoSocket(int error) { noSocketError.store(error, std::memory_order_relaxed); }

int lastNoSocketError() { return noSocketError.load(std::memory_order_relaxed); }

std::string probesNotMadeMessage(int count, const std::string& detail) {
    const int error = lastNoSocketError();
    return std::to_string(count) + " of the probes could not be made" + detail + ": no socket could be opened" +
           (error ? std::string(" (") + std::strerror(error) + ")" : std::string());
}

int probeTcpPort(unsigned int port, const std::string& address, std::stop_token stop,
                 std::chrono::milliseconds timeout) {
    const std::optional<NetAddress> target = NetAddress::parse(trimBlanks(address));
    // A socket is made first in the original; a failure there wins over a bad address.
    int probe = ::socket(target ? target->socketFamily() : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (probe < 0) {
        noteNoSocket(errno);
        return kProbeNoSocket;
    }
    ::close(probe);
    if (!target) return kProbeBadAddress;
    if (port > 65535) return kProbeFailed;
    int error = 0;
    int fd = connectTcp(*target, static_cast<unsigned short>(port), stop, timeout, error);
    if (fd < 0 && (error == EMFILE || error == ENFILE)) {
        noteNoSocket(error);
        return kProbeNoSocket;
    }
    if (fd < 0) return kProbeFailed;
    ::close(fd);
    return kProbeOpen;
}

} // namespace corvane
