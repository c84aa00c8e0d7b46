#pragma once
// The monitor mode of a host as the terminal names it, and as it is stored:
// "ping" is "", "port:N" is "S:N" (a TCP connect to port N), "both:N" is
// "A:N" (an echo, and the port when the echo fails). The stored forms are
// taken too. N is 0 to 65535, as the host options dialog's port box allows.
#include <string>

#include "cli_command.h"

namespace corvane::cli {

inline std::string storedMode(const std::string& text) {
    if (text == "ping") return {};
    std::string letter, port;
    for (auto [name, stored] : {std::pair{"port:", "S:"}, std::pair{"both:", "A:"}, std::pair{"S:", "S:"},
                                std::pair{"A:", "A:"}}) {
        const std::string prefix = name;
        if (text.rfind(prefix, 0) == 0) {
            letter = stored;
            port = text.substr(prefix.size());
            break;
        }
    }
    if (letter.empty()) throw UsageError("--mode takes ping, port:N or both:N");
    return letter + std::to_string(parseNumber(port, 0, 65535, "the port of --mode"));
}

// How `hosts list` names a stored mode.
inline std::string modeName(const std::string& stored) {
    if (stored.empty()) return "ping";
    const std::string port = stored.size() > 2 ? stored.substr(2) : std::string();
    if (stored[0] == 'S') return "port:" + port;
    if (stored[0] == 'A') return "both:" + port;
    return stored; // written by hand: the monitor skips it
}

} // namespace corvane::cli
