#include "ipv6_link.h"

#include <fcntl.h>
#include <unistd.h>

#include "run_command.h"

namespace corvane::test {

namespace {
bool writeFile(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
} // namespace

bool addIPv6Link(const std::string& name, const std::vector<std::string>& addresses) {
    const std::string a = name + "a", b = name + "b";
    if (!runCommand({"ip", "link", "add", a, "type", "veth", "peer", "name", b})) return false;
    for (const std::string& address : addresses)
        if (!runCommand({"ip", "-6", "addr", "add", address + "/64", "dev", a, "nodad"})) return false;
    return runCommand({"ip", "link", "set", b, "up"}) && runCommand({"ip", "link", "set", a, "up"});
}

bool addIpv6Link() {
    return addIPv6Link("cv6", {kLinkAddress6, kLinkLocal6}) &&
           runCommand({"ip", "addr", "add", std::string(kPeerAddress6) + "/64", "dev", "cv6b", "nodad"});
}

bool addUnansweredLink6(int giveUpMs) {
    // The far end is up but holds no such address: solicitations reach it, nothing answers.
    return runCommand({"ip", "link", "add", "cvw0", "type", "veth", "peer", "name", "cvw1"}) &&
           runCommand({"ip", "-6", "addr", "add", std::string(kUnansweredNet6) + "1/64", "dev", "cvw0", "nodad"}) &&
           writeFile("/proc/sys/net/ipv6/neigh/cvw0/mcast_solicit", "1") &&
           writeFile("/proc/sys/net/ipv6/neigh/cvw0/retrans_time_ms", std::to_string(giveUpMs)) &&
           runCommand({"ip", "link", "set", "cvw1", "up"}) && runCommand({"ip", "link", "set", "cvw0", "up"});
}

bool openPingGroupRange() { return writeFile("/proc/sys/net/ipv4/ping_group_range", "0 2147483647"); }

} // namespace corvane::test
