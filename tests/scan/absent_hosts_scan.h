#pragma once
// Absent hosts on a link of a test's own namespace: address resolution
// gives up, the kernel says unreachable, and every service of such an
// address must be "-" at once rather than after a 20 s time-out each.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "scan/service_grid.h"
#include "scan/service_scan.h"
#include "scan/service_table.h"
#include "read_file.h"
#include "support/temp_dir.h"

namespace corvane::test {

// Scans every service of `range`, whose addresses `hosts` are all absent:
// "completed|all N|early" when the scan ended on its own, service.log holds
// a row of 27 N for each of them, and it took under 8 s.
inline std::string scanOfAbsentHosts(const ServiceScanRange& range, const std::vector<std::string>& hosts) {
    TempDir dir;
    ServiceGrid grid;
    ServiceGridSink sink(grid);
    ServiceSelection all;
    for (std::string_view box : kSelectAllNames) {
        all.setChecked(box, true);
        all.selectAll(box);
    }
    ServiceScanJob j{range, all.chosen()};
    j.logPath = dir / "service.log";
    j.connectTimeout = std::chrono::milliseconds(20000);
    const auto started = std::chrono::steady_clock::now();
    const ServiceScanEnd end = runServiceScan(j, sink, nullptr, {});
    const auto took = std::chrono::steady_clock::now() - started;
    std::string log = readFile(j.logPath);
    log.erase(std::remove(log.begin(), log.end(), ','), log.end());
    std::string rows;
    for (const std::string& host : hosts) rows += host + std::string(27, 'N') + "\r\n";
    const bool allNo = log.find(rows + "End.") != std::string::npos;
    return std::string(end == ServiceScanEnd::Completed ? "completed" : "not completed") + "|" +
           (allNo ? "all N" : log) + "|" + (took < std::chrono::seconds(8) ? "early" : "waited");
}

} // namespace corvane::test
