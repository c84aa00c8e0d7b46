#pragma once
// Takes check records from any thread and writes them to the history file
// in batches on a thread of its own, so a check never waits for the disk.
// Between batches it applies the retention rule a small step at a time.
//
// A failed write keeps the records for the next try (up to a limit, the
// oldest going first) and is reported once per streak of failures; the
// first good write after a streak is reported too. Nothing here ever
// throws into the caller of record().
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "history/check_record.h"
#include "history/retention_rule.h"

namespace corvane {

// What the front ends show about the history's writing.
struct HistoryHealth {
    bool failing = false;
    std::string error;          // SQLite's text of the last failure
    std::uint64_t written = 0;  // checks written so far
    std::uint64_t dropped = 0;  // checks lost: while writes kept failing, or still unwritten at close()
    std::uint64_t failedWrites = 0; // write attempts that failed, in all
};

class HistoryRecorder {
public:
    struct Options {
        std::chrono::milliseconds flushEvery{1000}; // a batch at least this often
        std::size_t batchLimit = 1000;              // or as soon as this many wait
        std::size_t pendingLimit = 200000;          // kept while writes fail
        std::chrono::milliseconds retryAfter{5000}; // after a failed write
        int busyTimeoutMs = 2000; // waiting for another program's lock on the file
        std::chrono::milliseconds retentionEvery{60000};
        RetentionRule retention{};
        // The time retention measures age against (ms since 1970 UTC).
        std::function<std::int64_t()> nowMs;
    };
    // Called on the recorder's thread when a failure streak begins (failing
    // set) and when it ends; must not block.
    using HealthReport = std::function<void(const HistoryHealth&)>;

    // The file is opened on the recorder's thread; a file that cannot be
    // opened is a failed write like any other, tried again later.
    HistoryRecorder(std::filesystem::path file, Options options, HealthReport report = {});
    // Replaces the health report, from any thread; once this returns the
    // old one is not called any more (a call under way is waited for).
    void setHealthReport(HealthReport report);
    // Writes what is pending (one last try) and ends the thread; what that
    // try could not write counts as dropped. Returns the health after it,
    // so the caller can say how many checks were lost. Later calls return
    // the same; record() after it keeps nothing.
    HistoryHealth close();
    // close()
    ~HistoryRecorder();
    HistoryRecorder(const HistoryRecorder&) = delete;
    HistoryRecorder& operator=(const HistoryRecorder&) = delete;

    // Queues one check. Takes a short lock, never the disk.
    void record(CheckRecord record) noexcept;
    // Waits until everything recorded so far has been tried once; true
    // when it was written.
    bool flush();

    HistoryHealth health() const;
    const std::filesystem::path& file() const { return file_; }

private:
    void run(std::stop_token stop);

    const std::filesystem::path file_;
    const Options options_;
    std::mutex reportMutex_; // held while report_ is called or replaced
    HealthReport report_;

    mutable std::mutex mutex_;
    std::condition_variable_any wake_;  // records waiting, a flush asked, or stop
    std::condition_variable flushed_;
    std::deque<CheckRecord> pending_;
    std::uint64_t attemptsDone_ = 0; // write attempts finished
    bool attempting_ = false;        // an attempt has taken its batch and runs
    bool flushAsked_ = false;
    bool ended_ = false;
    HistoryHealth health_;
    std::jthread thread_;         // last: starts once everything above exists
};

} // namespace corvane
