#include "ipv6_link.h"

#include <cstdio>

#include "run_command.h"

namespace corvane::test {

bool addIpv6Link() {
    return runCommand({"ip", "link", "add", "cv6a", "type", "veth", "peer", "name", "cv6b"}) &&
           runCommand({"ip", "addr", "add", "fd00:202::1/64", "dev", "cv6a", "nodad"}) &&
           runCommand({"ip", "addr", "add", "fe80::202:1/64", "dev", "cv6a", "nodad"}) &&
           runCommand({"ip", "addr", "add", "fd00:202::2/64", "dev", "cv6b", "nodad"}) &&
           runCommand({"ip", "link", "set", "cv6a", "up"}) && runCommand({"ip", "link", "set", "cv6b", "up"});
}

bool openPingGroupRange() {
    FILE* f = std::fopen("/proc/sys/net/ipv4/ping_group_range", "w");
    if (!f) return false;
    const bool ok = std::fputs("0 2147483647", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace corvane::test
