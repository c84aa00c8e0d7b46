#pragma once
// Columns that fit their content. Each column is at least as wide as it
// was built (columns added later: the header's default width) and as wide
// as its widest text, header included; what the view has to spare beside
// them goes to one column, so a grown list shows no empty band.
#include <vector>

#include <QObject>

class QAbstractItemView;
class QHeaderView;
class QTimer;

namespace corvane {

class ColumnFit : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoSpare = -1;

    // `header` is the view's column header (it may be hidden); the widths
    // the columns have now are their least widths.
    ColumnFit(QAbstractItemView* view, QHeaderView* header, int spareColumn);

    // Sets every width now (it also runs once per event-loop turn after
    // the content changed, and at once when the view is resized).
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int leastWidth(int column) const;

    QAbstractItemView* view_;
    QHeaderView* header_;
    int spare_;
    std::vector<int> built_;
    QTimer* pending_;
};

} // namespace corvane
