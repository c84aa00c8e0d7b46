#pragma once
// The texts of the service scan's grid, as the page shows them: row 0 the
// header (cell 0 empty, then the chosen services' names), then one row per
// address. A front end mirrors it in its own grid widget.
#include <mutex>
#include <string>
#include <vector>

#include "service_scan.h"
#include "service_table.h"

namespace corvane {

class ServiceGrid {
public:
    static constexpr int kAddressColumnWidth = 100; // px, column 0
    static constexpr int kColumnWidth = 50;         // px, every other column
    static constexpr int kRowHeight = 20;           // px

    int rowCount() const { return static_cast<int>(cells_.size()); }
    int columnCount() const { return columns_; }
    // The empty text outside the grid.
    const std::string& cell(int row, int column) const;
    std::vector<std::string> row(int row) const;

    void setRowCount(int rows); // rows beyond the new count disappear
    void setColumnCount(int columns);
    void setCell(int row, int column, const std::string& text);
    // Empties every cell of rows 1 to the last; the header and the row count stay.
    void clearResults();
    // After the options dialog: results emptied, one column per service plus
    // the address column, the names in the header.
    void setServices(const ServiceLists& services);

private:
    int columns_ = 1;
    std::vector<std::vector<std::string>> cells_{std::vector<std::string>(1)};
};

// A sink that keeps the scan's reports in a ServiceGrid (terminal front end, tests).
class ServiceGridSink : public ServiceScanSink {
public:
    explicit ServiceGridSink(ServiceGrid& grid) : grid_(grid) {}
    void setRowCount(int rows) override;
    void setCell(int row, int column, const std::string& text) override;
    void scanCompleted() override;
    bool completed() const;
    // Every report so far, one text each ("rows 3", "cell 1 2 FTP", "completed").
    std::vector<std::string> reports() const;
    ServiceGrid snapshot() const;

private:
    mutable std::mutex mutex_;
    ServiceGrid& grid_;
    bool completed_ = false;
    std::vector<std::string> reports_;
};

} // namespace corvane
