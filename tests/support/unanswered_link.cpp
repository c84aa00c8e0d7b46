#include "unanswered_link.h"

#include "run_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace corvane::test {

namespace {
bool run(std::vector<std::string> args) { return runCommand(std::move(args)); }

bool writeFile(const std::string& path, const std::string& text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}
} // namespace

bool addUnansweredLink(int giveUpMs) {
    // The far end is up but holds no address: requests reach it, nothing answers.
    return run({"ip", "link", "add", "cvu0", "type", "veth", "peer", "name", "cvu1"}) &&
           run({"ip", "addr", "add", std::string(kUnansweredNet) + ".1/24", "dev", "cvu0"}) &&
           writeFile("/proc/sys/net/ipv4/neigh/cvu0/mcast_solicit", "1") &&
           writeFile("/proc/sys/net/ipv4/neigh/cvu0/retrans_time_ms", std::to_string(giveUpMs)) &&
           // No duplicate detection: the address is usable at once.
           run({"ip", "addr", "add", "fd00:201::1/64", "dev", "cvu0", "nodad"}) &&
           writeFile("/proc/sys/net/ipv6/neigh/cvu0/mcast_solicit", "1") &&
           writeFile("/proc/sys/net/ipv6/neigh/cvu0/retrans_time_ms", std::to_string(giveUpMs)) &&
           run({"ip", "link", "set", "cvu1", "up"}) && run({"ip", "link", "set", "cvu0", "up"});
}

} // namespace corvane::test
