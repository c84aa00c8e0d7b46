#include "host_tree_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace corvane {

HostTreeView::HostTreeView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeView1"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setIconSize(QSize(16, 16));
    setMouseTracking(true); // hot tracking
    setAttribute(Qt::WA_Hover);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { keepSiblingsOnly(selected); });
}

void HostTreeView::keepSiblingsOnly(const QItemSelection& selected) {
    // The siblings of the current node, when it is selected; else of the node
    // just selected (the current node moves only after the selection does,
    // and a stale current node would throw out the node just chosen).
    QTreeWidgetItem* anchor = currentItem();
    if (!anchor) return;
    if (!anchor->isSelected() && !selected.indexes().isEmpty()) anchor = itemFromIndex(selected.indexes().first());
    const QList<QTreeWidgetItem*> selectedNow = selectedItems();
    bool strays = false;
    for (QTreeWidgetItem* item : selectedNow)
        if (item->parent() != anchor->parent()) strays = true;
    if (!strays) return;
    const QSignalBlocker block(selectionModel());
    for (QTreeWidgetItem* item : selectedNow)
        if (item->parent() != anchor->parent()) item->setSelected(false);
    viewport()->update();
}

void HostTreeView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        emit rightPressed(event->position().toPoint());
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void HostTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit leftClicked();
}

void HostTreeView::mouseMoveEvent(QMouseEvent* event) {
    // A press that slid onto the next node selected both, unseen by an
    // operator who meant one click: with a button down the pointer selects
    // nothing more.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void HostTreeView::keyPressEvent(QKeyEvent* event) {
    QTreeWidgetItem* before = currentItem();
    QTreeWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (currentItem() != before) emit keyboardMoved();
        break;
    default:
        break;
    }
}

void HostTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

} // namespace corvane
