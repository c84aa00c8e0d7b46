#pragma once
// Runs a shell command line and returns what it wrote on standard output.
#include <cstdio>
#include <string>

namespace corvane::test {

// `status`, when given, gets pclose's wait status (-1 when the command could
// not be started).
inline std::string shellOutput(const std::string& command, int* status = nullptr) {
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (status) *status = -1;
    if (!p) return out;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int raw = ::pclose(p);
    if (status) *status = raw;
    return out;
}

} // namespace corvane::test
