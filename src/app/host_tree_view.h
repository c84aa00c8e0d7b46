#pragma once
// The tree widget of the host list (TreeView1). It reports a left click,
// a right-button press over a position and a double click, keeps a
// multiple selection to siblings, and tracks the pointer.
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

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void keepSiblingsOnly();
};

} // namespace corvane
