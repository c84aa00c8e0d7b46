#pragma once
// The checks of one host written as CSV or JSON, streamed row by row so
// 90 days of checks never sit in memory at once.
//
// CSV: a header "time,host,mode,port,success,rtt_ms,ttl", then one line per
// check, lines ending in "\n"; a host text holding a comma, quote or line
// break is quoted with its quotes doubled; port, rtt_ms and ttl are empty
// where there is none; success is 1 or 0.
// JSON: an array with one object per line, keys as the CSV header, null
// where there is none, success true or false.
// Times are ISO 8601 UTC with milliseconds.
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "history/check_record.h"
#include "history/history_reader.h"

namespace corvane {

enum class ExportFormat { Csv, Json };

class CheckExportWriter {
public:
    CheckExportWriter(std::ostream& out, ExportFormat format);
    void add(const CheckRecord& record);
    // Closes the JSON array; the CSV needs nothing more.
    void finish();
    std::int64_t count() const { return count_; }

private:
    std::ostream& out_;
    ExportFormat format_;
    std::int64_t count_ = 0;
};

// Writes the checks of `host` in [fromMs, toMs); `keepGoing`, when given,
// is asked every few thousand rows and ends the export early when false.
// Returns the number of checks written.
std::int64_t exportChecks(HistoryReader& reader, const std::string& host, std::int64_t fromMs,
                          std::int64_t toMs, ExportFormat format, std::ostream& out,
                          const std::function<bool()>& keepGoing = {});

std::string csvField(const std::string& text);

} // namespace corvane
