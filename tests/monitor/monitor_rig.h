#pragma once
// Test doubles for the monitor engines and a rig that wires them to the
// real settings file and activity log in a private folder.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "monitor/monitor_services.h"
#include "support/temp_dir.h"
#include "support/test_doubles.h"

namespace corvane::test {

// Sleeps take 1/scale of the time asked, and now() runs `scale` times as
// fast, so half an hour passes in well under two seconds at 1000. Every
// requested sleep is also summed, for checking pauses exactly.
class ScaledClock : public Clock {
public:
    explicit ScaledClock(double scale = 1000) : scale_(scale) {}
    SystemTime now() override {
        auto real = std::chrono::steady_clock::now() - start_;
        return base_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(real * scale_);
    }
    // Virtual minutes since the clock was made.
    double minutesSinceStart() {
        std::chrono::duration<double> real = std::chrono::steady_clock::now() - start_;
        return real.count() * scale_ / 60.0;
    }
    bool sleepFor(std::chrono::milliseconds duration, std::stop_token stop) override {
        {
            std::lock_guard lock(mutex_);
            slept_ += duration;
        }
        std::chrono::duration<double, std::micro> real = duration / scale_;
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait_for(lock, stop, real, [] { return false; });
        return !stop.stop_requested();
    }
    std::chrono::milliseconds slept() { std::lock_guard lock(mutex_); return slept_; }
    void resetSlept() { std::lock_guard lock(mutex_); slept_ = {}; }

private:
    double scale_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    SystemTime base_ = std::chrono::system_clock::now();
    std::mutex mutex_;
    std::chrono::milliseconds slept_{0};
};

// Counts beeps; `onBeep`, when set, runs inside the beep on the job's thread.
class HookTone : public Tone {
public:
    std::function<void()> onBeep;
    void beep() override {
        {
            std::lock_guard l(m_);
            ++count_;
        }
        if (onBeep) onBeep();
    }
    int count() { std::lock_guard l(m_); return count_; }

private:
    std::mutex m_;
    int count_ = 0;
};

// Option controls with the form's defaults, except EdtMsec 0.
class TestOptions : public MonitorOptions {
public:
    std::string host = "127.0.0.1", msec = "0", degree = "    1", time = "    1";
    std::string sound = "not available";
    bool timeOn = false, soundOn = false;
    int slots = 1;
    std::optional<long> echoTimeout;

    std::string hostText() override { std::lock_guard l(m_); return host; }
    std::string msecText() override { std::lock_guard l(m_); return msec; }
    std::string degreeText() override { std::lock_guard l(m_); return degree; }
    bool timeChecked() override { std::lock_guard l(m_); return timeOn; }
    std::string timeText() override { std::lock_guard l(m_); return time; }
    bool soundChecked() override { std::lock_guard l(m_); return soundOn; }
    std::string soundText() override { std::lock_guard l(m_); return sound; }
    int checksAtOnce() override { std::lock_guard l(m_); return slots; }
    std::optional<long> echoTimeoutMs() override { std::lock_guard l(m_); return echoTimeout; }
    template <class F> void set(F f) { std::lock_guard l(m_); f(*this); }

private:
    std::mutex m_;
};

// The host tree in memory; icons change only while their epoch is current.
class MemoryTree : public MonitorTree {
public:
    explicit MemoryTree(RunGate& gate) : gate_(gate) { nodes_.push_back({"IP", 0, 0}); }
    // Appends a host entry (with its mode node); gives the entry's position.
    int add(const std::string& host, const std::string& mode = {}, int icon = kIconAvailable) {
        std::lock_guard l(m_);
        nodes_.push_back({host, 1, icon});
        if (!mode.empty()) nodes_.push_back({mode, 2, 0});
        return static_cast<int>(nodes_.size()) - (mode.empty() ? 1 : 2);
    }
    int icon(int p) { std::lock_guard l(m_); return nodes_.at(p).icon; }
    void setIconNow(int p, int icon) { std::lock_guard l(m_); nodes_.at(p).icon = icon; }
    std::vector<int> icons() {
        std::lock_guard l(m_);
        std::vector<int> out;
        for (auto& n : nodes_) out.push_back(n.icon);
        return out;
    }

    int nodeCount() override { std::lock_guard l(m_); return static_cast<int>(nodes_.size()); }
    std::optional<TreeNode> node(int p) override {
        std::lock_guard l(m_);
        if (p < 0 || p >= static_cast<int>(nodes_.size())) return std::nullopt;
        return nodes_[p];
    }
    std::optional<std::string> modeText(int p) override {
        std::lock_guard l(m_);
        if (p + 1 < static_cast<int>(nodes_.size()) && nodes_[p + 1].level == 2) return nodes_[p + 1].text;
        return std::nullopt;
    }
    void setIcon(Epoch epoch, int p, int icon) override {
        gate_.apply(epoch, [&] { setIconNow(p, icon); });
    }

private:
    RunGate& gate_;
    std::mutex m_;
    std::vector<TreeNode> nodes_;
};

// The Ping page's views as the GUI keeps them, applied under the epoch rule.
class RecordingSink : public MonitorSink {
public:
    explicit RecordingSink(RunGate& gate) : gate_(gate) {}

