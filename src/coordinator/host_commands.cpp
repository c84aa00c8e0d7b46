// The host list's commands: the store decides, the model follows, the tree
// hears of it on the outlet.
#include "coordinator.h"

#include "monitor/stored_host_list.h"
#include "platform/settings_store.h"
#include "probes/address.h"

namespace corvane {

void Coordinator::addHost(const std::string& text) {
    if (!settings_) return;
    if (!mayWaitOnDns(text)) {
        finishAddHost(text, resolveHost(text).fault);
        return;
    }
    afterLookUp(nullptr, [text] { return resolveHost(text).fault; },
                [this, text](HostTextFault fault) { finishAddHost(text, fault); });
}

void Coordinator::finishAddHost(const std::string& text, HostTextFault fault) {
    StoredHostList::Refusal refusal;
    bool added = false;
    try {
        added = StoredHostList(*settings_).add(text, fault, refusal);
    } catch (const std::exception& e) {
        refusal.push_back(e.what());
    }
    for (const std::string& words : refusal) refuse(Job::HostList, 0, words);
    if (!added) return;
    hosts_.append(text);
    outlet_.post({Job::HostList, 0}, event::HostsChanged{text});
}

StoredHostList::Rename Coordinator::renameHost(int position, const std::string& newText) {
    const auto node = hosts_.node(position);
    if (!settings_ || !node || node->level != 1) return StoredHostList::Rename::Missing;
    StoredHostList::Rename result = StoredHostList::Rename::Missing;
    try {
        result = StoredHostList(*settings_).rename(node->text, newText);
    } catch (const std::exception& e) {
        refuse(Job::HostList, 0, e.what());
        return StoredHostList::Rename::Taken;
    }
    if (result == StoredHostList::Rename::Taken) {
        // The list keeps the name it has: the tree never shows a host the
        // store does not have.
        refuse(Job::HostList, 0, "Error Record.");
        return result;
    }
    // Missing: the store lost the old name meanwhile; the node follows the
    // operator all the same.
    hosts_.rename(position, newText);
    outlet_.post({Job::HostList, 0}, event::HostsChanged{});
    return result;
}

void Coordinator::removeHosts(const std::vector<std::string>& hosts) {
    if (!settings_) return;
    try {
        StoredHostList list(*settings_);
        for (const std::string& host : hosts) list.remove(host);
    } catch (const std::exception&) {
        // What was removed stays removed; the list shows the store as it is.
    }
    hosts_.load(*settings_);
    outlet_.post({Job::HostList, 0}, event::HostsChanged{});
}

void Coordinator::setHostEnabled(int position, bool enabled) {
    hosts_.setIconNow(position, enabled ? kIconAvailable : kIconDisabled);
    const auto node = hosts_.node(position);
    if (!settings_ || !node || node->level != 1) return;
    try {
        StoredHostList(*settings_).setEnabled(node->text, enabled);
    } catch (const std::exception&) {
        // The list shows the state all the same; only the next start loses it.
    }
}

} // namespace corvane
