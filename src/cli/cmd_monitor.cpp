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
#include "signal_stop.h"
#include "coordinator/host_list.h"
#include "history/check_history_hook.h"
#include "history/history_db.h"
#include "monitor/monitor_control.h"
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

// Ends the monitor: after the last pass, or on a signal.
class Ending {
public:
    void finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
    }
    // Until finish() or a stop request.
    void wait(std::stop_token stop) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, stop, [this] { return done_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable_any cv_;
    bool done_ = false;
};

// The Ping page's options as the command line gives them. The pass runner
// asks whether to pause between passes once at the end of every pass, which
// is where the passes are counted: after the last one it pauses (a wait that
// the stop ends) until the command stops the run.
class CommandLineOptions final : public MonitorOptions {
public:
    CommandLineOptions(long msec, long degree, long minutes, long passes, Ending& ending)
        : msec_(std::to_string(msec)), degree_(std::to_string(degree)),
          minutes_(minutes >= 0 ? std::to_string(minutes) : std::string("1")), timeOn_(minutes >= 0),
          passes_(passes), ending_(ending) {}

    bool lastPassEnded() const { return passes_ > 0 && ended_ >= passes_; }

    std::string hostText() override { return {}; }
    std::string msecText() override { return msec_; }
    std::string degreeText() override { return degree_; }
    bool timeChecked() override {
        if (passes_ > 0 && ++ended_ >= passes_) {
            ending_.finish();
            return true;
        }
        return timeOn_;
    }
    std::string timeText() override { return lastPassEnded() ? "99999" : minutes_; }
    bool soundChecked() override { return false; }
    std::string soundText() override { return "not available"; }

private:
    std::string msec_, degree_, minutes_;
    bool timeOn_;
    long passes_;
    std::atomic<long> ended_{0};
    Ending& ending_;
};

// ISO 8601 local time with its offset, for --json.
std::string isoTime(SystemTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    return text;
}

// What the monitor reports, printed; only while its run is current, so once
// the run is stopped nothing more appears. Runs on the pass runner.
class TerminalReports final : public MonitorSink {
public:
    TerminalReports(RunGate& gate, HostList& hosts, SettingsStore& store, const CommandLineOptions& options,
                    Ending& ending, const ActivityLog& log, bool json)
        : gate_(gate), hosts_(hosts), store_(store), options_(options), ending_(ending), log_(log), json_(json) {}

    void clearRows(Epoch epoch) override {
        // A pass begins: it walks the stored list as it is now, so hosts
        // added, removed, disabled or given another mode by the window or
        // another command count from the next pass. None begins after the
        // last, nor after the store could not be read.
        if (!options_.lastPassEnded() && !storeError()) {
            try {
                hosts_.load(store_);
                return;
            } catch (const std::exception& e) {
                {
                    std::lock_guard lock(holdMutex_);
                    storeError_ = e.what();
                }
                ending_.finish();
            }
        }
        std::unique_lock lock(holdMutex_);
        hold_.wait(lock, [&] { return !gate_.isCurrent(epoch); });
    }
    // Why the host list could not be read, once a pass met that.
    std::optional<std::string> storeError() {
        std::lock_guard lock(holdMutex_);
        return storeError_;
    }
    void addRow(Epoch, const MonitorRow& row) override { lastRow_ = row; }
    void setSystemLabel(Epoch, const std::string&) override {}
    void insertTimeOutLine(Epoch epoch, const std::string&, const std::string& line, bool trim) override {
        // The monitor's own lines come again with checkDone; an alert mail
        // that did not go out is only told here, as its "@" log line.
        if (!trim)
            gate_.apply(epoch, [&] {
                std::fprintf(stderr, "@%s\n", terminalText(line).c_str()); // holds the server's words
                std::fflush(stderr);
            });
    }
    void setAnimation(Epoch, bool) override {}
    void setDeleteEnabled(Epoch, bool) override {}

