// monitor: the monitor passes on the stored host tree without a window, as
// a service would run them: the same checks, "ping.log" lines, alerting and
// watchdog as the window's Ping all, one line per check on stdout (the
// check's ping.log line, or a JSON object). SIGINT or SIGTERM end it at
// once; nothing is reported after. One monitor per settings store.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>

#include "cli_command.h"
#include "platform/json_text.h"
#include "outlet_pump.h"
#include "signal_stop.h"
#include "terminal_jobs.h"
#include "coordinator/coordinator.h"
#include "coordinator/history_subscription.h"
#include "coordinator/metrics_subscription.h"
#include "history/history_recorder.h"
#include "history/history_db.h"
#include "metrics/metrics_registry.h"
#include "metrics/metrics_server.h"
#include "corvane/version.h"
#include "monitor/monitor_lines.h"
#include "monitor/smtp_alert_mailer.h"
#include "monitor/stored_host_list.h"
#include "platform/activity_log.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/terminal_text.h"

namespace corvane::cli {
namespace {

constexpr int kExitOtherMonitor = 3;

// ISO 8601 local time with its offset, for --json.
std::string isoTime(SystemTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// The monitor's reports as the terminal shows them, on the command's own
// thread: each check's "ping.log" line (or a JSON object) on stdout, the
// "@" lines of notices that did not go out and the words of an operator
// message on stderr.
class MonitorPrinter {
public:
    MonitorPrinter(const ActivityLog& log, bool json) : log_(log), json_(json) {}

    void apply(const Report& r) {
        if (auto* done = std::get_if<event::CheckDone>(&r.event)) {
            print(done->check);
        } else if (auto* line = std::get_if<event::TimeOutLine>(&r.event)) {
            // The monitor's own lines come again as checks; an alert that
            // did not go out is only told here, as its "@" log line.
            if (!line->trim) {
                std::fprintf(stderr, "@%s\n", terminalText(line->line).c_str()); // holds the server's words
                std::fflush(stderr);
            }
        } else if (auto* pass = std::get_if<event::PassEnded>(&r.event)) {
            if (pass->last) lastPassEnded_ = true;
        } else if (auto* unreadable = std::get_if<event::HostListUnreadable>(&r.event)) {
            if (!storeError_) storeError_ = unreadable->error;
        }
    }
    bool ended() const { return lastPassEnded_ || storeError_.has_value(); }
    const std::optional<std::string>& storeError() const { return storeError_; }

private:
    void print(const CheckResult& check) {
        if (json_) {
            const bool port = check.kind == CheckMode::Port || (check.kind == CheckMode::PingOrPort && check.rtt.empty());
            // The family of the address checked; null when the host text gave none.
            const std::string family = check.family ? jsonString(familyName(*check.family)) : "null";
            std::printf("{\"time\":%s,\"host\":%s,\"family\":%s,\"mode\":%s,\"check\":%s,\"ok\":%s,\"rtt\":%s,"
                        "\"ttl\":%s,\"line\":%s}\n",
                        jsonString(isoTime(check.when)).c_str(), jsonString(check.host).c_str(), family.c_str(),
                        jsonString(check.mode).c_str(), port ? "\"port\"" : "\"ping\"",
                        check.succeeded ? "true" : "false", jsonString(check.rtt).c_str(),
                        jsonString(check.ttl).c_str(), jsonString(check.logLine).c_str());
        } else {
            std::printf("%s\n", terminalText(check.logLine, true).c_str()); // the host text may hold anything
        }
        // A check's line goes out at once, into a pipe or the journal too:
        // a few lines a second at most, and a service is watched live.
        std::fflush(stdout);
        tellLogFailures();
    }

    // The first line ping.log could not take after good ones, once: the
    // monitor goes on, and the count comes again at the end.
    void tellLogFailures() {
        const std::uint64_t failed = log_.failedLines();
        if (failed > logFailuresSeen_ && !loggingFails_)
            std::fprintf(stderr, "corvane-cli: %s could not be written (%s); the monitor goes on\n",
                         log_.file().c_str(), terminalText(log_.lastError()).c_str());
        loggingFails_ = failed > logFailuresSeen_;
        logFailuresSeen_ = failed;
    }

    const ActivityLog log_; // shares its failure count with the pass's copy
    std::uint64_t logFailuresSeen_ = 0;
    bool loggingFails_ = false;
    bool json_;
    bool lastPassEnded_ = false;
    std::optional<std::string> storeError_;
};

// The lock that keeps a second monitor off the same store, named after the store's file.
std::string lockName(const std::filesystem::path& store) {
    std::error_code ec;
    const std::string key = std::filesystem::weakly_canonical(store, ec).string();
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return std::string("corvane-monitor-") + hex;
}

int runMonitor(const Args& args) {
    Options opt(args,
                {"msec", "degree", "minutes", "passes", "parallel", "echo-timeout", "metrics", "metrics-cert",
                 "metrics-key", "metrics-auth"},
                {"json"});
    if (!opt.positional().empty()) throw UsageError("unexpected argument " + opt.positional()[0]);
    // The Ping page's boxes take five digits.
    const long msec = opt.number("msec", 2000, 0, 99999);
    const long degree = opt.number("degree", 1, 0, 99999);
    const long minutes = opt.has("minutes") ? opt.number("minutes", 1, 0, 99999) : -1;
    const long passes = opt.number("passes", 0, 1, 1000000000);
    const long parallel = opt.number("parallel", 1, 1, kChecksAtOnceMax);
    const std::optional<long> echoTimeout =
        opt.has("echo-timeout") ? std::optional<long>(opt.number("echo-timeout", 20000, kEchoTimeoutMinMs,
                                                                 kEchoTimeoutMaxMs))
                                : std::nullopt;
    MetricsEndpoint endpoint{opt.value("metrics"), opt.value("metrics-cert"), opt.value("metrics-key"),
                             opt.value("metrics-auth")};
    if (endpoint.listen.empty() &&
        (opt.has("metrics-cert") || opt.has("metrics-key") || opt.has("metrics-auth")))
        throw UsageError("--metrics-cert, --metrics-key and --metrics-auth go with --metrics");

    SignalStop signals; // from here on a signal ends the run
    SettingsStore store;
    // A store that cannot be read is an error now, not a silent empty run.
    StoredHostList(store).hosts();
    auto lock = SingleInstanceLock::acquire(lockName(store.path()));
    if (!lock) {
        std::fprintf(stderr, "corvane-cli: another monitor is running on %s\n", store.path().c_str());
        return kExitOtherMonitor;
    }
    try {
        removeOversizedLog(); // as the window does at start-up
    } catch (const std::exception&) {
    }

    const ActivityLog pingLog("ping.log");
    NoTone tone;
    SmtpAlertMailer mailer;
    MonitorTiming timing;
    timing.startDelay = std::chrono::milliseconds(0); // no button to let go of
    // Every check goes into the check history too, as the window's do.
    std::atomic<bool> ended{false};
    HistoryRecorder history(HistoryDb::defaultPath(), {}, [&ended](const HistoryHealth& health) {
        if (health.failing && !ended)
            std::fprintf(stderr, "corvane-cli: the check history could not be written (%s); the monitor goes on\n",
                         health.error.c_str());
    });
    CoordinatorServices services{RealClock::instance(), tone, pingLog, &store, &mailer,
                                 vaultPasswords(store), timing};
    services.hostsFollowStore = true; // the window or another command may edit the list meanwhile
    // The endpoint listens before the first check, and a wrong address,
    // a port in use or an unusable file end the command at once.
    std::optional<MetricsRegistry> metrics;
    std::unique_ptr<MetricsServer> metricsServer;
    if (!endpoint.listen.empty()) {
        metrics.emplace(CORVANE_VERSION);
        metricsServer = std::make_unique<MetricsServer>(endpoint, [&metrics] { return metrics->render(); });
    }
    MonitorPrinter printer(pingLog, opt.has("json"));
    {
        Coordinator jobs(services);
        recordChecks(jobs.outlet(), history);
        if (metrics) feedMetrics(jobs.outlet(), *metrics, &store);
        OutletPump pump(jobs.outlet(), [&printer](const Report& r) { printer.apply(r); });
        PingOptions options;
        options.msec = std::to_string(msec);
        options.degree = std::to_string(degree);
        options.timeOn = minutes >= 0;
        options.time = minutes >= 0 ? std::to_string(minutes) : std::string("1");
        options.checksAtOnce = static_cast<int>(parallel);
        options.echoTimeoutMs = echoTimeout;
        jobs.setPingOptions(options);
        jobs.pingAll(passes);
        if (pump.runUntil([&printer] { return printer.ended(); }, signals.token()) && !printer.storeError()) {
            // After the last pass the notices still on their way are
            // delivered (each channel has its own deadline); a signal cuts
            // that short.
            jobs.alerting().waitDelivered(std::chrono::minutes(5), signals.token());
            pump.drainWaiting(); // the "@" lines of notices that failed
        }
        jobs.stopAll(); // nothing of the run is reported after this
        ended = true;
    } // joins the run's threads
    int status = 0;
    if (const auto& error = printer.storeError()) {
        std::fprintf(stderr, "corvane-cli: the host list could not be read: %s\n", terminalText(*error).c_str());
        status = 1;
    }
    // Lines ping.log could not take and checks that never reached the
    // history are told, and make the run a failure.
    if (const std::uint64_t failed = pingLog.failedLines(); failed > 0) {
        std::fprintf(stderr, "corvane-cli: %llu %s not written to ping.log (%s)\n",
                     static_cast<unsigned long long>(failed), failed == 1 ? "line was" : "lines were",
                     terminalText(pingLog.lastError()).c_str());
        status = 1;
    }
    if (const HistoryHealth health = history.close(); health.dropped > 0) {
        std::fprintf(stderr, "corvane-cli: %llu %s not recorded in the check history (%s)\n",
                     static_cast<unsigned long long>(health.dropped), health.dropped == 1 ? "check was" : "checks were",
                     terminalText(health.error).c_str());
        status = 1;
    }
    return status;
}

Registration monitor({"monitor",
                      "[--msec MS] [--degree N] [--minutes M] [--passes N] [--parallel N] [--echo-timeout MS] "
                      "[--metrics ADDRESS:PORT [--metrics-cert F --metrics-key F] [--metrics-auth F]] "
                      "[--json] [-4|-6]",
                      "checks every enabled host of the stored list in passes, as Ping all does (MS ms after "
                      "each check, 2000; N checks per host and pass, 1; M minutes between passes; a fresh start "
                      "every 30 minutes; up to --parallel hosts checked at once, 1; an echo waits --echo-timeout ms, "
                      "20000), writing ping.log in the working folder and sending the hosts' alert mails; "
                      "Prometheus metrics at http(s)://ADDRESS:PORT/metrics with --metrics; one line per check "
                      "on stdout (its ping.log line, or a JSON object with the address's family); until SIGINT/SIGTERM or N passes. Exit "
                      "status 0 when ended, 1 on an error (a store that cannot be read, lines ping.log or the "
                      "check history could not take), 2 for bad "
                      "arguments, 3 when another monitor runs on the same settings store",
                      runMonitor, true});

} // namespace
} // namespace corvane::cli
