#pragma once
// The one name look-up of the program: every host text that is not a
// dotted address goes through here, whoever asks (jobs, the mail client,
// the single-port client). It may wait on DNS: never call it on a UI thread.
#include <cstdint>
#include <string>

namespace corvane {

struct NameLookup {
    int status = 0;        // getaddrinfo's answer: 0, or an EAI_ code
    int systemError = 0;   // errno, for EAI_SYSTEM
    std::uint32_t address = 0; // network order; valid when found()
    bool found() const { return status == 0; }
};

// The first IPv4 address of `name` in the system's order.
NameLookup lookUpIPv4(const std::string& name);

} // namespace corvane
