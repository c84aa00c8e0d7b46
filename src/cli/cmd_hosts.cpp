// hosts: the host list of the settings store, edited from the terminal with
// the window's rules and messages ("IP Error!", "Input error!", "Error
// Record."). The window and a running monitor see the changes: the window
// when it next loads its tree, the monitor at its next pass.
#include <cstdio>
#include <optional>

#include "history/history_db.h"
#include "history/history_hosts.h"
#include "cli_command.h"
#include "host_mode.h"
#include "platform/json_text.h"
#include "monitor/alert_settings.h"
#include "monitor/host_parents.h"
#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"
#include "platform/terminal_text.h"
#include "probes/address.h"

namespace corvane::cli {
namespace {

// The words of a refused host text on stderr, as the window shows them in
// boxes; the command fails.
int tell(const StoredHostList::Refusal& refusal) {
    for (const std::string& words : refusal) std::fprintf(stderr, "%s\n", words.c_str());
    return 1;
}

std::string alertList(SettingsStore& store, const std::string& host, bool json) {
    HostAlertSettings alerts(store, host);
    std::string out;
    for (int n = 1; n <= 2; ++n) {
        AlertConfiguration c;
        if (!alerts.load(n, c)) continue;
        if (!out.empty()) out += ",";
        out += std::to_string(n);
    }
    if (json) return "[" + out + "]";
    return out.empty() ? "-" : "mail " + out;
}

int list(SettingsStore& store, bool json) {
    StoredHostList hosts(store);
    const auto all = hosts.hosts();
    if (json) {
        std::printf("[");
        for (size_t i = 0; i < all.size(); ++i) {
            const StoredHost& h = all[i];
            std::printf("%s{\"host\":%s,\"mode\":%s,\"stored_mode\":%s,\"enabled\":%s,\"alerts\":%s}", i ? "," : "",
                        jsonString(h.text).c_str(), jsonString(modeName(h.mode)).c_str(),
                        jsonString(h.mode).c_str(), h.enabled ? "true" : "false",
                        alertList(store, h.text, true).c_str());
        }
        std::printf("]\n");
        return 0;
    }
    // A host text may hold anything an older version or another program
    // stored: it reaches the terminal escaped.
    for (const StoredHost& h : all)
        std::printf("%-30s %-12s %-9s %s\n", terminalText(h.text, true).c_str(), terminalText(modeName(h.mode), true).c_str(),
                    h.enabled ? "enabled" : "disabled", alertList(store, h.text, false).c_str());
    return 0;
}

// The stored name HOST stands for; a refusal on stderr when there is none.
std::optional<std::string> known(StoredHostList& hosts, const std::string& text) {
    auto name = hosts.find(text);
    if (!name) std::fprintf(stderr, "corvane-cli: %s is not in the host list\n", terminalText(text, true).c_str());
    return name;
}

// The add box's limit, for every new host text.
void checkLength(const std::string& text) {
    if (text.size() > kHostTextLimit)
        throw UsageError("a host text has at most " + std::to_string(kHostTextLimit) + " characters");
}

int runHosts(const Args& args) {
    Options opt(args, {"mode"}, {"json"});
    const auto& pos = opt.positional();
    if (pos.empty()) throw UsageError("expected list, add, remove, disable, enable, rename, mode or parent");
    const std::string& verb = pos[0];
    auto expect = [&](size_t count) {
        if (pos.size() != count + 1) throw UsageError(verb + " takes " + std::to_string(count) +
                                                      (count == 1 ? " host" : " hosts"));
    };
    if ((opt.has("json") && verb != "list") || (opt.has("mode") && verb != "add"))
        throw UsageError("--json goes with list, --mode with add");

    if (verb == "list") {
        expect(0);
        SettingsStore store(SettingsStore::defaultPath(), SqliteAccess::Read); // a listing changes nothing
        return list(store, opt.has("json"));
    }
    if (verb == "add") {
        expect(1);
        checkLength(pos[1]);
        const std::string mode = opt.has("mode") ? storedMode(opt.value("mode")) : std::string();
        SettingsStore store;
        StoredHostList hosts(store);
        StoredHostList::Refusal refusal;
        if (!hosts.add(pos[1], refusal)) return tell(refusal);
        if (!mode.empty()) hosts.setMode(pos[1], mode);
        return 0;
    }
    if (verb == "mode") {
        if (pos.size() != 3) throw UsageError("mode takes a host and ping, port:N or both:N");
        const std::string mode = storedMode(pos[2]);
        SettingsStore store;
        StoredHostList hosts(store);
        auto name = known(hosts, pos[1]);
        if (!name) return 1;
        hosts.setMode(*name, mode);
        return 0;
    }
    if (verb == "parent") {
        if (pos.size() != 3) throw UsageError("parent takes a host and its parent host, or none");
        SettingsStore store;
        StoredHostList hosts(store);
        auto name = known(hosts, pos[1]);
        if (!name) return 1;
        if (auto refused = setParent(store, *name, pos[2] == "none" ? std::string() : pos[2])) {
            std::fprintf(stderr, "corvane-cli: %s\n", terminalText(*refused, true).c_str());
            return 1;
        }
        return 0;
    }
    if (verb == "remove" || verb == "disable" || verb == "enable") {
        expect(1);
        SettingsStore store;
        StoredHostList hosts(store);
        auto name = known(hosts, pos[1]);
        if (!name) return 1;
        if (verb == "remove") hosts.remove(*name);
        else hosts.setEnabled(*name, verb == "enable");
        return 0;
    }
    if (verb == "rename") {
        expect(2);
        if (trimBlanks(pos[2]).empty()) throw UsageError("the new host text is blank");
        checkLength(pos[2]);
        SettingsStore store;
        StoredHostList hosts(store);
        auto name = known(hosts, pos[1]);
        if (!name) return 1;
        // The new text passes what an added host must pass.
        StoredHostList::Refusal refusal;
        if (hosts.renameChecked(*name, pos[2], refusal) != StoredHostList::CheckedRename::Renamed) return tell(refusal);
        // The host's check history goes along, as in the window.
        try {
            renameHistoryHost(HistoryDb::defaultPath(), *name, pos[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "corvane-cli: the check history stays under the old name (%s)\n",
                         terminalText(e.what()).c_str());
        }
        return 0;
    }
    throw UsageError("unknown hosts command " + verb);
}

Registration hosts({"hosts",
                    "list [--json] | add HOST [--mode ping|port:N|both:N] [-4|-6] | mode HOST ping|port:N|both:N | "
                    "remove HOST | disable HOST | enable HOST | rename OLD NEW | parent HOST PARENT|none",
                    "the host list of the settings store, with the window's checks: an added host must resolve "
                    "(\"Input error!\") and be new (\"Error Record.\"); a rename takes the host's mode, state, "
                    "alert settings and passwords along, and the new text gets add's checks; a host's parent (a host "
                    "of the list, no cycles) holds its down notices while the parent is down; exit status 1 when "
                    "refused",
                    runHosts, true});

} // namespace
} // namespace corvane::cli
