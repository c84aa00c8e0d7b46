#include "column_fit.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>
#include <QTimer>

namespace corvane {

ColumnFit::ColumnFit(QAbstractItemView* view, QHeaderView* header, int spareColumn)
    : QObject(view), view_(view), header_(header), spare_(spareColumn), pending_(new QTimer(this)) {
    for (int c = 0; c < header_->count(); ++c) built_.push_back(header_->sectionSize(c));
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &ColumnFit::fit);
    QAbstractItemModel* model = view_->model();
    auto later = [this] { pending_->start(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, later);
    connect(model, &QAbstractItemModel::rowsRemoved, this, later);
    connect(model, &QAbstractItemModel::columnsInserted, this, later);
    connect(model, &QAbstractItemModel::columnsRemoved, this, later);
    connect(model, &QAbstractItemModel::dataChanged, this, later);
    connect(model, &QAbstractItemModel::headerDataChanged, this, later);
    connect(model, &QAbstractItemModel::modelReset, this, later);
    connect(model, &QAbstractItemModel::layoutChanged, this, later);
    view_->viewport()->installEventFilter(this);
}

int ColumnFit::leastWidth(int column) const {
    return column < int(built_.size()) ? built_[size_t(column)] : header_->defaultSectionSize();
}

void ColumnFit::fit() {
    pending_->stop();
    const int columns = header_->count();
    std::vector<int> widths(size_t(columns), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (header_->isSectionHidden(c)) continue;
        int width = std::max(leastWidth(c), view_->sizeHintForColumn(c));
        if (!header_->isHidden()) width = std::max(width, header_->sectionSizeHint(c));
        widths[size_t(c)] = width;
        total += width;
    }
    const int room = view_->viewport()->width();
    if (spare_ >= 0 && spare_ < columns && total < room) widths[size_t(spare_)] += room - total;
    for (int c = 0; c < columns; ++c)
        if (!header_->isSectionHidden(c) && header_->sectionSize(c) != widths[size_t(c)])
            header_->resizeSection(c, widths[size_t(c)]);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) fit();
    return false;
}

} // namespace corvane
