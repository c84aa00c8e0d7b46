#include "name_lookup.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane {

namespace {
std::atomic<FamilyPreference> preference_{FamilyPreference::System};
} // namespace

FamilyPreference preferredFamily() { return preference_.load(); }

void setPreferredFamily(FamilyPreference preference) { preference_.store(preference); }

NameLookup lookUpName(const std::string& name, FamilyPreference preference) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One entry per address: the resolver repeats each for every socket type otherwise.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    errno = 0;
    NameLookup answer;
    answer.status = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    answer.systemError = errno;
    if (answer.status == 0) {
        for (const addrinfo* p = list; p; p = p->ai_next) {
            if (p->ai_family != AF_INET && p->ai_family != AF_INET6) continue;
            NetAddress a = NetAddress::fromSockaddr(p->ai_addr);
            if (std::find(answer.addresses.begin(), answer.addresses.end(), a) == answer.addresses.end())
                answer.addresses.push_back(std::move(a));
        }
        if (answer.addresses.empty()) answer.status = EAI_NONAME;
    }
    if (list) ::freeaddrinfo(list);
    if (preference != FamilyPreference::System) {
        const AddressFamily first =
            preference == FamilyPreference::IPv6 ? AddressFamily::IPv6 : AddressFamily::IPv4;
        std::stable_partition(answer.addresses.begin(), answer.addresses.end(),
                              [first](const NetAddress& a) { return a.probeFamily() == first; });
    }
    return answer;
}

} // namespace corvane
