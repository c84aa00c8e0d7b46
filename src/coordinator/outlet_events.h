#pragma once
// What jobs report to a front end, as typed events. A front end applies
// the ones it shows; a recorder subscribes to the ones it keeps (a history
// of checks takes CheckDone).
#include <string>
#include <variant>

#include "coordinator/runs.h"
#include "monitor/alert_mailer.h"
#include "monitor/check_result.h"
#include "monitor/monitor_sink.h"
#include "scan/port_scan_sink.h"
#include "scan/service_scan.h"
#include "scan/single_port_client.h"

namespace corvane::event {

// The Ping page's views.
struct RowsCleared {};
struct RowAdded { MonitorRow row; };
struct SystemLabel { std::string text; };
struct TimeOutLine { std::string line; bool trim = false; std::string host; };
struct PingAnimation { bool running = false; };
struct DeleteEnabled { bool enabled = true; };
// One check of a host has ended (single-host ping or monitor): its one record.
struct CheckDone { CheckResult check; };
// A monitor pass has ended, the `passes`th of the run; `last` when the run's
// pass limit is reached.
struct PassEnded { long passes = 0; bool last = false; double seconds = 0; };
// A host's notice went out through `channel`, or failed there.
struct AlertDone { std::string host, channel; bool delivered = false; };
// The host list could not be read anew from the store at a pass's start.
struct HostListUnreadable { std::string error; };

// The host list model: the node at `position` has a new icon.
struct HostIcon { int position = 0; int icon = 0; };

// The all-port scans.
struct PortScanned { bool tcp = true; PortResult result{0, 0}; };
struct TcpLastPortHandedOut {};
struct UdpCompleted {};
struct ScanFinished { bool tcp = true; bool stopped = false; };
// The scans' target: the terminal's JSON names its family.
struct ScanStarted { bool tcp = true; bool udp = true; AddressFamily family = AddressFamily::IPv4; std::string address; };
// The scans were ended by a command: nothing more of this run comes.
struct ScanCancelled { bool animation = true; };

// The service scan's grid.
struct ServiceRows { int rows = 0; };
struct ServiceCell { int row = 0; int column = 0; std::string text; };
struct ServiceCompleted {};
// A probe of the service scan could not be made.
struct ServiceProbeNotMade {};
// The service scan's thread is done with the scan, however it ended.
struct ServiceScanEnded { ServiceScanEnd end = ServiceScanEnd::Completed; };

// The single-port connection. A new entry for the top of the memo, with
// the connection's state once the line is said.
struct SinglePortLine { std::string text; SinglePortClient::State state = SinglePortClient::State::Inactive; };
// The connection's state moved on without a line (a connect under way).
struct SinglePortState { SinglePortClient::State state = SinglePortClient::State::Inactive; };
// The port box rewritten as its number.
struct SinglePortBox { std::string text; };

// The host options dialog's test mail has ended: how, with the server's reply.
struct TestMailDone { AlertMailResult result; };

// The all-port scans' Stop: the animation ends; the rows of the probes in
// flight follow under the same run, then each scan's ScanFinished.
struct ScanStopping {};

// The Ping page's host box shows the address a started ping uses.
struct PingBox { std::string text; };

// The host list changed (a host added, renamed, removed): the tree renders
// the model anew. `added` is the text of a host just added (the add box
// empties when it still shows it).
struct HostsChanged { std::string added; };

// An operator's input that a command or a job cannot use, with the words
// the operator is told ("IP Error!", "Input error!", the port box's error).
struct InputRefused { std::string message; };

// The check history could not be written: a streak of failed writes began.
struct HistoryNotWritten { std::string error; };

} // namespace corvane::event

namespace corvane {

using Event = std::variant<event::RowsCleared, event::RowAdded, event::SystemLabel, event::TimeOutLine,
                           event::PingAnimation, event::DeleteEnabled, event::CheckDone, event::HostIcon,
                           event::PortScanned, event::TcpLastPortHandedOut, event::UdpCompleted,
                           event::ScanFinished, event::ScanStarted, event::ScanCancelled,
                           event::ServiceRows, event::ServiceCell, event::ServiceCompleted,
                           event::ServiceProbeNotMade, event::SinglePortLine, event::SinglePortState,
                           event::SinglePortBox, event::TestMailDone,
                           event::HistoryNotWritten, event::PassEnded, event::AlertDone, event::HostListUnreadable,
                           event::ServiceScanEnded, event::InputRefused, event::PingBox, event::ScanStopping,
                           event::HostsChanged>;

struct Report {
    RunTag run;
    Event event;
};

} // namespace corvane
