#include "service_grid.h"

namespace corvane {

const std::string& ServiceGrid::cell(int row, int column) const {
    static const std::string empty;
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_) return empty;
    return cells_[row][column];
}

std::vector<std::string> ServiceGrid::row(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return cells_[row];
}

void ServiceGrid::setRowCount(int rows) {
    if (rows < 1) rows = 1;
    cells_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(columns_)));
}

void ServiceGrid::setColumnCount(int columns) {
    if (columns < 1) columns = 1;
    columns_ = columns;
    for (auto& r : cells_) r.resize(static_cast<size_t>(columns));
}

void ServiceGrid::setCell(int row, int column, const std::string& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns_) return;
    cells_[row][column] = text;
}

void ServiceGrid::clearResults() {
    for (size_t r = 1; r < cells_.size(); ++r)
        for (auto& c : cells_[r]) c.clear();
}

void ServiceGrid::setServices(const ServiceLists& services) {
    clearResults();
    setColumnCount(static_cast<int>(services.names.size()) + 1);
    for (size_t k = 0; k < services.names.size(); ++k) setCell(0, static_cast<int>(k) + 1, services.names[k]);
}

void ServiceGridSink::setRowCount(int rows) {
    std::lock_guard lock(mutex_);
    grid_.setRowCount(rows);
    reports_.push_back("rows " + std::to_string(rows));
}

void ServiceGridSink::setCell(int row, int column, const std::string& text) {
    std::lock_guard lock(mutex_);
    grid_.setCell(row, column, text);
    reports_.push_back("cell " + std::to_string(row) + " " + std::to_string(column) + " " + text);
}

void ServiceGridSink::scanCompleted() {
    std::lock_guard lock(mutex_);
    completed_ = true;
    reports_.push_back("completed");
}

bool ServiceGridSink::completed() const {
    std::lock_guard lock(mutex_);
    return completed_;
}

std::vector<std::string> ServiceGridSink::reports() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

ServiceGrid ServiceGridSink::snapshot() const {
    std::lock_guard lock(mutex_);
    return grid_;
}

} // namespace corvane
