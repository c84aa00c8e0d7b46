#pragma once
// corvane-cli run in a folder of its own with its own settings store
// (CORVANE_HOME) and lock folder (XDG_RUNTIME_DIR): stdout and stderr kept
// apart, so JSON lines stay clean; a run can be signalled while it works.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace corvane::test {

struct CliOutcome {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out, err;
};

class HeadlessCli {
public:
    // `folder` is the working folder (ping.log), the settings store's home
    // and the lock folder. Standard input is `input` (empty: /dev/null).
    HeadlessCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                const std::string& input = {});
    ~HeadlessCli();
    HeadlessCli(const HeadlessCli&) = delete;
    HeadlessCli& operator=(const HeadlessCli&) = delete;

    void signal(int sig);
    // Output so far, read without waiting.
    std::string outSoFar();
    // Waits for the exit (killed after `limit`) and collects the rest.
    CliOutcome finish(std::chrono::milliseconds limit = std::chrono::seconds(60));

private:
    void pump(int timeoutMs);
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    std::string outText_, errText_;
    std::string inputFile_;
};

// Runs to the end.
CliOutcome runCli(const std::vector<std::string>& args, const std::filesystem::path& folder,
                  const std::string& input = {});

// Lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

} // namespace corvane::test
