#pragma once
// Writes checks into the history file and trims it by the retention rule.
// Used by one thread at a time (the recorder's, or a benchmark's).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "history/check_record.h"
#include "history/history_db.h"
#include "history/retention_rule.h"

namespace corvane {

class HistoryWriter {
public:
    explicit HistoryWriter(HistoryDb& db);
    ~HistoryWriter();

    // All of `batch` in one transaction, or none of it (throws HistoryError);
    // the roll-ups are summed in memory and added once per minute and hour.
    void append(const std::vector<CheckRecord>& batch);

    struct StepResult {
        std::int64_t deleted = 0; // checks removed in this step
        bool more = false;        // another step would remove or free more
    };
    // One small step of retention at `nowMs`: checks older than the rule's
    // age first, then the oldest ones while the file is over its size, then
    // the roll-up minutes no check is left for, then some free pages.
    // Retention follows insertion order and stops at the first check that
    // is young enough.
    StepResult retentionStep(std::int64_t nowMs, const RetentionRule& rule);

    // Bytes of the file's pages in use (free pages not counted).
    std::uint64_t liveBytes();

private:
    std::int64_t hostId(const std::string& name);
    void trimRollups();
    std::int64_t pragma(const char* sql);

    HistoryDb& db_;
    std::unordered_map<std::string, std::int64_t> hostIds_;
    // Prepared once, used for every batch.
    std::unique_ptr<SqlStatement> insertCheck_, insertChecks_, addMinute_, addHour_;
};

} // namespace corvane
