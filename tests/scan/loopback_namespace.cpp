#include "loopback_namespace.h"

#include <cstring>
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {
namespace {

bool entered = false;

bool bringLoopbackUp() {
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
    ::close(s);
    return ok;
}

class PrivateLoopback : public ::testing::Environment {
public:
    void SetUp() override { entered = ::unshare(CLONE_NEWNET) == 0 && bringLoopbackUp(); }
};

[[maybe_unused]] auto* environment = ::testing::AddGlobalTestEnvironment(new PrivateLoopback);

} // namespace

bool inPrivateLoopback() { return entered; }

} // namespace corvane::test
