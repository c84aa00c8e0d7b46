#include "monitor_tree.h"

#include "probes/address.h"

namespace corvane {

void MonitorTree::markHost(Epoch epoch, const std::string& host, int icon) {
    const std::string wanted = trimBlanks(host);
    const int count = nodeCount();
    for (int p = 1; p < count; ++p) {
        auto n = node(p);
        if (!n) break;
        if (n->level != 2 && n->icon != kIconDisabled && trimBlanks(n->text) == wanted) setIcon(epoch, p, icon);
    }
}

} // namespace corvane
