#pragma once
// corvane-cli run by the tests as the operator runs it: an argument vector,
// no shell. Standard output and standard error are kept apart, so JSON lines
// stay clean; a run can be signalled and read while it works.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace corvane::test {

struct CliResult {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out, err;
    // Both streams, for a message whichever of them carries it.
    std::string printed() const { return out + err; }
};

// Members start empty, so a test names only what it sets ({.folder = ...}).
struct CliOptions {
    // The working folder; empty: the test's own.
    std::filesystem::path folder = {};
    // When set: the settings store's home (CORVANE_HOME) and the lock folder
    // (XDG_RUNTIME_DIR), the Secret Service left out, so a run touches only
    // the test's own store.
    std::filesystem::path home = {};
    // Variables that replace or join the test's environment.
    std::vector<std::pair<std::string, std::string>> env = {};
    // Standard input; empty: /dev/null.
    std::string input = {};
    // The child's limit of open descriptors.
    std::optional<unsigned> openFiles = {};
    // A program and its arguments the command runs under (setpriv ...).
    std::vector<std::string> launcher = {};
};

// A folder of the test's own as working folder, store home and lock folder.
CliOptions isolatedIn(const std::filesystem::path& folder, std::string input = {});

class RunningCli {
public:
    explicit RunningCli(const std::vector<std::string>& args, const CliOptions& options = {});
    ~RunningCli();
    RunningCli(const RunningCli&) = delete;
    RunningCli& operator=(const RunningCli&) = delete;

    // -1 when the command could not be started or has been waited for.
    pid_t pid() const { return pid_; }
    void signal(int sig);
    // Standard output so far, read without waiting.
    std::string outSoFar();
    // Waits for the exit (killed after `limit`) and collects the rest.
    CliResult finish(std::chrono::milliseconds limit = std::chrono::minutes(5));

private:
    void pump(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string outText_, errText_;
};

// Runs to the end.
CliResult runCli(const std::vector<std::string>& args, const CliOptions& options = {});

// Lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

} // namespace corvane::test
