#pragma once
// What the host list's rename and delete do to the check history: a
// renamed host takes its checks along (joined to those of the new name
// when it has some), a deleted host's checks go when the operator asks.
// Each opens the file for one change; the recorder's own connection waits
// its turn through SQLite's locking.
#include <filesystem>
#include <string>

namespace corvane {

// True when the history at `file` holds a check of `host`.
bool hostHasHistory(const std::filesystem::path& file, const std::string& host);

// Moves the checks and roll-ups of `from` to `to`. Nothing happens without a
// file or without checks of `from`.
void renameHistoryHost(const std::filesystem::path& file, const std::string& from, const std::string& to);

// Removes every check and roll-up of `host`.
void removeHistoryHost(const std::filesystem::path& file, const std::string& host);

} // namespace corvane
