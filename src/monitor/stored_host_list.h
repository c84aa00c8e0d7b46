#pragma once
// The host list as it is kept in the settings store, with the rules the
// window's host list applies: an added host must resolve ("Input error!")
// and must not be in the list yet ("Error Record."); a rename moves the
// host's mode, enabled state, alert settings and passwords, and only when
// the new name is free. Every operation reads and writes the store at once,
// so a terminal and the window can share one store.
#include <optional>
#include <string>
#include <vector>

#include "probes/address.h"

namespace corvane {

class SettingsStore;

struct StoredHost {
    std::string text;  // exactly as added
    std::string mode;  // "" ping, "S:" port, "A:" ping with the port as fallback
    bool enabled = true;
};

// The add box takes at most this many characters.
inline constexpr std::size_t kHostTextLimit = 30;

class StoredHostList {
public:
    explicit StoredHostList(SettingsStore& store) : store_(store) {}

    // In stored order.
    std::vector<StoredHost> hosts();

    // What the operator is told of a refused host text, in order (the
    // window shows each in a box, the terminal on stderr).
    using Refusal = std::vector<std::string>;

    // Adding a host: the text must resolve ("Input error!", after "IP
    // Error!" for digits that are no address) and its trimmed form must not
    // equal the trimmed text of any host or mode in the list ("Error
    // Record."). A new host is enabled, without a mode. Runs the name lookup.
    bool add(const std::string& text, Refusal& refusal);
    // The same with the text's look-up already made (`resolved`: what
    // resolveHost found wrong with it, or None).
    bool add(const std::string& text, HostTextFault resolved, Refusal& refusal);

    // The stored name `text` stands for: itself when stored, else the first
    // host whose trimmed text equals it trimmed.
    std::optional<std::string> find(const std::string& text);

    // Deletes the host and its enabled state; its alert settings stay, as
    // the window's Delete leaves them. False when it was not there.
    bool remove(const std::string& host);

    void setEnabled(const std::string& host, bool enabled);
    // "" for ping, "S:<port>" or "A:<port>".
    void setMode(const std::string& host, const std::string& mode);

    enum class Rename { Renamed, Missing, Taken };
    // Moves the host to `newText` with its mode, enabled state, alert
    // settings and passwords, only when `host` exists and `newText` does not.
    Rename rename(const std::string& host, const std::string& newText);
    // The same after add's checks on `newText` (it resolves, "Input
    // error!"; no other host or mode has its trimmed text, "Error Record.",
    // which counts as Taken). Refused is any other refusal.
    enum class CheckedRename { Renamed, Missing, Refused };
    CheckedRename renameChecked(const std::string& host, const std::string& newText, Refusal& refusal);

private:
    // add's checks of a new host text, ignoring the host `replacing`.
    bool admits(const std::string& text, HostTextFault resolved, Refusal& refusal, const std::string* replacing);

    SettingsStore& store_;
};

} // namespace corvane
