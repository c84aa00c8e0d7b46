// corvane-cli: the engines of Corvane from a terminal.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>

#include "cli_command.h"
#include "corvane/version.h"
#include "platform/whole_number.h"
#include "probes/name_lookup.h"
#include "cli_output.h"
#include "family_option.h"

namespace corvane::cli {

std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

Options::Options(const Args& args, const std::vector<std::string>& valued,
                 const std::vector<std::string>& flags) {
    auto in = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // -4 and -6 choose the family a name's addresses are tried in first,
        // for the commands that list them among their flags ("4", "6").
        if ((a == "-4" || a == "-6") && in(flags, a.substr(1))) {
            setPreferredFamily(a == "-4" ? corvane::FamilyPreference::IPv4 : corvane::FamilyPreference::IPv6);
            values_.emplace_back(a.substr(1), "");
            continue;
        }
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            std::string name = a.substr(2);
            if (in(valued, name)) {
                if (i + 1 >= args.size()) throw UsageError("option --" + name + " needs a value");
                values_.emplace_back(name, args[++i]);
            } else if (in(flags, name)) {
                values_.emplace_back(name, "");
            } else {
                throw UsageError("unknown option " + a);
            }
        } else {
            positional_.push_back(a);
        }
    }
}

bool Options::has(const std::string& name) const {
    return std::any_of(values_.begin(), values_.end(), [&](auto& p) { return p.first == name; });
}

std::string Options::value(const std::string& name, const std::string& fallback) const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it)
        if (it->first == name) return it->second;
    return fallback;
}

long Options::number(const std::string& name, long fallback, long min, long max) const {
    if (!has(name)) return fallback;
    return parseNumber(value(name), min, max, "--" + name);
}

long parseNumber(const std::string& text, long min, long max, const std::string& what) {
    // A sign only where the range has negative numbers.
    const auto parsed = parseWhole(text, {.leadingBlanks = false, .trailingBlanks = false, .sign = min < 0, .maxDigits = 18});
    if (!parsed) throw UsageError(what + " must be a whole number");
    const long v = static_cast<long>(*parsed);
    if (v < min || v > max)
        throw UsageError(what + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    return v;
}

} // namespace corvane::cli

namespace {
void printHelp() {
    using namespace corvane::cli;
    std::printf("Usage: corvane-cli COMMAND [ARGUMENTS]\n\nCommands:\n");
    auto list = commands();
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& c : list) std::printf("  %s %s\n      %s\n", c.name.c_str(), c.usage.c_str(), c.summary.c_str());
    std::printf("\n-4 and -6 take a name's IPv4 or IPv6 addresses first (the system's order without them).\n");
    std::printf("\nExit status of hosts, alert and monitor: 0 done, 1 refused or failed (the reason on\n"
                "standard error), 2 bad arguments; "
                "monitor 3 when another monitor runs on the same settings store.\n");
}
} // namespace

int main(int argc, char** argv) {
    using namespace corvane::cli;
    std::setlocale(LC_ALL, "");
    setUpStandardOutput();
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        printHelp();
        return argc < 2 ? 2 : 0;
    }
    if (std::string(argv[1]) == "--version") {
        std::printf("corvane-cli %s\n", CORVANE_VERSION);
        return 0;
    }
    const std::string name = argv[1];
    for (auto& c : commands()) {
        if (c.name != name) continue;
        try {
            const Args args(argv + 2, argv + argc);
            return c.run(c.familyOption ? takeFamilyOption(args) : args);
        } catch (const UsageError& e) {
            std::fprintf(stderr, "corvane-cli: %s (usage: corvane-cli %s %s)\n", e.what(), name.c_str(), c.usage.c_str());
            return 2;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "corvane-cli: %s\n", e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "corvane-cli: unknown command '%s' (see corvane-cli --help)\n", name.c_str());
    return 2;
}
