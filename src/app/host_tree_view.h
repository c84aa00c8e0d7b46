#pragma once
// The tree widget of the host list (TreeView1). It reports a left click,
// a right-button press over a position, a double click and a move of the
// current node by the keyboard, keeps a multiple selection to siblings,
// and tracks the pointer. Several nodes are selected only with Ctrl and
// Shift: dragging with the button down selects no range.
#include <QTreeWidget>

namespace corvane {

class HostTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit HostTreeView(QWidget* parent = nullptr);

signals:
    void leftClicked();
    // The right button went down at `pos` (viewport coordinates).
    void rightPressed(const QPoint& pos);
    void doubleClicked();
    // The arrow keys (or Home, End, Page Up, Page Down) moved the current node.
    void keyboardMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void keepSiblingsOnly(const QItemSelection& selected);
};

} // namespace corvane
