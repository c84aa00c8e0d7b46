#include "ipv6_link.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::test {

namespace {
bool run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
    if (!run({"ip", "link", "add", a, "type", "veth", "peer", "name", b})) return false;
    for (const std::string& address : addresses)
        if (!run({"ip", "-6", "addr", "add", address + "/64", "dev", a, "nodad"})) return false;
    return run({"ip", "link", "set", b, "up"}) && run({"ip", "link", "set", a, "up"});
}

bool addUnansweredLink6(int giveUpMs) {
    // The far end is up but holds no such address: solicitations reach it, nothing answers.
    return run({"ip", "link", "add", "cvw0", "type", "veth", "peer", "name", "cvw1"}) &&
           run({"ip", "-6", "addr", "add", std::string(kUnansweredNet6) + "1/64", "dev", "cvw0", "nodad"}) &&
           writeFile("/proc/sys/net/ipv6/neigh/cvw0/mcast_solicit", "1") &&
           writeFile("/proc/sys/net/ipv6/neigh/cvw0/retrans_time_ms", std::to_string(giveUpMs)) &&
           run({"ip", "link", "set", "cvw1", "up"}) && run({"ip", "link", "set", "cvw0", "up"});
}

} // namespace corvane::test
