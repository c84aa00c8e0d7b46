#include "udp_port_scan.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

#include "probes/address.h"
#include "probes/tcp_probe.h"
#include "scan/port_list.h"
#include "scan/udp_probe_window.h"

namespace corvane {

int ProbeUdpPort(int port, const std::string& address, std::stop_token stop, std::chrono::milliseconds wait) {
    // The socket comes first: a failure there wins over a bad address.
    const std::optional<NetAddress> addr = NetAddress::parse(trimBlanks(address));
    const int fd = ::socket(addr ? addr->socketFamily() : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        noteNoSocket(errno);
        return kProbeNoSocket;
    }
    ::close(fd);
    if (!addr) return kProbeBadAddress;
    int code = kProbeFailed;
    UdpWindowOptions one;
    one.replyWait = wait;
    one.tries = 1;
    one.maxInFlight = 1;
    probeUdpPorts(*addr, {port & 0xffff}, one, [&](PortResult r) { code = r.code; }, std::move(stop));
    return code;
}

UdpPortScan::UdpPortScan() = default;

UdpPortScan::~UdpPortScan() { stop(); }

bool UdpPortScan::start(const std::string& address, UdpScanOptions options, UdpScanSink& sink, std::uint64_t run) {
    stop();
    const std::optional<NetAddress> parsed = NetAddress::parse(trimBlanks(address));
    const bool badAddress = !parsed;
    const NetAddress addr = parsed.value_or(NetAddress{});
    std::vector<int> ports = options.ports;
    if (ports.empty()) {
        ports = portRange(options.firstPort, options.lastPort);
    } else {
        std::erase_if(ports, [](int port) { return port < 0 || port > 65535; });
        std::sort(ports.begin(), ports.end());
        ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto finishing = std::make_shared<std::atomic<bool>>(false);
    finished_ = finished;
    finishing_ = finishing;
    thread_ = std::jthread([=, &sink, ports = std::move(ports)](std::stop_token stop) {
        bool completed = false;
        if (badAddress) {
            // Not an address: nothing is sent, as the probe itself would refuse it.
            size_t i = 0;
            for (; i < ports.size() && !stop.stop_requested() && !finishing->load(); ++i)
                sink.udpResult(run, {ports[i], kProbeBadAddress});
            completed = i == ports.size() && !stop.stop_requested();
        } else {
            completed = probeUdpPorts(addr, ports, options, [&](PortResult r) { sink.udpResult(run, r); }, stop,
                                      finishing.get());
        }
        if (completed) sink.udpCompleted(run);
        finished->store(true);
        sink.udpFinished(run, !completed || finishing->load());
    });
    return true;
}

void UdpPortScan::finish() {
    if (finishing_) finishing_->store(true);
}

void UdpPortScan::stop() {
    thread_.request_stop();
    wait();
}

void UdpPortScan::wait() {
    if (thread_.joinable()) thread_.join();
}

bool UdpPortScan::running() const { return finished_ && !finished_->load(); }

} // namespace corvane
