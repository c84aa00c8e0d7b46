// metrics-user: a line of the users file that guards the monitor's metrics
// endpoint (--metrics-auth). The password is read from a file or standard
// input, never taken as an argument, and only its hash is printed.
#include <cstdio>

#include "cli_command.h"
#include "metrics/auth_file.h"
#include "password_input.h"
#include "signal_stop.h"

namespace corvane::cli {
namespace {

int runMetricsUser(const Args& args) {
    Options opt(args, {"password-file"});
    if (opt.positional().size() != 1) throw UsageError("one user name expected");
    if (!opt.has("password-file")) throw UsageError("--password-file F|- is needed");
    SignalStop signals;
    const std::string password = readPassword(opt.value("password-file"), signals.token());
    if (password.empty()) throw std::runtime_error("the password is empty");
    std::string line;
    try {
        line = authLine(opt.positional()[0], password);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

Registration metricsUser({"metrics-user", "USER --password-file F|-",
                          "prints the line of USER for the file of monitor --metrics-auth: the user and the "
                          "SHA-256 of the password read from F (\"-\": standard input), never the password",
                          runMetricsUser});

} // namespace
} // namespace corvane::cli
