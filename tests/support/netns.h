#pragma once
// Runs a function in a child process inside a network namespace of its own
// (loopback up, nothing else), so a test can have a silent host or a name
// lookup that cannot leave the machine. Needs root or CAP_SYS_ADMIN.
#include <functional>
#include <optional>
#include <string>

namespace corvane::test {

// Moves the calling process into a network namespace of its own with only
// its loopback, up. Call before any thread exists. False without the
// privilege for it.
bool enterPrivateNetwork();

// Inside such a child: /etc/hosts reads `content` for this process only
// (a mount namespace of its own). False without the privilege for it.
bool useHostsFile(const std::string& content);

// The child's text result, or nullopt when the namespace could not be made
// (the caller skips the test then).
std::optional<std::string> inNetworkNamespace(const std::function<std::string()>& body,
                                              bool ignoreEcho = false);

} // namespace corvane::test
