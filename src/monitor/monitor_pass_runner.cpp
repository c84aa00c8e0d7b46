#include "monitor_pass_runner.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "monitor/monitor_lines.h"
#include "probes/address.h"
#include "probes/icmp_echo.h"
#include "probes/tcp_probe.h"

namespace corvane {

namespace {
// What a mode text ("S:80", "A:25") asks for, as the check history keeps it.
CheckMode modeOf(const std::string& mode) { return mode.front() == 'S' ? CheckMode::Port : CheckMode::PingOrPort; }
int portOf(const std::string& mode) {
    return static_cast<int>(leadingNumber(mode.size() > 2 ? mode.substr(2) : std::string()).value_or(0));
}
} // namespace

void MonitorPassRunner::execute(std::stop_token stop) {
    const auto limitReached = [this] { return limit_ && limit_->passes > 0 && limit_->done >= limit_->passes; };
    while (!stop.stop_requested()) {
        if (limitReached()) {
            // The run's last pass is over: nothing more until the stop.
            s_.clock.sleepFor(std::chrono::hours(24 * 365), stop);
            return;
        }
        pauses_ = 0;
        const auto began = std::chrono::steady_clock::now();
        try {
            runPass(stop);
        } catch (...) {
            // The pass ends; the loop goes on with the pause between passes.
        }
        if (stop.stop_requested()) return;
        if (limit_) {
            const long done = ++limit_->done;
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
            s_.sink.passEnded(epoch_, done, limitReached(), took.count());
            if (limitReached()) continue;
        }
        try {
            if (s_.options.timeChecked()) {
                const long minutes = wholeNumber(s_.options.timeText());
                if (!s_.clock.sleepFor(std::chrono::minutes(minutes > 0 ? minutes : 0), stop)) return;
            } else if (pauses_ == 0) {
                // A pass that paused nowhere (only the root, or an error at
                // the first host) yields briefly instead of spinning.
                if (!s_.clock.sleepFor(s_.timing.positionPause, stop)) return;
            }
        } catch (...) {
            return; // the watchdog's next restart starts a new runner
        }
    }
}

void MonitorPassRunner::runPass(std::stop_token stop) {
    s_.sink.clearRows(epoch_);
    s_.tree.beginPass(epoch_);
    const int count = s_.tree.nodeCount(); // fixed for this pass
    const int slots = std::clamp(s_.options.checksAtOnce(), 1, kChecksAtOnceMax);
    if (slots == 1) runSerialPass(stop, count);
    else runParallelPass(stop, count, slots);
}

void MonitorPassRunner::runSerialPass(std::stop_token stop, int count) {
    const Emit atOnce;
    for (int p = 1; p < count; ++p) {
        auto node = s_.tree.node(p);
        if (!node) throw std::out_of_range("tree position gone");
        if (node->level == 1 && node->icon != kIconDisabled) {
            checkPosition(stop, {p, wholeNumber(s_.options.degreeText())}, atOnce);
            if (stop.stop_requested()) return;
        }
        pause(s_.timing.positionPause, stop);
    }
}

void MonitorPassRunner::runParallelPass(std::stop_token stop, int count, int slots) {
    // The pass's host entries, read from the tree once, as the serial pass
    // meets them. Positions that are no enabled host cost no slot time.
    std::vector<HostTask> tasks;
    for (int p = 1; p < count; ++p) {
        auto node = s_.tree.node(p);
        if (!node) throw std::out_of_range("tree position gone");
        if (node->level == 1 && node->icon != kIconDisabled)
            tasks.push_back({p, wholeNumber(s_.options.degreeText())});
    }

    struct Done {
        std::vector<Effect> kept;
        std::exception_ptr error;
        bool done = false;
    };
    std::vector<Done> done(tasks.size());
    std::mutex mutex; // `done`, `released` and `passError`; held while effects are carried out
    std::size_t released = 0;
    std::exception_ptr passError;
    std::atomic<std::size_t> next{0};
    // A stop of the run, or an error of the pass, ends every slot.
    std::stop_source slotStop;
    std::stop_callback forward(stop, [&slotStop] { slotStop.request_stop(); });

    // With `mutex` held: the effects of every finished host whose
    // predecessors are all carried out, in tree order. An error ends the
    // pass where the serial pass would have ended it: nothing after it.
    auto releaseReady = [&] {
        while (released < done.size() && done[released].done) {
            Done& d = done[released++];
            if (!passError) {
                try {
                    if (d.error) std::rethrow_exception(d.error);
                    for (Effect& effect : d.kept) effect();
                } catch (...) {
                    passError = std::current_exception();
                    slotStop.request_stop();
                }
            }
            std::vector<Effect>().swap(d.kept);
        }
    };
    auto slot = [&] {
        const std::stop_token token = slotStop.get_token();
        for (;;) {
            if (token.stop_requested()) return;
            const std::size_t i = next.fetch_add(1);
            if (i >= tasks.size()) return;
            Done finished;
            try {
                checkPosition(token, tasks[i], Emit{&finished.kept});
                pause(s_.timing.positionPause, token);
            } catch (...) {
                finished.error = std::current_exception();
            }
            std::lock_guard lock(mutex);
            finished.done = true;
            done[i] = std::move(finished);
            releaseReady();
        }
    };
    {
        std::vector<std::jthread> pool;
        const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(slots), tasks.size());
        for (std::size_t k = 0; k < wanted; ++k) {
            try {
                pool.emplace_back(slot);
            } catch (const std::system_error&) {
                if (pool.empty()) throw; // no thread at all: the pass cannot run
                break;                   // fewer slots than asked: the pass still runs
            }
        }
    } // every slot has ended
    if (stop.stop_requested()) return;
    if (passError) std::rethrow_exception(passError);
}

