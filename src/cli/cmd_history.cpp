// history: the recorded checks of one host, as CSV or JSON.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <limits>

#include "cli_command.h"
#include "history/history_db.h"
#include "history/history_export.h"
#include "history/time_text.h"

namespace corvane::cli {
namespace {

std::int64_t timeOption(const Options& opt, const std::string& name, std::int64_t fallback) {
    if (!opt.has(name)) return fallback;
    const auto t = parseIsoTime(opt.value(name));
    if (!t) throw UsageError("--" + name + " needs an ISO 8601 time such as 2026-12-01, 2026-12-01T08:30 or 2026-12-01T08:30:00Z");
    return *t;
}

int runHistory(const Args& args) {
    Options opt(args, {"since", "until"}, {"csv", "json"});
    if (opt.positional().size() != 1) throw UsageError("expected one HOST");
    if (opt.has("csv") && opt.has("json")) throw UsageError("--csv and --json exclude each other");
    const std::string host = opt.positional()[0];
    const std::int64_t since = timeOption(opt, "since", std::numeric_limits<std::int64_t>::min());
    const std::int64_t until = timeOption(opt, "until", std::numeric_limits<std::int64_t>::max());
    const ExportFormat format = opt.has("json") ? ExportFormat::Json : ExportFormat::Csv;

    std::ios::sync_with_stdio(false);
    const auto file = HistoryDb::defaultPath();
    if (!std::filesystem::exists(file)) {
        // Nothing recorded yet: an empty export.
        CheckExportWriter(std::cout, format).finish();
        return 0;
    }
    HistoryDb db(file, HistoryDb::Access::Read);
    HistoryReader reader(db);
    exportChecks(reader, host, since, until, format, std::cout);
    return std::cout ? 0 : 1;
}

Registration history({"history", "HOST [--since T] [--until T] [--csv|--json]",
                      "prints the recorded checks of HOST (CSV by default), times in UTC;\n"
                      "      T is ISO 8601: 2026-12-01, 2026-12-01T08:30[:00[.000]], local time\n"
                      "      unless followed by Z (UTC) or an offset such as +01:00; --since\n"
                      "      includes T, --until excludes it",
                      runHistory});

} // namespace
} // namespace corvane::cli
