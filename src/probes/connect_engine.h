#pragma once
// Many non-blocking TCP connects at once on one epoll set: the engine under
// the TCP port scan's loops and the service scan's prober. It starts each
// connect, watches its socket and reports how the attempt ended, under the
// caller's own tag for it. The time-out is the caller's and given whenever
// it is needed, so a time-out that learns from the answers also applies to
// the attempts already under way; every attempt waits the same time-out,
// so the oldest one always ends first.
//
// One thread drives an engine. Engines that run side by side may share one
// count of open sockets: running out of descriptors then waits for any of
// them to free one rather than failing the attempt.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stop_token>
#include <vector>

#include "platform/stop_wait.h"
#include "probes/net_address.h"

namespace corvane {

class ConnectEngine {
public:
    using Clock = std::chrono::steady_clock;
    using Duration = std::chrono::microseconds;

    enum class Outcome : std::uint8_t {
        Connected,   // connected; `fd` is the socket
        Refused,     // the port answered with a refusal (or the connect met itself)
        Unreachable, // no route, or the neighbour did not answer address resolution
        Failed,      // any other failure; `error` says which
        TimedOut,    // no answer within the time-out; the socket is closed
        NoSocket,    // no socket could be made; `error` says why
    };

    struct Report {
        std::uint64_t tag = 0;
        Outcome outcome = Outcome::Failed;
        int error = 0; // the errno behind every outcome but Connected and TimedOut
        int fd = -1;   // Connected only: the socket, closed after the report unless kept
        Clock::time_point began; // the connect's start: an answer ends one round trip
        // Set by the handler of a Connected report to go on with the socket
        // (a greeting to read): the caller closes it then.
        bool keep = false;
        bool answered() const { return outcome == Outcome::Connected || outcome == Outcome::Refused; }
    };
    // Called on the driving thread for every attempt that ends, while the
    // engine's own call (start, poll, expire) runs. It may drop attempts.
    using OnReport = std::function<void(Report&)>;

    enum class Start {
        InFlight, // under way: poll or expire reports it
        Reported, // ended at once and already reported
        Deferred, // out of descriptors while other sockets are open: nothing
                  // was started or reported; try again shortly
    };

    // `openSockets`: a count shared with other engines; null for this
    // engine's own.
    explicit ConnectEngine(OnReport onReport, std::atomic<int>* openSockets = nullptr);
    ~ConnectEngine(); // closes every socket still under way, unreported
    ConnectEngine(const ConnectEngine&) = delete;
    ConnectEngine& operator=(const ConnectEngine&) = delete;

    // False when no epoll set could be made (its errno in setupError()):
    // no connect can be watched then.
    bool usable() const { return epoll_ >= 0; }
    int setupError() const { return setupError_; }
    // Has a stop request wake poll at once. Without a wake descriptor
    // (none could be made) the waits are cut into short slices instead.
    void wakeOn(std::stop_token stop);

    // Told of each connect start() makes: `connecting` just before it,
    // `started` as soon as it is under way or settled and before anything
    // of it is reported. `fd` is its socket while that still holds a local
    // port (under way or connected), else -1.
    struct Observer {
        virtual ~Observer() = default;
        virtual void connecting() = 0;
        virtual void started(int fd) = 0;
    };

    // Starts a connect to `address` (network order) and `port`.
    Start start(std::uint32_t address, std::uint16_t port, std::uint64_t tag, Observer* observer = nullptr);
    // The same for an address of either family.
    Start start(const NetAddress& address, std::uint16_t port, std::uint64_t tag, Observer* observer = nullptr);
    // Waits up to `ms` for sockets to become ready, and reports what they
    // say. False when epoll itself failed.
    bool poll(int ms);
    // Reports every attempt that has waited `timeout` as TimedOut, oldest first.
    void expire(Duration timeout);
    // How long poll may wait before the oldest attempt's time-out: a
    // millisecond past it, at most 100 ms (50 without a wake descriptor);
    // 1 ms with nothing under way.
    int waitMs(Duration timeout);
    // Ends the attempts under way whose tag `which` picks, unreported, and
    // closes their sockets; the number ended.
    int drop(const std::function<bool(std::uint64_t tag)>& which);
    int dropAll();

    int inFlight() const { return inFlight_; }
    static bool outOfDescriptors(int error);

private:
    struct Attempt {
        std::uint64_t tag = 0;
        std::uint64_t seq = 0; // 0: no attempt on this descriptor
        Clock::time_point began;
    };
    struct Started {
        Clock::time_point began;
        int fd;
        std::uint64_t seq;
    };

    bool mayWaitForDescriptor(int error) const;
    void report(Report& r);
    void end(int fd); // forgets the attempt and closes its socket
    void closeSocket(int fd);
    // A socket refused at once is kept for the next attempt of its family.
    int takeSpare(int family);
    void keepSpare(int fd, int family);
    bool live(const Started& s) const;
    void pruneEnded();

    OnReport onReport_;
    std::atomic<int> ownCount_{0};
    std::atomic<int>* openSockets_;
    int epoll_ = -1;
    int spare_ = -1; // a refused socket, unconnected again
    int spareFamily_ = 0;
    int setupError_ = 0;
    std::unique_ptr<StopEvent> wake_;
    bool wakeless_ = false;
    std::vector<Attempt> attempts_; // by descriptor
    std::deque<Started> started_;   // in the order started, which is the order of the time-outs
    std::uint64_t seq_ = 0;
    int inFlight_ = 0;
};

} // namespace corvane
