#include "udp_probe_window.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <linux/errqueue.h>
#include <memory>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/stop_wait.h"
#include "probes/local_address.h"
#include "probes/tcp_probe.h"
#include "scan/connect_timeout.h"

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPending = 0; // no result code is 0
constexpr std::uint64_t kStopKey = ~std::uint64_t{0};
constexpr int kPortsPerRound = 256;

struct Slot {
    int fd = -1;
    int localPort = -1;
    std::uint64_t generation = 0; // moves on with every port the slot takes
    int port = -1;                // -1: free
    size_t index = 0;             // the port's place in the scan's list
    int sent = 0;
    Clock::time_point lastSend;
};

// A slot's send that comes due: its second try, or the end of its wait.
struct Due {
    size_t slot;
    std::uint64_t generation;
    Clock::time_point at; // the send it follows
};

class Prober {
public:
    Prober(const NetAddress& address, const UdpWindowOptions& options, const UdpReport& report, std::stop_token stop,
           const std::atomic<bool>* finishing)
        : address_(address), options_(options), report_(report), stop_(std::move(stop)), finishing_(finishing),
          targetIsLocal_(isOwnAddress(address)), wake_(stop_) {
        options_.maxInFlight = std::max(1, options_.maxInFlight);
        options_.tries = std::max(1, options_.tries);
        slots_.resize(static_cast<size_t>(options_.maxInFlight));
        for (size_t i = slots_.size(); i-- > 0;) free_.push_back(i);
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll_ >= 0 && wake_.fd() >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = kStopKey;
            ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_.fd(), &ev);
        }
        if (targetIsLocal_) ownPorts_.assign(65536, 0);
    }

    ~Prober() {
        for (Slot& s : slots_) closeSocket(s);
        if (epoll_ >= 0) ::close(epoll_);
    }

    bool run(const std::vector<int>& ports) {
        ports_ = &ports;
        codes_.assign(ports.size(), kPending);
        if (epoll_ < 0) {
            noteNoSocket(errno);
            for (size_t i = 0; i < ports.size() && !stopped(); ++i) report_({ports[i], kProbeNoSocket});
            return !stopped();
        }
        while (!stopped()) {
            const Fill filled = fill();
            handOutInOrder();
            if (inFlight_ == 0 && (finishingNow() || next_ >= ports.size())) break;
            epoll_event events[256];
            const int wait = filled == Fill::BudgetUsedUp ? 0 : filled == Fill::NoDescriptor ? 1 : waitMs();
            const int n = ::epoll_wait(epoll_, events, 256, wait);
            if (n < 0 && errno != EINTR) break;
            for (int i = 0; i < n; ++i)
                if (events[i].data.u64 != kStopKey) answered(static_cast<size_t>(events[i].data.u64));
            timers();
            handOutInOrder();
        }
        return !stopped() && reported_ == ports.size();
    }