void MonitorPassRunner::checkPosition(std::stop_token stop, const HostTask& task, const Emit& emit) {
    for (long i = 0; i < task.times; ++i) {
        if (stop.stop_requested()) return;
        auto current = s_.tree.node(task.position); // read anew for every check
        if (!current) throw std::out_of_range("tree position gone");
        check(stop, current->text, s_.tree.modeText(task.position), emit);
        const long msec = wholeNumber(s_.options.msecText());
        pause(std::chrono::milliseconds(msec > 0 ? msec : 0), stop);
    }
}

void MonitorPassRunner::check(std::stop_token stop, const std::string& host, const std::optional<std::string>& mode,
                              const Emit& emit) {
    if (!mode) {
        pingCheck(stop, host, std::nullopt, emit);
    } else if (!mode->empty() && mode->front() == 'S') {
        portCheck(stop, host, *mode, emit);
    } else if (!mode->empty() && mode->front() == 'A') {
        if (!pingCheck(stop, host, mode, emit)) portCheck(stop, host, *mode, emit);
    }
    // Any other mode letter: no check, the pauses still apply.
}

bool MonitorPassRunner::pingCheck(std::stop_token stop, const std::string& host,
                                  const std::optional<std::string>& fallbackMode, const Emit& emit) {
    const std::string address = addressOf(host, emit);
    std::string status, size, rtt, ttl;
    std::int64_t rttUs = 0;
    icmpPing(address, echoTimeoutOf(s_), status, size, rtt, ttl, stop, &rttUs);
    if (stop.stop_requested()) throw CheckAbandoned{};

    const std::string trimmed = trimBlanks(status);
    bool succeeded = trimmed == trimBlanks(host);
    // A name is answered by its address: ask the resolver again. A status
    // that is no address cannot match, so skip the look-up for those.
    if (!succeeded && !trimmed.empty() && status != kNoResponse && status != kInvalidIpAddress)
        succeeded = trimmed == resolveHost(host).text;
    if (stop.stop_requested()) throw CheckAbandoned{};

    MonitorRow row;
    row.caption = host;
    const SystemTime at = s_.clock.now();
    if (succeeded) {
        const auto family = familyOfAddress(address);
        emit([this, stop, host, fallbackMode, row, at, size, rtt, ttl, rttUs, family]() mutable {
            alerting_.markHostStatus(epoch_, stop, host, true);
            beepFor(true);
            const Stamp now(at);
            row.image = kIconAvailable;
            row.reserved = size + "Bytes";
            row.rrt = rtt;
            row.ttl = ttl;
            row.time = now.time;
            row.date = now.date;
            s_.sink.addRow(epoch_, row);
            if (auto label = systemFamilyLabel(ttl)) s_.sink.setSystemLabel(epoch_, *label);
            CheckResult result{CheckResult::Monitor, at, host,
                               fallbackMode ? CheckMode::PingOrPort : CheckMode::Ping,
                               fallbackMode.value_or(std::string()), fallbackMode ? portOf(*fallbackMode) : 0,
                               true, rtt, ttl, rttUs, leadingNumber(ttl), lines::replyLog(now, host, size, rtt, ttl),
                               family};
            publish(result);
        });
        return true;
    }

    row.image = kIconNotAvailable;
    row.reserved = status;
    emit([this, row] {
        s_.sink.addRow(epoch_, row);
        s_.sink.setSystemLabel(epoch_, "");
    });
    if (fallbackMode) return false; // the port check decides and reports
    emit([this, stop, host, at, family = familyOfAddress(address)] {
        alerting_.markHostStatus(epoch_, stop, host, false, "ping timeout");
        const Stamp now(at);
        s_.sink.insertTimeOutLine(epoch_, host, lines::echoTimeOut(now, host), true);
        publish({CheckResult::Monitor, at, host, CheckMode::Ping, {}, 0, false, {}, {}, std::nullopt, std::nullopt,
                 lines::echoTimeOutLog(now, host), family});
        beepFor(false);
    });
    return false;
}

