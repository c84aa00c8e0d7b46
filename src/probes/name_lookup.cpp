#include "name_lookup.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace corvane {

NameLookup lookUpIPv4(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    errno = 0;
    NameLookup answer;
    answer.status = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    answer.systemError = errno;
    if (answer.status == 0 && !list) answer.status = EAI_NONAME;
    if (answer.status == 0) answer.address = reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    if (list) ::freeaddrinfo(list);
    return answer;
}

} // namespace corvane
