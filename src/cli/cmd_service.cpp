// service-scan and connect: the service scan and the single-port client.
#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "cli_command.h"
#include "outlet_pump.h"
#include "signal_stop.h"
#include "terminal_jobs.h"
#include "platform/terminal_text.h"
#include "probes/address.h"
#include "probes/tcp_probe.h"
#include "scan/service_grid.h"
#include "scan/service_scan.h"
#include "scan/single_port_client.h"
#include "scan/single_port_run.h"

namespace corvane::cli {
namespace {

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

// "A.B.C.D" into its four texts.
std::vector<std::string> octets(const std::string& dotted) {
    std::string joined = dotted;
    std::replace(joined.begin(), joined.end(), '.', ',');
    return splitList(joined);
}

void printGrid(const ServiceGrid& grid) {
    std::vector<size_t> widths(static_cast<size_t>(grid.columnCount()), 1);
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c = 0; c < grid.columnCount(); ++c) widths[c] = std::max(widths[c], grid.cell(r, c).size());
    for (int r = 0; r < grid.rowCount(); ++r) {
        std::string line;
        for (int c = 0; c < grid.columnCount(); ++c) {
            std::string cell = grid.cell(r, c);
            cell.resize(widths[c], ' ');
            line += cell + (c + 1 < grid.columnCount() ? "  " : "");
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

int scanRange(const ServiceRangeCheck& check, const ServiceLists& services, const Options& opt);

// An IPv6 range: TO is an address or the last group alone (hex, such as fe).
ServiceRangeCheck ipv6Range(const std::string& from, const std::string& to) {
    if (to.find(':') != std::string::npos) return checkServiceRange6(from, to);
    const bool group = !to.empty() && to.size() <= 4 && to.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (!group) throw UsageError("TO must be an IPv6 address or the last group of one");
    const auto start = NetAddress::parse(trimBlanks(from));
    if (!start || start->probeFamily() != AddressFamily::IPv6) return checkServiceRange6(from, to);
    NetAddress end = *start;
    const unsigned value = static_cast<unsigned>(std::stoul(to, nullptr, 16));
    end.bytes[14] = static_cast<std::uint8_t>(value >> 8);
    end.bytes[15] = static_cast<std::uint8_t>(value & 0xff);
    return checkServiceRange6(from, end.text());
}

ServiceLists chosenServices(const Options& opt) {
    ServiceLists services;
    if (opt.has("services")) {
        std::string unknown;
        if (!chooseServices(splitList(opt.value("services")), services, unknown))
            throw UsageError("unknown service '" + unknown + "'");
    } else {
        ServiceSelection all;
        for (std::string_view box : kSelectAllNames) {
            all.setChecked(box, true);
            all.selectAll(box);
        }
        services = all.chosen();
    }
    if (services.empty()) throw UsageError("no service chosen");
    return services;
}

int runServiceScan(const Args& args) {
    Options opt(args, {"services", "timeout"});
    if (opt.positional().size() != 2) throw UsageError("expected FROM and TO addresses");
    if (opt.positional()[0].find(':') != std::string::npos) {
        const ServiceLists services = chosenServices(opt);
        const ServiceRangeCheck check = ipv6Range(opt.positional()[0], opt.positional()[1]);
        if (!check.ok) {
            std::fprintf(stderr, "%s\n", check.message.c_str());
            return 1;
        }
        return scanRange(check, services, opt);
    }
    const std::vector<std::string> from = octets(opt.positional()[0]);
    std::vector<std::string> to = octets(opt.positional()[1]);
    if (from.size() != 4) throw UsageError("FROM must be a dotted address A.B.C.D");
    // TO shares the first three octets with FROM; it may be given as its last octet alone.
    if (to.size() == 1) to = {from[0], from[1], from[2], to[0]};
    if (to.size() != 4) throw UsageError("TO must be a dotted address or a last octet");
    for (int i = 0; i < 3; ++i) {
        parseNumber(from[i], 0, 255, "FROM");
        if (to[i] != from[i]) throw UsageError("TO must share its first three octets with FROM");
    }
    parseNumber(from[3], 0, 254, "the last octet of FROM");
    parseNumber(to[3], 0, 254, "the last octet of TO");

    const ServiceLists services = chosenServices(opt);
    ServiceRangeCheck check = checkServiceRange(from[0], from[1], from[2], from[3], to[3]);
    if (!check.ok) {
        std::fprintf(stderr, "%s\n", check.message.c_str());
        return 1;
    }
    return scanRange(check, services, opt);
}

int scanRange(const ServiceRangeCheck& check, const ServiceLists& services, const Options& opt) {
    ServiceGrid grid;
    grid.setServices(services);
    ServiceGridSink gridView(grid);
    int notMade = 0; // probes that could not be made: those are no closed services
    std::optional<ServiceScanEnd> ended;
    ServiceScanJob job{check.range, services};
    // A fixed connect time-out, one attempt per service; the default adapts.
    job.connectTimeout = std::chrono::milliseconds(opt.number("timeout", 0, 1, 21000));
    TerminalJobs terminal;
    OutletPump pump(terminal.jobs.outlet(), [&](const Report& r) {
        if (auto* rows = std::get_if<event::ServiceRows>(&r.event)) gridView.setRowCount(rows->rows);
        else if (auto* cell = std::get_if<event::ServiceCell>(&r.event)) gridView.setCell(cell->row, cell->column, cell->text);
        else if (std::holds_alternative<event::ServiceProbeNotMade>(r.event)) ++notMade;
        else if (auto* end = std::get_if<event::ServiceScanEnded>(&r.event)) ended = end->end;
    });
    SignalStop signals;
    terminal.jobs.newServiceRun();
    terminal.jobs.startServiceScan(job);
    if (!pump.runUntil([&ended] { return ended.has_value(); }, signals.token())) {
        // Ctrl-C: the scan stops and says how it ended.
        terminal.jobs.stopServiceScan();
        pump.runUntil([&ended] { return ended.has_value(); }, {});
    }
    const ServiceScanEnd end = ended.value_or(ServiceScanEnd::Stopped);
    printGrid(grid);
    if (end == ServiceScanEnd::LogNotCreated) {
        std::fprintf(stderr, "corvane-cli: service.log could not be created\n");
        return 1;
    }
    if (end == ServiceScanEnd::LogWriteFailed) {
        std::fprintf(stderr, "corvane-cli: writing service.log failed\n");
        return 1;
    }
    if (end == ServiceScanEnd::Stopped) return 130;
    if (notMade > 0) {
        std::fprintf(stderr, "corvane-cli: %s\n", probesNotMadeMessage(notMade).c_str());
        return 1;
    }
    return 0;
}

int runConnect(const Args& args) {
    Options opt(args, {}, {"4", "6"});
    if (opt.positional().size() != 2) throw UsageError("expected HOST and PORT");
    const std::string host = opt.positional()[0];
    if (const auto error = portBoxError(opt.positional()[1])) throw UsageError(*error);
    // Each line as it comes, so the oldest is first; the connection is over
    // once it is neither opening nor open.
    using State = SinglePortClient::State;
    State state = State::Inactive;
    bool begun = false, refused = false; // a name's look-up comes first
    TerminalJobs terminal;
    OutletPump pump(terminal.jobs.outlet(), [&](const Report& r) {
        if (auto* line = std::get_if<event::SinglePortLine>(&r.event)) {
            // The peer's data is among the lines: never raw to the terminal.
            std::printf("%s\n", terminalText(line->text).c_str());
            state = line->state;
            begun = true;
        } else if (auto* moved = std::get_if<event::SinglePortState>(&r.event)) {
            state = moved->state;
        } else if (std::holds_alternative<event::InputRefused>(r.event)) {
            refused = true;
        }
    });
    SignalStop signals; // Ctrl-C ends a silent connection with what was printed kept
    if (!terminal.jobs.singlePortConnect(host, opt.positional()[1])) return 1;
    const bool over = pump.runUntil(
        [&] { return refused || (begun && !terminal.jobs.singlePortWatching() && state != State::Connecting); },
        signals.token());
    if (refused) return 1;
    // The client stops watching only after its last lines are posted; a
    // batch can end between the two, so what waits is printed too.
    if (over) pump.drainWaiting();
    std::fflush(stdout);
    if (!over) return 130;
    return state == State::Failed ? 1 : 0;
}

Registration serviceScan({"service-scan", "FROM TO [--services NAME,...] [--timeout MS]",
                          "checks each address from FROM to TO (IPv4: the same first three octets; IPv6: the "
                          "same but for the last group, TO as an address or that group, at most 254 "
                          "addresses) for the services "
                          "(captions of the options dialog, default all), many connects at once; writes "
                          "service.log. The connect time-out follows the measured round trips unless --timeout "
                          "fixes it",
                          runServiceScan});
Registration connectCommand({"connect", "HOST PORT [-4|-6]",
                             "connects to one TCP port and prints the course of the attempt and the first data; "
                             "HOST is an IPv4 or IPv6 address (in brackets or not, with a %zone) or a name, whose "
                             "addresses of both families are tried in turn, -4 IPv4 or -6 IPv6 first",
                             runConnect});

} // namespace
} // namespace corvane::cli
