// netstat: the machine's TCP or UDP endpoints, as the endpoint sheets list them.
#include <cstdio>

#include "cli_command.h"
#include "netstat/endpoint_tables.h"

namespace corvane::cli {
namespace {

int runNetstat(const Args& args) {
    Options opt(args, {});
    if (opt.positional().size() != 1) throw UsageError("expected tcp or udp");
    const std::string which = opt.positional()[0];
    if (which == "tcp") {
        StringList la, lp, ra, rp, st;
        ReadTcpTable(&la, &lp, &ra, &rp, &st);
        const auto& h = kTcpGridHeader;
        std::printf("%-15s  %-8s  %-15s  %-8s  %s\n", h[0].c_str(), h[1].c_str(), h[2].c_str(), h[3].c_str(),
                    h[4].c_str());
        for (size_t i = 0; i < la.size(); ++i)
            std::printf("%-15s  %-8s  %-15s  %-8s  %s\n", la[i].c_str(), lp[i].c_str(), ra[i].c_str(), rp[i].c_str(),
                        st[i].c_str());
        return 0;
    }
    if (which == "udp") {
        StringList la, lp;
        ReadUdpTable(&la, &lp);
        std::printf("%-15s  %s\n", kUdpGridHeader[0].c_str(), kUdpGridHeader[1].c_str());
        for (size_t i = 0; i < la.size(); ++i) std::printf("%-15s  %s\n", la[i].c_str(), lp[i].c_str());
        return 0;
    }
    throw UsageError("expected tcp or udp, not '" + which + "'");
}

Registration netstat({"netstat", "tcp|udp", "lists the machine's IPv4 TCP or UDP endpoints, sorted", runNetstat});

} // namespace
} // namespace corvane::cli