void MonitorPassRunner::portCheck(std::stop_token stop, const std::string& host, const std::string& mode,
                                  const Emit& emit) {
    const std::string address = addressOf(host, emit);
    const long port = wholeNumber(mode.size() > 2 ? mode.substr(2) : std::string());
    const auto started = std::chrono::steady_clock::now();
    const bool connected = probeTcpPort(static_cast<unsigned int>(port), address, stop) == kProbeOpen;
    const auto connectUs = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    if (stop.stop_requested()) throw CheckAbandoned{};

    const SystemTime at = s_.clock.now();
    emit([this, stop, host, mode, port, connected, connectUs, at, family = familyOfAddress(address)] {
        alerting_.markHostStatus(epoch_, stop, host, connected, connected ? "" : "port " + mode + " closed");
        const Stamp now(at);
        if (!connected) s_.sink.insertTimeOutLine(epoch_, host, lines::portFailure(now, host, mode), true);
        publish({CheckResult::Monitor, at, host, modeOf(mode), mode, static_cast<int>(port), connected, {}, {},
                 connected ? std::optional<std::int64_t>(connectUs.count()) : std::nullopt, std::nullopt,
                 connected ? lines::portOpenLog(now, host, mode) : lines::portClosedLog(now, host, mode), family});
        beepFor(connected);
    });
}

std::string MonitorPassRunner::addressOf(const std::string& host, const Emit& emit) {
    const HostAddress address = resolveHost(host);
    // The pass goes on at once: the words go to the front end as a report.
    if (address.fault == HostTextFault::IpError)
        emit([this] { s_.sink.hostTextRefused(epoch_, kIpErrorMessage); });
    return address.ok() ? address.text : kAddressError;
}

void MonitorPassRunner::publish(const CheckResult& result) {
    // The line and the record together: a stop between the two would leave
    // a logged check that the history never heard of.
    s_.gate.apply(epoch_, [&] {
        log(result.logLine);
        s_.sink.checkDone(epoch_, result);
    });
}

void MonitorPassRunner::beepFor(bool available) {
    if (s_.options.soundChecked() &&
        trimBlanks(s_.options.soundText()) == (available ? "available" : "not available"))
        s_.tone.beep();
}

void MonitorPassRunner::log(const std::string& line) {
    // A line the log could not take (a full disk) is counted by the log and
    // told by the front end; the check and the pass go on, so one broken
    // file never blinds the monitor to the other hosts.
    try {
        s_.gate.apply(epoch_, [&] { s_.log.write(line); });
    } catch (const std::system_error&) {
    }
}

void MonitorPassRunner::pause(std::chrono::milliseconds duration, std::stop_token stop) {
    ++pauses_;
    if (!s_.clock.sleepFor(duration, stop)) throw CheckAbandoned{};
}

} // namespace corvane
