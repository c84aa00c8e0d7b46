// scan and port-desc: the all-port scans and the port description tables
// from a terminal.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "cli_command.h"
#include "platform/prompter.h"
#include "scan/all_port_scan.h"
#include "scan/port_scan_lists.h"
#include "scan/port_tables.h"

namespace corvane::cli {
namespace {

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Prints the rows as the page's lists would show them, one line each.
class PrintingSink : public PortScanSink {
public:
    PrintingSink(bool listClosed, bool json) : json_(json) { lists_.listClosed = listClosed; }

    void tcpResults(std::uint64_t, const std::vector<PortResult>& batch) override {
        std::lock_guard lock(mutex_);
        for (const PortResult& r : batch)
            if (lists_.showTcpResult(r.port, r.code)) print("tcp", lists_.tcpRows().back());
        std::fflush(stdout);
    }
    void tcpLastPortHandedOut(std::uint64_t) override {}
    void tcpFinished(std::uint64_t, bool) override { done(tcpDone_); }

    void udpResult(std::uint64_t, PortResult r) override {
        std::lock_guard lock(mutex_);
        if (lists_.showUdpResult(r.port, r.code)) {
            print("udp", lists_.udpRows().back());
            std::fflush(stdout);
        }
    }
    void udpCompleted(std::uint64_t) override {}
    void udpFinished(std::uint64_t, bool) override { done(udpDone_); }

    void begin(bool tcp, bool udp) {
        tcpDone_ = !tcp;
        udpDone_ = !udp;
    }
    void waitUntilDone() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return tcpDone_ && udpDone_; });
        if (json_) std::printf("%s]\n", first_ ? "[" : "\n");
        std::fflush(stdout);
    }
    // Empty, or the line saying how many probes could not be made and why.
    std::string unprobed() {
        std::lock_guard lock(mutex_);
        return unprobedMessage(lists_);
    }

private:
    void print(const char* proto, const PortRow& row) {
        if (json_) {
            std::printf("%s\n{\"proto\":\"%s\",\"port\":%d,\"state\":\"%s\",\"desc\":%s}", first_ ? "[" : ",", proto,
                        row.port, row.state(), jsonText(row.desc).c_str());
            first_ = false;
        } else if (row.open) {
            std::printf("%s %d %s %s\n", proto, row.port, row.state(), row.desc.c_str());
        } else {
            std::printf("%s %d %s\n", proto, row.port, row.state());
        }
    }
    void done(bool& flag) {
        std::lock_guard lock(mutex_);
        flag = true;
        finished_.notify_all();
    }

    const bool json_;
    std::mutex mutex_;
    std::condition_variable finished_;
    PortScanLists lists_;
    bool tcpDone_ = true, udpDone_ = true, first_ = true;
};

int runScan(const Args& args) {
    Options opt(args, {}, {"tcp", "udp", "closed", "json"});
    if (opt.positional().size() != 1) throw UsageError("expected one host");
    AllPortScanRequest request;
    request.hostText = opt.positional()[0];
    request.tcp = opt.has("tcp") || !opt.has("udp");
    request.udp = opt.has("udp") || !opt.has("tcp");
    PrintingSink sink(opt.has("closed"), opt.has("json"));
    sink.begin(request.tcp, request.udp);
    StderrPrompter prompter;
    AllPortScan scan(sink);
    if (scan.start(request, prompter) == 0) return 1;
    sink.waitUntilDone();
    // Probes that were never made are no closed ports: a failure, not a result.
    if (const std::string unprobed = sink.unprobed(); !unprobed.empty()) {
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

Registration scan({"scan", "HOST [--tcp] [--udp] [--closed] [--json]",
                   "scans every TCP and/or UDP port of a host, one line per listed port", runScan});
Registration portDesc({"port-desc", "tcp|udp PORT", "prints a port's stored description between brackets", runPortDesc});

} // namespace
} // namespace corvane::cli
