#pragma once
// Parent hosts: a host may name the host it is reached through (a router,
// a switch). While the parent is down the host's own down notices are held,
// so one outage sends one notice. The parent is kept in the host's alert
// key ("Parent"), so it moves with a rename as the alert settings do.
#include <optional>
#include <string>

namespace corvane {

class SettingsStore;

inline constexpr const char* kParentValue = "Parent";

// The parent `host` names; nullopt when none.
std::optional<std::string> parentOf(SettingsStore& store, const std::string& host);

// Why `parent` (a host of the list; empty: none) cannot be the parent of
// `host`, or nullopt when it can.
std::optional<std::string> parentProblem(SettingsStore& store, const std::string& host, const std::string& parent);
// Names `parent` as the parent of `host` after parentProblem's checks.
// Returns why it is refused (nothing written), or nullopt.
std::optional<std::string> setParent(SettingsStore& store, const std::string& host, const std::string& parent);

// `from` was renamed to `to`: hosts naming it as their parent follow.
void parentRenamed(SettingsStore& store, const std::string& from, const std::string& to);

} // namespace corvane
