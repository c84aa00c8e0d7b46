#pragma once
// Runs corvane-cli without a shell and collects what it prints.
#include <optional>
#include <string>
#include <vector>

namespace corvane::test {

struct CliResult {
    int status = -1; // exit status; -1 when it did not exit normally
    std::string out, err;
};

// `openFiles`, when set, is the child's limit of open descriptors; `folder`,
// when not empty, its working folder.
CliResult runCli(const std::vector<std::string>& args, std::optional<unsigned> openFiles = std::nullopt,
                 const std::string& folder = {});

} // namespace corvane::test
