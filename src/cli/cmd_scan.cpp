// scan and port-desc: the all-port scans and the port description tables
// from a terminal.
#include <chrono>
#include <cstdio>
#include <string>

#include "cli_command.h"
#include "cli_output.h"
#include "platform/json_text.h"
#include "probes/net_address.h"
#include "outlet_pump.h"
#include "probes/tcp_probe.h"
#include "terminal_jobs.h"
#include "scan/port_list.h"
#include "scan/port_scan_lists.h"
#include "scan/port_tables.h"
#include "signal_stop.h"

namespace corvane::cli {
namespace {

// Prints the rows as the page's lists would show them, one line each, as
// the scan's reports come through the outlet. With closed ports listed, a
// TCP port that never answered shows as "Filtered" (something drops the
// attempts) instead of "Close" (refused), and a port that could not be
// probed at all as "Unprobed".
class ScanPrinter {
public:
    ScanPrinter(bool tcp, bool udp, bool listClosed, bool json) : tcpDone_(!tcp), udpDone_(!udp), json_(json) {
        lists_.listClosed = listClosed;
    }

    void apply(const Report& r) {
        if (auto* started = std::get_if<event::ScanStarted>(&r.event)) {
            family_ = started->family;
        } else if (auto* scanned = std::get_if<event::PortScanned>(&r.event)) {
            const PortResult& p = scanned->result;
            const PortRow* row = scanned->tcp ? lists_.showTcpResult(p.port, p.code) : lists_.showUdpResult(p.port, p.code);
            if (row) {
                print(scanned->tcp ? "tcp" : "udp", *row, stateOf(p, scanned->tcp));
                flushForTerminal();
            }
        } else if (auto* finished = std::get_if<event::ScanFinished>(&r.event)) {
            (finished->tcp ? tcpDone_ : udpDone_) = true;
        } else if (std::holds_alternative<event::InputRefused>(r.event)) {
            refused_ = true; // stderr has its words
        }
    }
    bool done() const { return tcpDone_ && udpDone_; }
    bool refused() const { return refused_; }
    // Closes the JSON list and hands everything printed to the terminal or pipe.
    void end() {
        if (json_) std::printf("%s]\n", first_ ? "[" : "\n");
        std::fflush(stdout);
    }
    // Empty, or the line saying how many probes could not be made and why.
    std::string unprobed() const { return unprobedMessage(lists_); }

private:
    // The list's word for the row, except for what the list cannot tell
    // apart from a closed port: a port never probed (no socket could be
    // made) and a TCP port that never answered.
    static const char* stateOf(const PortResult& r, bool tcp) {
        if (r.code == kProbeNoSocket) return "Unprobed";
        if (r.code == kProbeOpen) return "Open";
        return tcp && r.silent ? "Filtered" : "Close";
    }
    void print(const char* proto, const PortRow& row, const char* state) {
        if (json_) {
            std::printf("%s\n{\"proto\":\"%s\",\"port\":%d,\"state\":\"%s\",\"desc\":%s,\"family\":\"%s\"}",
                        first_ ? "[" : ",", proto, row.port, state, jsonString(row.desc).c_str(), familyName(family_));
            first_ = false;
        } else if (row.open) {
            std::printf("%s %d %s %s\n", proto, row.port, state, row.desc.c_str());
        } else {
            std::printf("%s %d %s\n", proto, row.port, state);
        }
    }

    PortScanLists lists_;
    bool tcpDone_, udpDone_;
    const bool json_;
    bool first_ = true;
    bool refused_ = false;
    AddressFamily family_ = AddressFamily::IPv4; // the scanned address's
};

int runScan(const Args& args) {
    Options opt(args, {"ports", "timeout"}, {"tcp", "udp", "closed", "json", "4", "6"});
    if (opt.positional().size() != 1) throw UsageError("expected one host");
    AllPortScanRequest request;
    request.hostText = opt.positional()[0];
    request.tcp = opt.has("tcp") || !opt.has("udp");
    request.udp = opt.has("udp") || !opt.has("tcp");
    if (opt.has("ports")) {
        const auto ports = parsePortList(opt.value("ports"));
        if (!ports) throw UsageError("--ports must list ports and ranges from 0 to 65535, such as 1-1024,8080");
        request.tcpOptions.ports = request.udpOptions.ports = *ports;
    }
    // A fixed connect time-out, one attempt per port; the default adapts.
    request.tcpOptions.connectTimeout = std::chrono::milliseconds(opt.number("timeout", 0, 1, 21000));
    ScanPrinter printer(request.tcp, request.udp, opt.has("closed"), opt.has("json"));
    TerminalJobs terminal;
    OutletPump pump(terminal.jobs.outlet(), [&printer](const Report& r) { printer.apply(r); });
    SignalStop signals;
    terminal.jobs.startAllPortScan(request); // a name is looked up first
    const bool completed = pump.runUntil([&printer] { return printer.done() || printer.refused(); }, signals.token());
    if (printer.refused()) return 1;
    if (!completed) terminal.jobs.cancelAllPortScan();
    printer.end();
    if (!completed) return 130;
    // Probes that were never made are no closed ports: a failure, not a result.
    if (const std::string unprobed = printer.unprobed(); !unprobed.empty()) {
        std::fprintf(stderr, "corvane-cli: %s\n", unprobed.c_str());
        return 1;
    }
    return 0;
}

int runPortDesc(const Args& args) {
    Options opt(args, {});
    if (opt.positional().size() != 2) throw UsageError("expected tcp or udp and a port");
    const std::string& proto = opt.positional()[0];
    const long port = parseNumber(opt.positional()[1], -2147483647L - 1, 2147483647L, "PORT");
    std::string_view desc;
    if (proto == "tcp")
        desc = TcpPortDesc(port);
    else if (proto == "udp")
        desc = UdpPortDesc(port);
    else
        throw UsageError("expected tcp or udp");
    std::printf("[%.*s]\n", static_cast<int>(desc.size()), desc.data());
    return 0;
}

Registration scan({"scan", "HOST [-4|-6] [--tcp] [--udp] [--closed] [--json] [--ports LIST] [--timeout MS]",
                   "scans every TCP and/or UDP port of a host (IPv4 or IPv6: an address, in brackets or not, "
                   "with a %zone, or a name, whose -4 IPv4 or -6 IPv6 address is taken first), or the LIST, "
                   "such as 1-1024,8080, one line per listed port (--json: each with the address's "
                   "\"family\", ipv4 or ipv6); the TCP connect time-out follows the measured round trips and a silent port is "
                   "tried twice (\"Filtered\" with --closed), unless --timeout fixes it (21000: the platform's); "
                   "a port that could not be probed is \"Unprobed\" and the scan ends with status 1",
                   runScan});
Registration portDesc({"port-desc", "tcp|udp PORT", "prints a port's stored description between brackets", runPortDesc});

} // namespace
} // namespace corvane::cli
