#include "host_parents.h"

#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"

namespace corvane {

std::optional<std::string> parentOf(SettingsStore& store, const std::string& host) {
    std::string parent = store.readString(hostAlertKey(host), kParentValue);
    if (parent.empty()) return std::nullopt;
    return parent;
}

std::optional<std::string> parentProblem(SettingsStore& store, const std::string& host, const std::string& parent) {
    if (parent.empty()) return std::nullopt; // none: nothing to check
    StoredHostList list(store);
    const auto child = list.find(host);
    if (!child) return host + " is not in the host list";
    const auto named = list.find(parent);
    if (!named) return parent + " is not in the host list";
    if (*named == *child) return "a host cannot be its own parent";
    // Following the parents up from the new one must never come back here.
    // The walk is bounded by the list's size, whatever the store holds.
    const std::size_t hosts = list.hosts().size();
    std::optional<std::string> above = *named;
    for (std::size_t steps = 0; above && steps <= hosts; ++steps) {
        if (*above == *child)
            return *named + " cannot be the parent of " + *child + ": " + *child + " is already a parent of " + *named;
        above = parentOf(store, *above);
    }
    return std::nullopt;
}

std::optional<std::string> setParent(SettingsStore& store, const std::string& host, const std::string& parent) {
    if (auto problem = parentProblem(store, host, parent)) return problem;
    StoredHostList list(store);
    const std::string child = list.find(host).value_or(host);
    if (parent.empty()) {
        if (store.keyExists(hostAlertKey(child))) store.deleteValue(hostAlertKey(child), kParentValue);
    } else {
        store.writeValue(hostAlertKey(child), kParentValue, *list.find(parent));
    }
    return std::nullopt;
}

void parentRenamed(SettingsStore& store, const std::string& from, const std::string& to) {
    for (const StoredHost& h : StoredHostList(store).hosts())
        if (parentOf(store, h.text) == from) store.writeValue(hostAlertKey(h.text), kParentValue, to);
}

} // namespace corvane
