#pragma once
// Runs a program (found on PATH) with an argument vector, never through a
// shell; true when it exits with 0. For `ip` inside a test's own namespace.
#include <string>
#include <vector>

namespace corvane::test {

bool runCommand(std::vector<std::string> args);

} // namespace corvane::test
