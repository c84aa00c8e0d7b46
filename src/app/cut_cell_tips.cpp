#include "cut_cell_tips.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace corvane {

CutCellTips::CutCellTips(QAbstractItemView* view) : QObject(view), view_(view) {
    view->viewport()->installEventFilter(this);
}

bool CutCellTips::isCut(QAbstractItemView* view, const QModelIndex& index) {
    if (!index.isValid() || index.data(Qt::DisplayRole).toString().isEmpty()) return false;
    const QRect cell = view->visualRect(index);
    // Scrolled out on the left, the text's start is hidden.
    if (cell.left() < 0) return true;
    // Out on the right only counts where the text reaches: a list's rows
    // are as wide as its widest one.
    const int shown = std::min(cell.right(), view->viewport()->width() - 1) - cell.left() + 1;
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    option.widget = view;
    option.rect = cell;
    return view->itemDelegateForIndex(index)->sizeHint(option, index).width() > shown;
}

bool CutCellTips::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::ToolTip) return false;
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = view_->indexAt(help->pos());
    if (!isCut(view_, index)) return false; // the cell's own tip, if it has one
    QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), view_->viewport(),
                       view_->visualRect(index));
    return true;
}

} // namespace corvane
