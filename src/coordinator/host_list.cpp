#include "host_list.h"

#include <set>
#include <stdexcept>

#include "platform/settings_store.h"
#include "probes/address.h"

namespace corvane {

std::optional<std::string> HostList::load(SettingsStore& store) {
    std::vector<TreeNode> nodes{TreeNode{"IP", 0, kIconAvailable}};
    // A host whose last check failed keeps showing it through a rebuild
    // (another host deleted, options saved).
    std::set<std::string> failed;
    std::optional<std::string> error;
    {
        std::lock_guard lock(mutex_);
        for (const TreeNode& n : nodes_)
            if (n.level == 1 && n.icon == kIconNotAvailable) failed.insert(n.text);
    }
    try {
        store.createKey(hostListKey());
        // Which hosts are disabled is kept in the store too.
        std::set<std::string> disabled;
        for (const std::string& name : store.valueNames(hostStateKey())) disabled.insert(name);
        for (const auto& [name, mode] : store.values(hostListKey())) {
            const int icon = disabled.count(name) ? kIconDisabled : failed.count(name) ? kIconNotAvailable : kIconAvailable;
            nodes.push_back({name, 1, icon});
            // A mode node shows its host's icon.
            if (!mode.empty()) nodes.push_back({mode, 2, icon});
        }
    } catch (const std::exception& e) {
        // The list keeps what was read so far.
        error = e.what();
    }
    std::lock_guard lock(mutex_);
    nodes_ = std::move(nodes);
    return error;
}

void HostList::beginPass(Epoch epoch) {
    if (!followed_) return;
    if (const auto error = load(*followed_)) {
        if (unreadable_) unreadable_(epoch, *error);
        throw std::runtime_error(*error);
    }
}

int HostList::append(const std::string& text) {
    std::lock_guard lock(mutex_);
    nodes_.push_back({text, 1, kIconAvailable});
    return static_cast<int>(nodes_.size()) - 1;
}

void HostList::rename(int position, const std::string& text) {
    std::lock_guard lock(mutex_);
    if (position >= 0 && position < static_cast<int>(nodes_.size())) nodes_[position].text = text;
}

void HostList::setIconLocked(int position, int icon) {
    if (position < 0 || position >= static_cast<int>(nodes_.size())) return;
    nodes_[position].icon = icon;
    // A host's mode node follows it.
    const size_t next = static_cast<size_t>(position) + 1;
    if (nodes_[position].level == 1 && next < nodes_.size() && nodes_[next].level == 2) nodes_[next].icon = icon;
}

void HostList::setIconNow(int position, int icon) {
    std::lock_guard lock(mutex_);
    setIconLocked(position, icon);
}

std::vector<TreeNode> HostList::nodes() const {
    std::lock_guard lock(mutex_);
    return nodes_;
}

std::optional<int> HostList::findHost(const std::string& text) const {
    const std::string wanted = trimBlanks(text);
    std::lock_guard lock(mutex_);
    for (int p = 1; p < static_cast<int>(nodes_.size()); ++p)
        if (trimBlanks(nodes_[p].text) == wanted) return p;
    return std::nullopt;
}

int HostList::nodeCount() {
    std::lock_guard lock(mutex_);
    return static_cast<int>(nodes_.size());
}

std::optional<TreeNode> HostList::node(int position) {
    std::lock_guard lock(mutex_);
    if (position < 0 || position >= static_cast<int>(nodes_.size())) return std::nullopt;
    return nodes_[position];
}

std::optional<std::string> HostList::modeText(int position) {
    std::lock_guard lock(mutex_);
    const int next = position + 1;
    if (position < 0 || next >= static_cast<int>(nodes_.size()) || nodes_[next].level != 2) return std::nullopt;
    return nodes_[next].text;
}

void HostList::setIcon(Epoch epoch, int position, int icon) {
    bool changed = false;
    gate_.apply(epoch, [&] {
        std::lock_guard lock(mutex_);
        if (position < 0 || position >= static_cast<int>(nodes_.size())) return;
        setIconLocked(position, icon);
        changed = true;
    });
    if (changed && iconChanged_) iconChanged_(position, icon);
}

void HostList::markHost(Epoch epoch, const std::string& host, int icon) {
    const std::string wanted = trimBlanks(host);
    std::vector<int> marked;
    gate_.apply(epoch, [&] {
        std::lock_guard lock(mutex_);
        for (int p = 1; p < static_cast<int>(nodes_.size()); ++p) {
            TreeNode& n = nodes_[p];
            if (n.level != 2 && n.icon != kIconDisabled && trimBlanks(n.text) == wanted) {
                setIconLocked(p, icon);
                marked.push_back(p);
            }
        }
    });
    if (iconChanged_)
        for (int p : marked) iconChanged_(p, icon);
}

} // namespace corvane
