#pragma once
// The contents of the All Port Scan page's result lists and progress boxes,
// kept apart from any widget: the window mirrors them, the terminal and the
// scan report read them.
#include <string>
#include <vector>

namespace corvane {

// One result row as the list shows it.
struct PortRow {
    int port = 0;
    bool open = false;
    std::string desc; // open TCP rows: trimmed; open UDP rows: as stored; closed rows: none
    std::string caption() const { return std::to_string(port); }
    const char* state() const { return open ? "Open" : "Close"; }
    bool operator==(const PortRow&) const = default;
};

// The row for a TCP or UDP result code (1 open, anything else closed).
PortRow tcpRow(int port, int code);
PortRow udpRow(int port, int code);

class PortScanLists {
public:
    // The "Open Port" and "Close Port" boxes.
    bool listOpen = true;
    bool listClosed = false;

    // Empties both lists and both progress boxes (a new Start).
    void clear();

    // Raises the TCP progress box to `port` when it is higher and adds the
    // row when the filter lists it. The rows stay in port order, whatever
    // order the probes end in. The row added, or none.
    const PortRow* showTcpResult(int port, int code);
    // Sets the UDP progress box to `port` and adds the row, in port order,
    // when the filter lists it. The row added, or none.
    const PortRow* showUdpResult(int port, int code);
    // The TCP scan has handed out its last port.
    void showTcpLastPort() { tcpProgress_ = "65535"; }

    const std::string& tcpProgress() const { return tcpProgress_; } // the TCP progress box
    const std::string& udpProgress() const { return udpProgress_; } // the UDP progress box
    const std::vector<PortRow>& tcpRows() const { return tcpRows_; }
    const std::vector<PortRow>& udpRows() const { return udpRows_; }
    // Probes that could not be made at all (no socket, -3) since the last
    // clear. The lists count them as closed ports, as the page always has;
    // the front ends also say so when the scan ends.
    int tcpUnprobed() const { return tcpUnprobed_; }
    int udpUnprobed() const { return udpUnprobed_; }

private:
    bool listed(int code) const { return code == 1 ? listOpen : listClosed; }

    std::string tcpProgress_, udpProgress_;
    std::vector<PortRow> tcpRows_, udpRows_;
    int tcpUnprobed_ = 0, udpUnprobed_ = 0;
};

// One line for the operator when probes could not be made, with their
// number and why, such as "65536 of the probes could not be made (65536
// TCP, 0 UDP): no socket could be opened (Too many open files)"; empty
// when every probe was made.
std::string unprobedMessage(const PortScanLists& lists);

} // namespace corvane
