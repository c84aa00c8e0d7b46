#include "single_port_client.h"

#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "probes/address.h"
#include "probes/name_lookup.h"
#include "probes/nonblocking_connect.h"
#include "service_range.h"
#include "single_port_errors.h"

namespace corvane {

std::string singlePortBanner(SystemTime now) {
    return "***** " + shortDate(now) + " " + longTime(now) + " ********************";
}

SinglePortClient::SinglePortClient(SinglePortView& view, std::chrono::milliseconds connectTimeout)
    : view_(view), connectTimeout_(connectTimeout) {}

SinglePortClient::~SinglePortClient() { closeSocket(); }

void SinglePortClient::closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

SinglePortClient::Wait SinglePortClient::waitingFor() const {
    switch (state_) {
    case State::Connecting: return Wait::Writable;
    case State::Connected: return Wait::Readable;
    default: return Wait::None;
    }
}

std::optional<std::chrono::steady_clock::time_point> SinglePortClient::deadline() const {
    if (state_ != State::Connecting) return std::nullopt;
    return deadline_;
}

bool validPort(long long port) { return port >= 0 && port <= 65535; }

std::string portRangeMessage(const std::string& portBox) {
    return "'" + trimBlanks(portBox) + "' is not a valid port (0 to 65535)";
}

std::optional<std::string> portBoxError(const std::string& portBox) {
    int port = 0;
    if (boxNumber(portBox, port) && !validPort(port)) return portRangeMessage(portBox);
    return std::nullopt;
}

NameLookup connectAddresses(const std::string& hostText) {
    if (const auto literal = NetAddress::parse(trimBlanks(hostText))) {
        NameLookup found;
        found.addresses.push_back(*literal);
        return found;
    }
    return lookUpName(hostText);
}

bool SinglePortClient::connect(const std::string& hostText, SystemTime now, const NameLookup* lookedUp) {
    view_.insertLine(singlePortBanner(now));
    int port = 0;
    if (!boxNumber(view_.portText(), port)) return false;
    view_.setPortText(std::to_string(port));
    if (!validPort(port)) return false; // the front end has said so already
    deactivate();
    if (hostText.empty() || view_.portText().empty()) return false;
    // Looked up here unless the caller did; only when a connection is to be made.
    startConnection(lookedUp ? *lookedUp : connectAddresses(hostText), static_cast<unsigned short>(port));
    return true;
}

void SinglePortClient::deactivate() {
    const State was = state_;
    closeSocket();
    state_ = State::Inactive;
    if (was == State::Connecting || was == State::Connected || was == State::Failed)
        view_.insertLine("Disconnected");
}

void SinglePortClient::startConnection(const NameLookup& lookup, unsigned short port) {
    // From here on the client counts as active, failed or not.
    state_ = State::Failed;
    if (!lookup.found()) {
        fail(winsockLookupErrorCode(lookup.status, lookup.systemError));
        return;
    }
    untried_ = lookup.addresses;
    port_ = port;
    view_.insertLine(portPrefix() + " Connecting...");
    connectNext();
}

bool SinglePortClient::connectNext() {
    while (!untried_.empty()) {
        const NetAddress address = untried_.front();
        untried_.erase(untried_.begin());
        closeSocket();
        const ConnectStart start = startConnect(address, port_);
        fd_ = start.fd;
        switch (start.state) {
        case ConnectStart::State::Connected:
            state_ = State::Connecting;
            connectFinished();
            return true;
        case ConnectStart::State::InProgress:
            state_ = State::Connecting;
            deadline_ = std::chrono::steady_clock::now() + connectTimeout_;
            return true;
        default:
            if (untried_.empty()) fail(singlePortErrorCode(start.error));
            break;
        }
    }
    return false;
}

void SinglePortClient::connectFailed(int error) {
    if (!untried_.empty() && connectNext()) return;
    if (state_ == State::Connecting || state_ == State::Connected) fail(singlePortErrorCode(error));
}

void SinglePortClient::step() {
    if (state_ == State::Connecting) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 0) > 0 && p.revents) {
            connectFinished();
        } else if (std::chrono::steady_clock::now() >= deadline_) {
            connectFailed(ETIMEDOUT);
        }
    } else if (state_ == State::Connected) {
        readFirstData();
    }
}

void SinglePortClient::connectFinished() {
    const int error = connectError(fd_);
    if (error != 0) {
        connectFailed(error);
        return;
    }
    state_ = State::Connected;
    view_.insertLine(portPrefix() + "=>Connect OK");
}

void SinglePortClient::readFirstData() {
    int waiting = 0;
    if (::ioctl(fd_, FIONREAD, &waiting) != 0) waiting = 0;
    // One byte more than waiting, all zero: the text ends at the first zero byte.
    std::vector<char> buffer(static_cast<size_t>(waiting > 0 ? waiting : 1) + 1, '\0');
    const ssize_t got = ::recv(fd_, buffer.data(), buffer.size() - 1, MSG_DONTWAIT);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return; // nothing yet
        fail(singlePortErrorCode(errno));
        return;
    }
    if (got == 0) {
        closeSocket();
        state_ = State::PeerClosed;
        view_.insertLine("Disconnected");
        return;
    }
    view_.insertLine(std::string(buffer.data()));
    deactivate();
}

void SinglePortClient::fail(int code) {
    // The socket goes now; the client still counts as active until the next Connect.
    closeSocket();
    state_ = State::Failed;
    if (const char* text = winsockErrorText(code)) view_.insertLine(text);
    view_.insertLine(portPrefix() + "=>" + std::to_string(code));
    view_.insertLine("Error ...");
}

} // namespace corvane
