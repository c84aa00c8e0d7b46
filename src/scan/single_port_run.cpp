#include "single_port_run.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

#include "platform/stop_wait.h"

namespace corvane {

bool runSinglePortClient(SinglePortClient& client, std::stop_token stop, const std::function<void()>& stepped) {
    using namespace std::chrono;
    for (;;) {
        const SinglePortClient::Wait wait = client.waitingFor();
        if (wait == SinglePortClient::Wait::None) return true;
        milliseconds timeout(-1);
        // Rounded up: the wait ends at or after the deadline, never just before it.
        if (const auto deadline = client.deadline())
            timeout = std::max(milliseconds(0), ceil<milliseconds>(*deadline - steady_clock::now()));
        const short events = wait == SinglePortClient::Wait::Readable ? POLLIN : POLLOUT;
        const WaitResult result = waitFd(client.fd(), events, timeout, stop);
        if (result == WaitResult::Stopped) return false;
        // A poll that failed outright: a short pause rather than a spin; the client looks for itself.
        if (result == WaitResult::Error && !sleepFor(milliseconds(10), stop)) return false;
        client.step();
        if (stepped) stepped();
    }
}

} // namespace corvane
