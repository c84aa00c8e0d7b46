#pragma once
// One notice of a host's state for the alert channels: "down" when its
// failure count reached the threshold, "up" when it answers again after a
// down notice. Made on the pass runner, delivered by the delivery worker.
#include <string>

#include "monitor/run_gate.h"
#include "platform/local_time.h"

namespace corvane {

struct AlertNotice {
    enum class State { Down, Up };
    std::string host;
    State state = State::Down;
    std::string reason; // why, in words: "ping timeout", "port S:80 closed", "answers again"
    SystemTime when{};
    Epoch epoch = 0;    // the run that made it; a stopped run's notices are not delivered
};

// "down" or "up", as the channels name the state.
inline const char* stateName(AlertNotice::State s) { return s == AlertNotice::State::Down ? "down" : "up"; }

} // namespace corvane
