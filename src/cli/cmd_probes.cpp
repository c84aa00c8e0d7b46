// resolve, echo and probe-tcp: the probes, one call each.
#include <cstdio>

#include "cli_command.h"
#include "probes/address.h"
#include "probes/icmp_echo.h"
#include "probes/tcp_probe.h"

namespace corvane::cli {
namespace {

int runResolve(const Args& args) {
    Options opt(args, {});
    if (opt.positional().size() != 1) throw UsageError("expected one host text");
    const HostAddress answer = resolveHost(opt.positional()[0]);
    if (answer.fault == HostTextFault::IpError) std::fprintf(stderr, "%s\n", kIpErrorMessage);
    std::printf("%s\n", answer.ok() ? answer.text.c_str() : kAddressError.c_str());
    return answer.ok() ? 0 : 1;
}

int runEcho(const Args& args) {
    Options opt(args, {"count", "timeout"});
    if (opt.positional().size() != 1) throw UsageError("expected one address");
    const long count = opt.number("count", 1, 1, 1000000);
    const long timeout = opt.number("timeout", 20000, 0, 65535);
    const std::string host = opt.positional()[0];
    int replies = 0;
    for (long i = 0; i < count; ++i) {
        std::string status, size, rtt, ttl;
        if (icmpPing(host, static_cast<unsigned short>(timeout), status, size, rtt, ttl) == EchoOutcome::Reply)
            ++replies;
        std::printf("Status=%s Size=%s RTT=%s TTL=%s\n", status.c_str(), size.c_str(), rtt.c_str(), ttl.c_str());
    }
    return replies > 0 ? 0 : 1;
}

int runProbeTcp(const Args& args) {
    Options opt(args, {});
    if (opt.positional().size() != 2) throw UsageError("expected an address and a port");
    const long port = parseNumber(opt.positional()[1], 0, 65535, "PORT");
    int code = probeTcpPort(static_cast<unsigned int>(port), opt.positional()[0]);
    std::printf("%d\n", code);
    return 0;
}

Registration resolve({"resolve", "TEXT [-4|-6]", "prints the address a host text resolves to, or \"error\"", runResolve, true});
Registration echo({"echo", "ADDRESS [--count N] [--timeout MS]", "sends ICMP echo requests, one line per echo", runEcho});
Registration probeTcp({"probe-tcp", "ADDRESS PORT", "connects to a TCP port: 1 open, -1 failed, -2 bad address, -3 no socket", runProbeTcp});

} // namespace
} // namespace corvane::cli
