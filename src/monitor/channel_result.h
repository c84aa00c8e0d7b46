#pragma once
// How one channel's delivery of a notice ended.
#include <string>

namespace corvane {

struct ChannelResult {
    enum Kind { Delivered, Failed, Stopped } kind = Delivered;
    std::string reason; // why it failed, in words
    static ChannelResult failed(std::string why) { return {Failed, std::move(why)}; }
};

} // namespace corvane
