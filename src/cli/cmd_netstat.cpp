// netstat: the machine's TCP or UDP endpoints, as the endpoint sheets list them.
#include <algorithm>
#include <cstdio>

#include "cli_command.h"
#include "netstat/endpoint_tables.h"

namespace corvane::cli {
namespace {

// An address column is as wide as an IPv4 address, or as its widest IPv6
// address when the table holds one, so the columns after it stay aligned.
int addressWidth(const StringList& addresses, const StringList& ports) {
    std::size_t width = 15;
    for (size_t i = 0; i < addresses.size(); ++i)
        if (!ports[i].empty()) width = std::max(width, addresses[i].size()); // not a message row
    return static_cast<int>(width);
}

int runNetstat(const Args& args) {
    Options opt(args, {});
    if (opt.positional().size() != 1) throw UsageError("expected tcp or udp");
    const std::string which = opt.positional()[0];
    if (which == "tcp") {
        StringList la, lp, ra, rp, st;
        ReadTcpTable(&la, &lp, &ra, &rp, &st);
        const int lw = addressWidth(la, lp), rw = addressWidth(ra, rp);
        const auto& h = kTcpGridHeader;
        std::printf("%-*s  %-8s  %-*s  %-8s  %s\n", lw, h[0].c_str(), h[1].c_str(), rw, h[2].c_str(), h[3].c_str(),
                    h[4].c_str());
        for (size_t i = 0; i < la.size(); ++i)
            std::printf("%-*s  %-8s  %-*s  %-8s  %s\n", lw, la[i].c_str(), lp[i].c_str(), rw, ra[i].c_str(),
                        rp[i].c_str(), st[i].c_str());
        return 0;
    }
    if (which == "udp") {
        StringList la, lp;
        ReadUdpTable(&la, &lp);
        const int lw = addressWidth(la, lp);
        std::printf("%-*s  %s\n", lw, kUdpGridHeader[0].c_str(), kUdpGridHeader[1].c_str());
        for (size_t i = 0; i < la.size(); ++i) std::printf("%-*s  %s\n", lw, la[i].c_str(), lp[i].c_str());
        return 0;
    }
    throw UsageError("expected tcp or udp, not '" + which + "'");
}

Registration netstat({"netstat", "tcp|udp", "lists the machine's TCP or UDP endpoints, IPv4 and IPv6, sorted",
                      runNetstat});

} // namespace
} // namespace corvane::cli
