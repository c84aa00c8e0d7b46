#include "host_tree_view.h"

#include <QHeaderView>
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
    connect(this, &QTreeWidget::itemSelectionChanged, this, &HostTreeView::keepSiblingsOnly);
}

void HostTreeView::keepSiblingsOnly() {
    QTreeWidgetItem* anchor = currentItem();
    if (!anchor) return;
    const QList<QTreeWidgetItem*> selected = selectedItems();
    bool strays = false;
    for (QTreeWidgetItem* item : selected)
        if (item->parent() != anchor->parent()) strays = true;
    if (!strays) return;
    const QSignalBlocker block(this);
    for (QTreeWidgetItem* item : selected)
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

void HostTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

} // namespace corvane