    std::deque<MonitorRow> rows;
    std::deque<std::string> timeOut; // newest first
    std::string label = "(unset)";
    std::vector<std::string> events; // everything applied, in order
    int clears = 0, rowsAdded = 0;
    ScaledClock* clock = nullptr;   // when set, each clear's virtual minute is kept
    std::vector<double> clearMinutes;
    bool animation = false, deleteEnabled = true;

    void clearRows(Epoch e) override {
        apply(e, [&] {
            rows.clear();
            ++clears;
            if (clock) clearMinutes.push_back(clock->minutesSinceStart());
            events.push_back("clear");
        });
    }
    void addRow(Epoch e, const MonitorRow& row) override {
        apply(e, [&] {
            rows.push_back(row);
            while (rows.size() > static_cast<size_t>(kMonitorRowLimit)) rows.pop_front();
            ++rowsAdded;
            events.push_back("row " + row.caption + " " + row.reserved);
        });
    }
    void setSystemLabel(Epoch e, const std::string& text) override {
        apply(e, [&] { label = text; events.push_back("label " + text); });
    }
    void insertTimeOutLine(Epoch e, const std::string&, const std::string& line, bool trim) override {
        apply(e, [&] {
            timeOut.push_front(line);
            if (trim)
                while (timeOut.size() > static_cast<size_t>(kTimeOutLineLimit)) timeOut.pop_back();
            events.push_back("timeout " + line);
        });
    }
    void setAnimation(Epoch e, bool running) override {
        apply(e, [&] { animation = running; events.push_back(running ? "ani on" : "ani off"); });
    }
    void setDeleteEnabled(Epoch e, bool enabled) override {
        apply(e, [&] { deleteEnabled = enabled; events.push_back(enabled ? "delete on" : "delete off"); });
    }
    // Each check's record while its run is current, on the job's thread.
    std::function<void(const CheckResult&)> onCheck;
    void checkDone(Epoch e, const CheckResult& check) override {
        if (onCheck) gate_.apply(e, [&] { onCheck(check); });
    }

    // Reads the views consistently with the workers.
    template <class F> auto read(F f) {
        std::lock_guard l(m_);
        return f(*this);
    }
    // Waits (up to 20 s) until `pred` holds for the views.
    template <class F> bool waitFor(F pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock l(m_);
        return cv_.wait_for(l, limit, [&] { return pred(*this); });
    }

private:
    template <class F> void apply(Epoch e, F f) {
        gate_.apply(e, [&] {
            std::lock_guard l(m_);
            f();
        });
        cv_.notify_all();
    }
    RunGate& gate_;
    std::mutex m_;
    std::condition_variable cv_;
};

// Replaces each "date time" stamp (C locale) by "D T", so whole lines compare.
inline std::string unstamped(const std::string& line) {
    static const std::regex stamp("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d");
    return std::regex_replace(line, stamp, "D T");
}

// Records every alert mail; answers with `answer` (Sent by default).
class FakeMailer : public AlertMailer {
public:
    std::function<AlertMailResult(const AlertMail&, std::stop_token)> answer;
    AlertMailResult send(const AlertMail& mail, std::stop_token stop) override {
        {
            std::lock_guard l(m_);
            sent_.push_back(mail);
        }
        return answer ? answer(mail, stop) : AlertMailResult{};
    }
    std::vector<AlertMail> sent() { std::lock_guard l(m_); return sent_; }

private:
    std::mutex m_;
    std::vector<AlertMail> sent_;
};

inline std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str(), line;
    std::vector<std::string> out;
    size_t pos = 0, crlf;
    while ((crlf = all.find("\r\n", pos)) != std::string::npos) {
        out.push_back(all.substr(pos, crlf - pos));
        pos = crlf + 2;
    }
    return out;
}

// Everything an engine needs, real where it can be: the settings file and
// ping.log in a private folder, loopback probes.
struct Rig {
    TempDir dir;
    RunGate gate;
    TestOptions options;
    MemoryTree tree{gate};
    RecordingSink sink{gate};
    ScaledClock clock{1000};
    HookTone tone;
    RecordingPrompter prompter;
    SettingsStore settings{dir / "settings.db"};
    FakeMailer mailer;
    MonitorTiming timing{};

    Rig() { sink.clock = &clock; }

    MonitorServices services() {
        return MonitorServices{options, tree, sink, gate, clock, tone, ActivityLog(dir / "ping.log"),
                               &settings, &mailer,
                               [](const std::string&, int, const std::string& ref) { return "pw:" + ref; },
                               timing};
    }
    std::vector<std::string> log() { return readLines(dir / "ping.log"); }
    void alertKey(const std::string& host, std::vector<std::pair<std::string, std::string>> values) {
        settings.writeValues(hostAlertKey(host), values);
    }
};

} // namespace corvane::test
