#pragma once
// The host tree the monitor walks, read from the settings store: the root
// "IP", each stored host with its mode node, disabled hosts marked. The
// terminal has no tree to show, so the monitor re-reads the store at the
// start of every pass: hosts added, removed, disabled or given another mode
// from the terminal or the window are seen from the next pass on.
#include <mutex>
#include <vector>

#include "monitor/monitor_services.h" // MonitorTree
#include "monitor/stored_host_list.h"

namespace corvane::cli {

class StoredHostTree final : public MonitorTree {
public:
    explicit StoredHostTree(SettingsStore& store) : store_(store) {}

    // Rebuilds from the store; a failure keeps the nodes read so far.
    void reload() {
        std::vector<TreeNode> nodes{TreeNode{"IP", 0, kIconAvailable}};
        try {
            for (const StoredHost& h : StoredHostList(store_).hosts()) {
                nodes.push_back({h.text, 1, h.enabled ? kIconAvailable : kIconDisabled});
                if (!h.mode.empty()) nodes.push_back({h.mode, 2, kIconAvailable});
            }
        } catch (const std::exception&) {
        }
        std::lock_guard lock(mutex_);
        nodes_ = std::move(nodes);
    }

    int nodeCount() override {
        std::lock_guard lock(mutex_);
        return static_cast<int>(nodes_.size());
    }
    std::optional<TreeNode> node(int position) override {
        std::lock_guard lock(mutex_);
        if (position < 0 || position >= static_cast<int>(nodes_.size())) return std::nullopt;
        return nodes_[position];
    }
    std::optional<std::string> modeText(int position) override {
        std::lock_guard lock(mutex_);
        const int next = position + 1;
        if (position < 0 || next >= static_cast<int>(nodes_.size()) || nodes_[next].level != 2) return std::nullopt;
        return nodes_[next].text;
    }
    // Icons are not shown in the terminal; the disabled mark stays as stored.
    void setIcon(Epoch, int position, int icon) override {
        std::lock_guard lock(mutex_);
        if (position > 0 && position < static_cast<int>(nodes_.size()) && nodes_[position].icon != kIconDisabled)
            nodes_[position].icon = icon;
    }

private:
    SettingsStore& store_;
    std::mutex mutex_;
    std::vector<TreeNode> nodes_{TreeNode{"IP", 0, kIconAvailable}};
};

} // namespace corvane::cli
