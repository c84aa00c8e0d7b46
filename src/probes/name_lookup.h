#pragma once
// The one name look-up of the program: every host text that is not an
// address literal goes through here, whoever asks (jobs, the mail client,
// the single-port client). It may wait on DNS: never call it on a UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "net_address.h"

namespace corvane {

// Which family a name's addresses are tried in first. System keeps the
// order the resolver gives (RFC 6724 and /etc/gai.conf).
enum class FamilyPreference { System, IPv4, IPv6 };

// The process-wide preference: the window's setting, the terminal's -4 / -6.
FamilyPreference preferredFamily();
void setPreferredFamily(FamilyPreference preference);

struct NameLookup {
    int status = 0;        // getaddrinfo's answer: 0, or an EAI_ code
    int systemError = 0;   // errno, for EAI_SYSTEM
    std::vector<NetAddress> addresses; // in the order to try them; not empty when found()
    bool found() const { return status == 0; }
};

// Every address of `name`, both families, each once, the preferred family
// first and the resolver's order kept within each family.
NameLookup lookUpName(const std::string& name, FamilyPreference preference = preferredFamily());

} // namespace corvane
