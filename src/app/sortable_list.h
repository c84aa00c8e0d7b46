#pragma once
// Lists that sort by a click on a column's header, numbers as numbers: a
// port, a round trip or a count compares by value ("9" before "10",
// "0.125ms" before "0.5ms"), an address or a time part by part
// ("10.0.0.2" before "10.0.0.10"), any other text as text.
#include <QTableWidgetItem>
#include <QTreeWidgetItem>

class QTableWidget;
class QTreeWidget;

namespace corvane {

// Below zero when `a` sorts before `b`, zero when they sort alike.
int compareCells(const QString& a, const QString& b);

// A row of a list that sorts so.
class SortableRow : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem& other) const override;
};

// A cell of a grid that sorts so. A cell whose text does not order itself
// (an IPv6 address: hex groups, "::" for runs of zeros) carries a key under
// kSortKeyRole; two cells with keys compare by their keys.
class SortableCell : public QTableWidgetItem {
public:
    static constexpr int kSortKeyRole = Qt::UserRole + 16;
    using QTableWidgetItem::QTableWidgetItem;
    bool operator<(const QTableWidgetItem& other) const override;
};

// A click on a header sorts by that column, a second click the other way.
// `byFirstColumn`: sorted by the first column from the start; otherwise the
// rows keep the order they came in until the first click.
void sortOnHeaderClick(QTreeWidget* list, bool byFirstColumn);
void sortOnHeaderClick(QTableWidget* grid);

} // namespace corvane
