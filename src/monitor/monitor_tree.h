#pragma once
// The host tree as the monitor sees it: nodes by position in the whole tree
// (root "IP" at 0, then every node in display order, mode nodes included).
// A position may have gone away between two calls (the list was rebuilt),
// which the engines treat as an error of the unit under way.
#include <optional>
#include <string>

#include "monitor/run_gate.h"

namespace corvane {

inline constexpr int kIconAvailable = 0;
inline constexpr int kIconNotAvailable = 1;
inline constexpr int kIconDisabled = 2;

struct TreeNode {
    std::string text;
    int level = 0; // 0 root, 1 host entry, 2 mode node
    int icon = kIconAvailable;
};

class MonitorTree {
public:
    virtual ~MonitorTree() = default;
    virtual int nodeCount() = 0;
    // The node at `position`; nullopt when there is none.
    virtual std::optional<TreeNode> node(int position) = 0;
    // The text of the mode node of the host entry at `position`; nullopt
    // when the entry has none (a plain ping host).
    virtual std::optional<std::string> modeText(int position) = 0;
    // Sets the node's image, selected-image and state index to `icon`.
    // Applied only while `epoch` is current.
    virtual void setIcon(Epoch epoch, int position, int icon) = 0;
    // Sets `icon` on every node whose trimmed text is `host` trimmed,
    // except mode nodes and disabled entries. Applied only while `epoch`
    // is current.
    virtual void markHost(Epoch epoch, const std::string& host, int icon);
    // A pass of `epoch` begins. A list that follows the settings store
    // reads it anew here, so hosts added, removed or changed elsewhere
    // count from the next pass; it throws when it cannot (the pass ends).
    virtual void beginPass(Epoch epoch) {}
};

} // namespace corvane
