#include "stored_host_list.h"

#include <set>

#include "monitor/alert_settings.h"
#include "monitor/host_parents.h"
#include "platform/settings_store.h"
#include "probes/address.h"

namespace corvane {

std::vector<StoredHost> StoredHostList::hosts() {
    std::set<std::string> disabled;
    for (const std::string& name : store_.valueNames(hostStateKey())) disabled.insert(name);
    std::vector<StoredHost> out;
    for (auto& [name, mode] : store_.values(hostListKey())) out.push_back({name, mode, !disabled.count(name)});
    return out;
}

bool StoredHostList::admits(const std::string& text, HostTextFault resolved, Refusal& refusal,
                            const std::string* replacing) {
    if (resolved != HostTextFault::None) {
        if (resolved == HostTextFault::IpError) refusal.push_back(kIpErrorMessage);
        refusal.push_back("Input error!");
        return false;
    }
    // The window compares with every node of its tree, mode nodes included.
    const std::string wanted = trimBlanks(text);
    for (const StoredHost& h : hosts()) {
        if (replacing && h.text == *replacing) continue;
        if (trimBlanks(h.text) == wanted || (!h.mode.empty() && trimBlanks(h.mode) == wanted)) {
            refusal.push_back("Error Record.");
            return false;
        }
    }
    return true;
}

bool StoredHostList::add(const std::string& text, Refusal& refusal) {
    return add(text, resolveHost(text).fault, refusal);
}

bool StoredHostList::add(const std::string& text, HostTextFault resolved, Refusal& refusal) {
    if (!admits(text, resolved, refusal, nullptr)) return false;
    store_.writeValue(hostListKey(), text, "");
    // A new host starts enabled, whatever an earlier host of that name was.
    store_.deleteValue(hostStateKey(), text);
    return true;
}

std::optional<std::string> StoredHostList::find(const std::string& text) {
    if (store_.valueExists(hostListKey(), text)) return text;
    const std::string wanted = trimBlanks(text);
    for (const std::string& name : store_.valueNames(hostListKey()))
        if (trimBlanks(name) == wanted) return name;
    return std::nullopt;
}

bool StoredHostList::remove(const std::string& host) {
    const bool removed = store_.deleteValue(hostListKey(), host);
    store_.deleteValue(hostStateKey(), host);
    return removed;
}

void StoredHostList::setEnabled(const std::string& host, bool enabled) {
    if (enabled)
        store_.deleteValue(hostStateKey(), host);
    else
        store_.writeValue(hostStateKey(), host, kHostDisabled);
}

void StoredHostList::setMode(const std::string& host, const std::string& mode) {
    store_.writeValue(hostListKey(), host, mode);
}

StoredHostList::Rename StoredHostList::rename(const std::string& host, const std::string& newText) {
    if (!store_.valueExists(hostListKey(), host)) return Rename::Missing;
    if (!store_.renameValue(hostListKey(), host, newText)) return Rename::Taken;
    store_.renameValue(hostStateKey(), host, newText);
    HostAlertSettings(store_, host).moveTo(newText);
    parentRenamed(store_, host, newText);
    return Rename::Renamed;
}

StoredHostList::CheckedRename StoredHostList::renameChecked(const std::string& host, const std::string& newText,
                                                            Refusal& refusal) {
    if (!store_.valueExists(hostListKey(), host)) return CheckedRename::Missing;
    if (!admits(newText, resolveHost(newText).fault, refusal, &host)) return CheckedRename::Refused;
    switch (rename(host, newText)) {
    case Rename::Renamed: return CheckedRename::Renamed;
    case Rename::Missing: return CheckedRename::Missing;
    case Rename::Taken:
        refusal.push_back("Error Record."); // taken meanwhile, by another program
        return CheckedRename::Refused;
    }
    return CheckedRename::Refused;
}

} // namespace corvane
