#pragma once
// A cell whose text does not show in full (shortened, or running out of
// the visible part of its list) shows the whole text as its tooltip.
#include <QObject>

class QAbstractItemView;

namespace corvane {

class CutCellTips : public QObject {
    Q_OBJECT
public:
    explicit CutCellTips(QAbstractItemView* view);

    // Whether the cell at `index` shows less than its whole text.
    static bool isCut(QAbstractItemView* view, const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
};

} // namespace corvane
