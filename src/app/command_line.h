#pragma once
// The options of the desktop program that answer without opening a window.
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct CommandLineAnswer {
    std::string text; // what to print
    int exitCode = 0;
    bool toStderr = false;
};

// The answer for --help, --version or an unknown option; nothing when the
// window should open.
std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& args);

} // namespace corvane
