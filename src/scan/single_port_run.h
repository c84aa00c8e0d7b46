#pragma once
// Runs a started single-port client on the calling thread: waits for what
// it waits for (its socket, its deadline) and moves it on, until it waits
// for nothing or the stop is requested. The client never blocks, so a stop
// ends the wait at once.
#include <functional>
#include <stop_token>

#include "scan/single_port_client.h"

namespace corvane {

// False when the stop came first; the client is left as it was (an open
// connection stays open for its next connect() or deactivate() to close).
// `stepped`, when given, is called after each move of the client.
bool runSinglePortClient(SinglePortClient& client, std::stop_token stop,
                         const std::function<void()>& stepped = {});

} // namespace corvane
