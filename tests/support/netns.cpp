#include "netns.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace corvane::test {

namespace {
bool loopbackUp() {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

bool writeFile(const char* path, const char* text) {
    int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = ::write(fd, text, std::strlen(text)) == static_cast<ssize_t>(std::strlen(text));
    ::close(fd);
    return ok;
}
} // namespace

bool useHostsFile(const std::string& content) {
    char path[] = "/tmp/corvane-hosts-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    ::close(fd);
    const bool ok = written && ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount(path, "/etc/hosts", nullptr, MS_BIND, nullptr) == 0;
    ::unlink(path); // the bind mount keeps the file while the process lives
    return ok;
}

bool enterPrivateNetwork() { return ::unshare(CLONE_NEWNET) == 0 && loopbackUp(); }

std::optional<std::string> inNetworkNamespace(const std::function<std::string()>& body, bool ignoreEcho) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return std::nullopt;
    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(pipefd[0]);
        std::string out = "\x01"; // marks "namespace not available"
        if (enterPrivateNetwork() &&
            (!ignoreEcho || writeFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1")))
            out = "\x02" + body();
        [[maybe_unused]] auto n = ::write(pipefd[1], out.data(), out.size());
        ::_exit(0);
    }
    ::close(pipefd[1]);
    std::string result;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(n));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (result.empty() || result[0] != '\x02') return std::nullopt;
    return result.substr(1);
}

} // namespace corvane::test
