#include "sortable_list.h"

#include <optional>

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTreeWidget>

namespace corvane {

namespace {

// The value of a cell that is one number, with a unit after it or not
// ("443", "0.125ms", "64Bytes").
std::optional<double> numberOf(const QString& cell) {
    static const QRegularExpression number(QStringLiteral("^\\s*(-?\\d+(?:\\.\\d+)?)\\s*[A-Za-z%]*\\s*$"));
    const QRegularExpressionMatch m = number.match(cell);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toDouble();
}

// Text runs compare as text, digit runs by value.
int comparePartWise(const QString& a, const QString& b) {
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            const double x = a.mid(i, ei - i).toDouble();
            const double y = b.mid(j, ej - j).toDouble();
            if (x != y) return x < y ? -1 : 1;
            i = ei;
            j = ej;
        } else {
            const int c = QString::compare(a.mid(i, 1), b.mid(j, 1), Qt::CaseInsensitive);
            if (c != 0) return c;
            ++i;
            ++j;
        }
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return QString::compare(a, b);
}

} // namespace

int compareCells(const QString& a, const QString& b) {
    const std::optional<double> x = numberOf(a), y = numberOf(b);
    if (x && y && *x != *y) return *x < *y ? -1 : 1;
    // A number sorts before a text ("" or "No Response" after every time).
    if (x && !y) return -1;
    if (!x && y) return 1;
    return comparePartWise(a, b);
}

bool SortableRow::operator<(const QTreeWidgetItem& other) const {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    return compareCells(text(column), other.text(column)) < 0;
}

bool SortableCell::operator<(const QTableWidgetItem& other) const {
    const QVariant key = data(kSortKeyRole), otherKey = other.data(kSortKeyRole);
    if (key.isValid() && otherKey.isValid()) return key.toString() < otherKey.toString();
    return compareCells(text(), other.text()) < 0;
}

void sortOnHeaderClick(QTreeWidget* list, bool byFirstColumn) {
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    if (byFirstColumn) {
        list->sortByColumn(0, Qt::AscendingOrder);
        list->setSortingEnabled(true);
        return;
    }
    // No column chosen yet: the header flips its indicator on a click, and
    // sorting begins with that column.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list](int) {
        if (!list->isSortingEnabled()) list->setSortingEnabled(true);
    });
}

void sortOnHeaderClick(QTableWidget* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    QObject::connect(header, &QHeaderView::sectionClicked, grid, [grid](int) {
        if (!grid->isSortingEnabled()) grid->setSortingEnabled(true);
    });
}

} // namespace corvane