    void checkDone(Epoch epoch, const CheckResult& check) override {
        const bool port = !check.mode.empty() && (check.mode[0] == 'S' || check.rtt.empty());
        const Stamp stamp(check.when);
        std::string line;
        if (port) {
            line = check.succeeded ? lines::portOpenLog(stamp, check.host, check.mode)
                                   : lines::portClosedLog(stamp, check.host, check.mode);
        } else if (check.succeeded) {
            std::string size = lastRow_.reserved;
            if (size.size() >= 5 && size.compare(size.size() - 5, 5, "Bytes") == 0) size.resize(size.size() - 5);
            line = lines::replyLog(stamp, check.host, size, check.rtt, check.ttl);
        } else {
            line = lines::echoTimeOutLog(stamp, check.host);
        }
        gate_.apply(epoch, [&] {
            if (json_)
                std::printf("{\"time\":%s,\"host\":%s,\"mode\":%s,\"check\":%s,\"ok\":%s,\"rtt\":%s,\"ttl\":%s,"
                            "\"line\":%s}\n",
                            jsonString(isoTime(check.when)).c_str(), jsonString(check.host).c_str(),
                            jsonString(check.mode).c_str(), port ? "\"port\"" : "\"ping\"",
                            check.succeeded ? "true" : "false", jsonString(check.rtt).c_str(),
                            jsonString(check.ttl).c_str(), jsonString(line).c_str());
            else
                std::printf("%s\n", terminalText(line, true).c_str()); // the host text may hold anything
            // A check's line goes out at once, into a pipe or the journal too:
            // a few lines a second at most, and a service is watched live.
            std::fflush(stdout);
            tellLogFailures();
        });
    }

    // The run was stopped: a runner held at the start of a pass may go.
    void release() {
        { std::lock_guard lock(holdMutex_); }
        hold_.notify_all();
    }

private:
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

    RunGate& gate_;
    HostList& hosts_;
    SettingsStore& store_;
    const CommandLineOptions& options_;
    Ending& ending_;
    const ActivityLog log_; // shares its failure count with the pass's copy
    std::uint64_t logFailuresSeen_ = 0;
    bool loggingFails_ = false;
    bool json_;
    MonitorRow lastRow_;
    std::mutex holdMutex_;
    std::condition_variable hold_;
    std::optional<std::string> storeError_;
};

// "IP Error!" of a host text that is no valid address, on stderr, while the run is current.
class RunPrompter final : public Prompter {
public:
    explicit RunPrompter(RunGate& gate) : gate_(gate), epoch_(gate.current()) {}
    void showMessage(const std::string& text, const std::string&) override {
        gate_.apply(epoch_, [&] { std::fprintf(stderr, "%s\n", text.c_str()); });
    }
    bool askYesNo(const std::string&, const std::string&) override { return false; }

private:
    RunGate& gate_;
    Epoch epoch_;
};

class NoTone final : public Tone {
public:
    void beep() override {}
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
    Options opt(args, {"msec", "degree", "minutes", "passes"}, {"json"});
    if (!opt.positional().empty()) throw UsageError("unexpected argument " + opt.positional()[0]);
    // The Ping page's boxes take five digits.
    const long msec = opt.number("msec", 2000, 0, 99999);
    const long degree = opt.number("degree", 1, 0, 99999);
    const long minutes = opt.has("minutes") ? opt.number("minutes", 1, 0, 99999) : -1;
    const long passes = opt.number("passes", 0, 1, 1000000000);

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

    Ending ending;
    CommandLineOptions options(msec, degree, minutes, passes, ending);
    RunGate gate;
    HostList hosts(gate); // the coordinator's host list model; no icons to show here
    const ActivityLog pingLog("ping.log");
    TerminalReports reports(gate, hosts, store, options, ending, pingLog, opt.has("json"));
    RunPrompter prompter(gate);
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
    CheckHistoryHook historyHook(history);
    MonitorServices services{options, hosts, reports, gate, RealClock::instance(), tone, pingLog,
                             prompter, &store, &mailer, vaultPasswords(store), timing, &historyHook};
    {
        MonitorControl control(services);
        control.startPingAll();
        ending.wait(signals.token());
        // After the last pass the notices still on their way are delivered
        // (each channel has its own deadline); a signal cuts that short.
        control.alerting().waitDelivered(std::chrono::minutes(5), signals.token());
        control.stopAll(); // nothing of the run is reported after this
        ended = true;
        reports.release();
    } // joins the run's threads
    int status = 0;
    if (const auto error = reports.storeError()) {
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

Registration monitor({"monitor", "[--msec MS] [--degree N] [--minutes M] [--passes N] [--json]",
                      "checks every enabled host of the stored list in passes, as Ping all does (MS ms after "
                      "each check, 2000; N checks per host and pass, 1; M minutes between passes; a fresh start "
                      "every 30 minutes), writing ping.log in the working folder and sending the hosts' alert "
                      "mails; one line per check on stdout (its ping.log line, or a JSON object); until "
                      "SIGINT/SIGTERM or N passes. Exit status 0 when ended, 1 on an error (a store that cannot "
                      "be read, lines ping.log or the check history could not take), 2 for bad "
                      "arguments, 3 when another monitor runs on the same settings store",
                      runMonitor});

} // namespace
} // namespace corvane::cli
