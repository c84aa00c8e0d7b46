#include "command_line.h"

#include "app_info.h"

namespace corvane {

std::optional<CommandLineAnswer> answerCommandLine(const std::vector<std::string>& args) {
    const std::string usage = std::string("Usage: corvane [--help] [--version]\n") +
        "The " + kProductName + " desktop program: host list, ping and monitor, port and service scans.\n"
        "Only one instance runs at a time; a second start ends at once.\n"
        "  --help     show this text\n"
        "  --version  show the version\n"
        "Settings are kept under $CORVANE_HOME (default ~/.config/corvane); ping.log,\n"
        "port.log and service.log are written to the working directory.\n";
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") return CommandLineAnswer{usage, 0, false};
        if (a == "--version") return CommandLineAnswer{std::string(kProductName) + " " + kProductVersion + "\n", 0, false};
        // Options for Qt itself (-platform, -style ...) pass through.
        if (a.rfind("--", 0) == 0)
            return CommandLineAnswer{"corvane: unknown option " + a + "\n" + usage, 2, true};
    }
    return std::nullopt;
}

} // namespace corvane
