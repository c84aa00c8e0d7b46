#include "history_recorder.h"

#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "history/history_db.h"
#include "history/history_writer.h"

namespace corvane {

namespace {
using Steady = std::chrono::steady_clock;
constexpr int kWriterNice = 10;

std::int64_t systemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
} // namespace

HistoryRecorder::HistoryRecorder(std::filesystem::path file, Options options, HealthReport report)
    : file_(std::move(file)), options_(std::move(options)), report_(std::move(report)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void HistoryRecorder::setHealthReport(HealthReport report) {
    std::lock_guard lock(reportMutex_);
    report_ = std::move(report);
}

HistoryRecorder::~HistoryRecorder() { close(); }

HistoryHealth HistoryRecorder::close() {
    thread_.request_stop();
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    health_.dropped += pending_.size();
    pending_.clear();
    return health_;
}

void HistoryRecorder::record(CheckRecord record) noexcept {
    try {
        std::lock_guard lock(mutex_);
        if (ended_) {
            ++health_.dropped; // closed: nothing will write it
            return;
        }
        pending_.push_back(std::move(record));
        if (pending_.size() > options_.pendingLimit) {
            pending_.pop_front();
            ++health_.dropped;
        }
        if (pending_.size() >= options_.batchLimit) wake_.notify_all();
    } catch (...) {
        // Out of memory: this check goes unrecorded, the monitor goes on.
    }
}

bool HistoryRecorder::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t want = attemptsDone_ + (attempting_ ? 2 : 1);
    flushAsked_ = true;
    wake_.notify_all();
    flushed_.wait(lock, [&] { return attemptsDone_ >= want || ended_; });
    return !health_.failing;
}

HistoryHealth HistoryRecorder::health() const {
    std::lock_guard lock(mutex_);
    return health_;
}

void HistoryRecorder::run(std::stop_token stop) {
    // Writing the history is background work: when the cores are busy the
    // checks go first (a Linux thread has a nice value of its own).
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWriterNice);
    std::unique_ptr<HistoryDb> db;
    std::unique_ptr<HistoryWriter> writer;
    auto nowMs = options_.nowMs ? options_.nowMs : systemNowMs;
    auto nextRetention = Steady::now();
    bool retentionMore = false;

    for (bool last = false; !last;) {
        std::vector<CheckRecord> batch;
        bool failing;
        {
            std::unique_lock lock(mutex_);
            failing = health_.failing;
            // While failing, only the retry time or a flush brings the next try.
            const auto wait = failing ? options_.retryAfter
                              : retentionMore ? std::chrono::milliseconds(20)
                                              : options_.flushEvery;
            wake_.wait_for(lock, stop, wait, [&] {
                return flushAsked_ || (!failing && pending_.size() >= options_.batchLimit);
            });
            last = stop.stop_requested();
            flushAsked_ = false;
            attempting_ = true;
            batch.assign(std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
            pending_.clear();
        }

        std::string error;
        if (!batch.empty()) {
            try {
                if (!writer) {
                    db = std::make_unique<HistoryDb>(file_, HistoryDb::Access::Write, options_.busyTimeoutMs);
                    writer = std::make_unique<HistoryWriter>(*db);
                }
                writer->append(batch);
            } catch (const std::exception& e) {
                error = e.what();
                if (error.empty()) error = "write failed";
                // Opened afresh next time: the folder or the file may have changed.
                writer.reset();
                db.reset();
            }
        }

        std::optional<HistoryHealth> changed;
        {
            std::lock_guard lock(mutex_);
            if (error.empty()) {
                health_.written += batch.size();
                if (health_.failing) {
                    health_.failing = false;
                    changed = health_;
                }
            } else {
                // Kept for the next try, older than anything recorded meanwhile.
                pending_.insert(pending_.begin(), std::make_move_iterator(batch.begin()),
                                std::make_move_iterator(batch.end()));
                while (pending_.size() > options_.pendingLimit) {
                    pending_.pop_front();
                    ++health_.dropped;
                }
                health_.error = error;
                ++health_.failedWrites;
                if (!health_.failing) {
                    health_.failing = true;
                    changed = health_;
                }
            }
            attempting_ = false;
            ++attemptsDone_;
        }
        flushed_.notify_all();
        if (changed) {
            std::lock_guard reportLock(reportMutex_);
            try {
                if (report_) report_(*changed);
            } catch (...) {
            }
        }

        if (!error.empty() || last) continue;
        if (retentionMore || Steady::now() >= nextRetention) {
            try {
                if (!writer) {
                    db = std::make_unique<HistoryDb>(file_, HistoryDb::Access::Write, options_.busyTimeoutMs);
                    writer = std::make_unique<HistoryWriter>(*db);
                }
                retentionMore = writer->retentionStep(nowMs(), options_.retention).more;
            } catch (...) {
                // Tried again at the next period; retention never blocks writing.
                retentionMore = false;
            }
            if (!retentionMore) nextRetention = Steady::now() + options_.retentionEvery;
        }
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    flushed_.notify_all();
}

} // namespace corvane
