#pragma once
// The single-port client: one TCP connection to one port, showing the
// course of the attempt and the first data the peer sends, after which it
// closes the connection itself.
//
// It never blocks (the host lookup aside): whoever drives it (see
// single_port_run.h) watches fd() for what waitingFor() says, and calls
// step() when the descriptor is ready or the deadline() has passed. After
// every call of connect(), step() or deactivate() the driver looks at fd(),
// waitingFor() and deadline() again, since each may have changed.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/local_time.h"
#include "probes/name_lookup.h"
#include "probes/tcp_probe.h"

namespace corvane {

// The page's text area and port box, as the client sees them.
class SinglePortView {
public:
    virtual ~SinglePortView() = default;
    // A new entry above the older ones (the newest entry is the top one).
    // Received data comes as one entry, line breaks and all.
    virtual void insertLine(const std::string& text) = 0;
    // The port box's text at this moment; every line about the port shows it.
    virtual std::string portText() const = 0;
    virtual void setPortText(const std::string& text) = 0;
};

// A TCP port number: 0 to 65535.
bool validPort(long long port);
// What the front ends say of a port box whose number is no port:
// "'70000' is not a valid port (0 to 65535)".
std::string portRangeMessage(const std::string& portBox);
// That message when the box holds a number outside 0 to 65535; nothing for
// a port or for a text that is no number (Connect shows its banner then).
std::optional<std::string> portBoxError(const std::string& portBox);

// "***** <short date> <long time> ********************"
std::string singlePortBanner(SystemTime now);

// The addresses a connect tries, in order: an address literal's own (IPv4,
// IPv6 in brackets or not, with a zone), or every address of a name, both
// families, the preferred one first. May wait on DNS.
NameLookup connectAddresses(const std::string& hostText);

class SinglePortClient {
public:
    enum class State {
        Inactive,   // never started, or closed by the client
        Connecting, // waiting for the connection
        Connected,  // waiting for the first data
        Failed,     // an error was shown; still counts as active until the next Connect
        PeerClosed, // the peer closed; "Disconnected" shown; still active until the next Connect
    };
    enum class Wait { None, Readable, Writable };

    explicit SinglePortClient(SinglePortView& view, std::chrono::milliseconds connectTimeout = kConnectTimeout);
    ~SinglePortClient(); // closes the socket without a line
    SinglePortClient(const SinglePortClient&) = delete;
    SinglePortClient& operator=(const SinglePortClient&) = delete;

    // Connect, once the front end has cancelled an all-port scan and checked
    // that the host text resolves: the banner; the port box rewritten as its
    // number (nothing more when it is not a number or no port); an active connection
    // closed ("Disconnected"); then the host text, as typed, looked up and
    // connected to, its addresses tried in turn until one connects (only
    // the last one's failure is shown). Returns false when it stopped
    // before starting a connection.
    // `lookedUp`, when given, holds the host text's addresses, looked up on
    // another thread.
    bool connect(const std::string& hostText, SystemTime now, const NameLookup* lookedUp = nullptr);

    // Moves the attempt on: call when fd() is ready as waitingFor() says, or
    // once deadline() has passed. A call with nothing to do does nothing.
    void step();

    // Closes an active connection; "Disconnected" unless the peer's close already said so.
    void deactivate();

    State state() const { return state_; }
    bool active() const { return state_ != State::Inactive; }
    int fd() const { return fd_; }
    Wait waitingFor() const;
    // When a connection still being made counts as timed out.
    std::optional<std::chrono::steady_clock::time_point> deadline() const;

private:
    void startConnection(const NameLookup& lookup, unsigned short port);
    // The next address's connect; false when none is left.
    bool connectNext();
    // A connect failed: the next address, or the failure shown.
    void connectFailed(int error);
    void connectFinished();
    void readFirstData();
    void fail(int winsockCode);
    void closeSocket();
    std::string portPrefix() const { return "Port:" + view_.portText(); }

    SinglePortView& view_;
    std::chrono::milliseconds connectTimeout_;
    State state_ = State::Inactive;
    int fd_ = -1;
    std::chrono::steady_clock::time_point deadline_{};
    std::vector<NetAddress> untried_; // the host's addresses still to try, in order
    unsigned short port_ = 0;
};

} // namespace corvane
