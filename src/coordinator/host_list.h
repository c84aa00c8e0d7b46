#pragma once
// The host list model: the hosts of the settings store's host list key in
// their stored order, each with its mode (none for ping, "S:80", "A:25")
// and its icon (available, failed, disabled). The window's tree renders
// it; the monitor reads it by tree position (root "IP" at 0, then every
// node in display order, mode nodes included) and marks hosts in it.
// A rebuild from the store makes every host available again, except those
// the store keeps disabled and those whose last check failed. A mode node
// shows its host's icon.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "monitor/monitor_tree.h"

namespace corvane {

class SettingsStore;

class HostList final : public MonitorTree {
public:
    // The monitor's icon changes go through `gate` (applied only while
    // their run is current); `iconChanged` announces each (any thread).
    using IconChanged = std::function<void(int position, int icon)>;
    explicit HostList(RunGate& gate, IconChanged iconChanged = {})
        : gate_(gate), iconChanged_(std::move(iconChanged)) {}

    // Rebuilds from the store's host list key (created when missing). A
    // failure ends the load, keeping the nodes read so far; it gives why.
    std::optional<std::string> load(SettingsStore& store);
    // The list reads `store` anew at the start of every monitor pass (a
    // monitor without a window of its own); `unreadable` hears why a read
    // failed, and that pass ends.
    using Unreadable = std::function<void(Epoch epoch, const std::string& error)>;
    void followStore(SettingsStore& store, Unreadable unreadable) {
        followed_ = &store;
        unreadable_ = std::move(unreadable);
    }
    // Appends a host entry without a mode at the end; gives its position.
    int append(const std::string& text);
    // Changes the text of the node at `position`.
    void rename(int position, const std::string& text);
    // The operator's Disable and Enable: the icon of the node at `position`.
    void setIconNow(int position, int icon);
    // Every node, for rendering.
    std::vector<TreeNode> nodes() const;
    // The position of the first host entry whose trimmed text is `text`
    // trimmed; nullopt when there is none.
    std::optional<int> findHost(const std::string& text) const;

    // MonitorTree
    int nodeCount() override;
    std::optional<TreeNode> node(int position) override;
    std::optional<std::string> modeText(int position) override;
    void setIcon(Epoch epoch, int position, int icon) override;
    void markHost(Epoch epoch, const std::string& host, int icon) override;
    void beginPass(Epoch epoch) override;

private:
    // With the lock held: the node's icon, and its mode node's for a host.
    void setIconLocked(int position, int icon);

    RunGate& gate_;
    IconChanged iconChanged_;
    SettingsStore* followed_ = nullptr;
    Unreadable unreadable_;
    mutable std::mutex mutex_;
    std::vector<TreeNode> nodes_{TreeNode{"IP", 0, kIconAvailable}};
};

} // namespace corvane