private:
    bool stopped() const { return stop_.stop_requested(); }
    bool finishingNow() const { return finishing_ && finishing_->load(); }

    enum class Fill {
        Waiting,      // every slot busy, every port handed out, or finishing
        BudgetUsedUp, // more could go out at once
        NoDescriptor, // a port waits for a descriptor that others in flight hold
    };

    // Gives free slots the next ports. On this machine most ports end
    // inside their send, so a budget per round keeps the second tries and
    // the hand-out going while the range pours through.
    Fill fill() {
        for (int budget = kPortsPerRound; budget > 0; --budget) {
            if (stopped() || finishingNow() || next_ >= ports_->size() || inFlight_ >= options_.maxInFlight)
                return Fill::Waiting;
            Slot& s = slots_[freeSlot()];
            const int port = (*ports_)[next_];
            if ((s.fd < 0 || s.localPort == port) && !renew(s, port)) {
                free_.push_back(slotOf(s));
                if (inFlight_ > 0 && outOfDescriptors(errno)) return Fill::NoDescriptor;
                noteNoSocket(errno);
                codes_[next_++] = kProbeNoSocket;
                continue;
            }
            s.port = port;
            s.index = next_++;
            s.sent = 0;
            ++s.generation;
            ++inFlight_;
            if (!send(s)) {
                conclude(s, kProbeFailed, false);
                continue;
            }
            if (options_.tries > 1) retries_.push_back({slotOf(s), s.generation, s.lastSend});
            // On this machine the refusal is usually in before sendto returns.
            if (targetIsLocal_) answered(slotOf(s));
        }
        return Fill::BudgetUsedUp;
    }

    size_t freeSlot() {
        const size_t slot = free_.back();
        free_.pop_back();
        return slot;
    }
    size_t slotOf(const Slot& s) const { return static_cast<size_t>(&s - slots_.data()); }

    static bool outOfDescriptors(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS; }

    // A fresh socket for the slot, on a port of its own other than `avoid`
    // (a socket on the target port would hear its own datagram).
    // IP_RECVERR (IPV6_RECVERR) has the kernel hand an unconnected socket
    // the refusals, ICMP or ICMPv6, each naming the port it answers.
    bool renew(Slot& s, int avoid) {
        for (int tries = 0; tries < 4; ++tries) {
            const int fd = ::socket(family_, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) return false;
            int on = 1;
            if (family_ == AF_INET6) ::setsockopt(fd, IPPROTO_IPV6, IPV6_RECVERR, &on, sizeof on);
            else ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
            sockaddr_storage any{}, self{};
            any.ss_family = static_cast<sa_family_t>(family_);
            socklen_t len = sizeof self;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u64 = slotOf(s);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&any), anyLength()) != 0 ||
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0 || portIn(self) == avoid ||
                ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
                const int error = errno;
                ::close(fd);
                errno = error;
                if (portIn(self) == avoid) continue;
                return false;
            }
            closeSocket(s); // only now, so the new socket cannot get the old one's port
            s.fd = fd;
            s.localPort = portIn(self);
            if (targetIsLocal_) ++ownPorts_[static_cast<size_t>(s.localPort)];
            return true;
        }
        return false;
    }

    void closeSocket(Slot& s) {
        if (s.fd < 0) return;
        ::close(s.fd); // leaves the epoll set with it
        if (targetIsLocal_) --ownPorts_[static_cast<size_t>(s.localPort)];
        s.fd = -1;
        s.localPort = -1;
    }

    socklen_t anyLength() const { return family_ == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }
    // The port of an address of either family: sin_port and sin6_port share their place.
    static int portIn(const sockaddr_storage& a) { return ntohs(reinterpret_cast<const sockaddr_in&>(a).sin_port); }

    bool send(Slot& s) {
        socklen_t length = 0;
        const sockaddr_storage to = address_.toSockaddr(static_cast<std::uint16_t>(s.port), length);
        if (::sendto(s.fd, "", 0, 0, reinterpret_cast<const sockaddr*>(&to), length) < 0) return false;
        ++s.sent;
        s.lastSend = Clock::now();
        deadlines_.push_back({slotOf(s), s.generation, s.lastSend});
        return true;
    }

    // Something came to the slot's socket: a refusal naming its port, a
    // datagram, or what is left of an earlier port's probes.
    void answered(size_t index) {
        Slot& s = slots_[index];
        if (s.fd < 0) return;
        bool refused = false;
        for (int i = 0; i < 8; ++i) {
            char control[512];
            sockaddr_storage offender{};
            msghdr msg{};
            msg.msg_name = &offender;
            msg.msg_namelen = sizeof offender;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            if (::recvmsg(s.fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) break;
            // The address the refused datagram went to: an earlier port's
            // late refusal is not this port's.
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                const bool v4 = c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR;
                const bool v6 = c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_RECVERR;
                if (!v4 && !v6) continue;
                const auto* err = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
                const bool icmp = err->ee_origin == SO_EE_ORIGIN_ICMP || err->ee_origin == SO_EE_ORIGIN_ICMP6;
                if (icmp && portIn(offender) == s.port) refused = true;
            }
            if (refused) break; // what else waits there is older, and is read next time
        }
        bool datagram = false;
        for (int i = 0; i < 8 && !datagram && !refused; ++i) {
            char byte;
            sockaddr_storage from{};
            socklen_t len = sizeof from;
            // Any datagram from any sender; a longer one is cut to one byte, but it came back.
            if (::recvfrom(s.fd, &byte, 1, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len) >= 0) {
                // Scanning this machine, another slot's probe can land on
                // this socket: that is no answer.
                datagram = !(targetIsLocal_ && ownPorts_[static_cast<size_t>(portIn(from))] > 0 &&
                             isOwnAddress(NetAddress::fromSockaddr(reinterpret_cast<const sockaddr*>(&from))));
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // A refusal already read from the error queue, or a stale one.
        }
        if (s.port < 0) return; // free: whatever came was late
        if (!datagram && !refused) return;
        if (s.sent == 1) sampleRoundTrip(s);
        // A refused port leaves the socket clean for the next one; after a
        // datagram more may follow, after a second try a refusal may.
        conclude(s, datagram ? kProbeOpen : kProbeFailed, !datagram && s.sent == 1);
    }

    void sampleRoundTrip(const Slot& s) {
        timeout_.sample(std::chrono::duration_cast<ConnectTimeout::Duration>(Clock::now() - s.lastSend));
    }

    void conclude(Slot& s, int code, bool keepSocket) {
        codes_[s.index] = code;
        s.port = -1;
        --inFlight_;
        free_.push_back(slotOf(s));
        if (!keepSocket) closeSocket(s);
    }

    bool current(const Due& d) const { return slots_[d.slot].port >= 0 && slots_[d.slot].generation == d.generation; }

    // Second tries that came due, then waits that ran out.
    void timers() {
        const auto now = Clock::now();
        const auto retryAfter = std::min<Clock::duration>(timeout_.current(), options_.replyWait);
        while (!retries_.empty() && (!current(retries_.front()) || now - retries_.front().at >= retryAfter)) {
            const Due d = retries_.front();
            retries_.pop_front();
            Slot& s = slots_[d.slot];
            if (!current(d) || s.sent >= options_.tries) continue;
            if (!send(s)) conclude(s, kProbeFailed, false);
        }
        while (!deadlines_.empty() && (!current(deadlines_.front()) || now - deadlines_.front().at >= options_.replyWait)) {
            const Due d = deadlines_.front();
            deadlines_.pop_front();
            Slot& s = slots_[d.slot];
            // Not this port's last send, or a second try still to go.
            if (!current(d) || s.lastSend != d.at || s.sent < options_.tries) continue;
            conclude(s, kProbeFailed, false);
        }
    }

    int waitMs() const {
        auto due = Clock::time_point::max();
        const auto retryAfter = std::min<Clock::duration>(timeout_.current(), options_.replyWait);
        if (!retries_.empty()) due = std::min(due, retries_.front().at + retryAfter);
        if (!deadlines_.empty()) due = std::min(due, deadlines_.front().at + options_.replyWait);
        if (due == Clock::time_point::max()) return 100;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count() + 1;
        // Without a stop descriptor, look at the stop request between short waits.
        return static_cast<int>(std::clamp<long long>(left, 0, wake_.fd() >= 0 ? 1000 : 50));
    }

    void handOutInOrder() {
        while (reported_ < next_ && codes_[reported_] != kPending && !stopped()) {
            report_({(*ports_)[reported_], codes_[reported_]});
            ++reported_;
        }
    }

    NetAddress address_;
    int family_ = address_.socketFamily();
    UdpWindowOptions options_;
    const UdpReport& report_;
    std::stop_token stop_;
    const std::atomic<bool>* finishing_;
    bool targetIsLocal_;
    StopEvent wake_;
    int epoll_ = -1;
    ConnectTimeout timeout_; // when a silent port gets its second try
    std::vector<Slot> slots_;
    std::vector<size_t> free_; // slots without a port
    int inFlight_ = 0;
    std::vector<int> ownPorts_; // scanning this machine: our sockets' ports
    const std::vector<int>* ports_ = nullptr;
    std::vector<int> codes_; // by place in the list
    size_t next_ = 0;        // the next port to hand out
    size_t reported_ = 0;
    std::deque<Due> retries_;   // first sends, oldest first
    std::deque<Due> deadlines_; // every send, oldest first
};

} // namespace

bool probeUdpPorts(const NetAddress& address, const std::vector<int>& ports, const UdpWindowOptions& options,
                   const UdpReport& report, std::stop_token stop, const std::atomic<bool>* finishing) {
    Prober prober(address, options, report, std::move(stop), finishing);
    return prober.run(ports);
}

bool probeUdpPorts(std::uint32_t address, const std::vector<int>& ports, const UdpWindowOptions& options,
                   const UdpReport& report, std::stop_token stop, const std::atomic<bool>* finishing) {
    return probeUdpPorts(NetAddress::ipv4(address), ports, options, report, std::move(stop), finishing);
}

} // namespace corvane
