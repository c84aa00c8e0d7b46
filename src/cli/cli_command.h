#pragma once
// Sub-commands of corvane-cli register themselves here; each lives in a
// cmd_*.cpp file of its own.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::cli {

using Args = std::vector<std::string>;

struct Command {
    std::string name;
    std::string usage;   // the arguments, as shown by --help
    std::string summary; // one line
    std::function<int(const Args&)> run; // gets the arguments after the name
    bool familyOption = false; // takes -4 / -6 (family_option.h) before `run` sees the arguments
};

// Bad arguments: main prints "corvane-cli: <what>" and exits with 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<Command>& commands();

struct Registration {
    explicit Registration(Command c) { commands().push_back(std::move(c)); }
};

// Helpers for options: "--name value" pairs and flags.
class Options {
public:
    // `valued` are the options that take a value; anything else beginning
    // with "--" must be in `flags`.
    Options(const Args& args, const std::vector<std::string>& valued,
            const std::vector<std::string>& flags = {});
    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = {}) const;
    // The value as an integer within [min, max]; UsageError otherwise.
    long number(const std::string& name, long fallback, long min, long max) const;

private:
    std::vector<std::string> positional_;
    std::vector<std::pair<std::string, std::string>> values_;
};

// Parses a whole decimal number within [min, max]; UsageError naming `what` otherwise.
long parseNumber(const std::string& text, long min, long max, const std::string& what);

} // namespace corvane::cli
