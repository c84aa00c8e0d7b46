#pragma once
// The check history of one host: a chart of the round-trip time with the
// failed checks marked, the ranges last hour / day / week / 90 days, the
// availability over the shown range, and "Export…" writing the range's
// checks as CSV. One window per host, opened from the host tree's popup
// ("History") and by a double click on a row of the Monitor list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>

#include <QPointer>
#include <QWidget>

#include "app_context.h"
#include "history/history_reader.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace corvane {

class HistoryChart;

class HistoryView : public QWidget {
    Q_OBJECT
public:
    enum class Range { Hour, Day, Week, Days90 };
    static std::int64_t rangeMs(Range range);

    // The window of `host`, made (and owned by `owner`) or raised when open.
    static HistoryView* showFor(QWidget* owner, AppContext& context, const QString& host);

    HistoryView(const QString& host, std::filesystem::path file, HistoryRecorder* recorder,
                QWidget* parent = nullptr);
    ~HistoryView() override;

    // What "now" is (ms since 1970 UTC); tests fix it.
    void setClock(std::function<std::int64_t()> nowMs);
    // Where "Export…" writes; empty: cancelled. Tests answer without a dialog.
    void setSaveAsker(std::function<QString(const QString& suggested)> ask);

    void showRange(Range range);
    // The shortest range, from the last hour on, that holds a check.
    void showNewestRange();
    Range range() const { return range_; }
    const HistorySeries& series() const { return series_; }
    const QString& host() const { return host_; }
    // An export is under way.
    bool exporting() const { return exporting_; }

    QPushButton* RangeHour;
    QPushButton* RangeDay;
    QPushButton* RangeWeek;
    QPushButton* Range90Days;
    QPushButton* BtnExport;
    // The chart's readings as rows, in its place while checked.
    QPushButton* BtnShowTable;
    QLabel* LabelAvailability;
    // Last, lowest and highest round trip of the range, in words.
    QLabel* LabelRoundTrips;
    QLabel* LabelStatus;
    QChartView* HistoryChartView;
    QTableWidget* HistoryTable;
    HistoryChart* chart;

public slots:
    void refresh();
    void onExportPressed();

signals:
    void exportFinished(const QString& message);

protected:
    // Esc closes the window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The reader on the history file; null while there is no file yet.
    HistoryReader* reader();
    void showStatus();
    void fillTable();

    QString host_;
    std::filesystem::path file_;
    HistoryRecorder* recorder_;
    std::function<std::int64_t()> nowMs_;
    std::function<QString(const QString&)> askSave_;
    std::unique_ptr<HistoryDb> db_;
    std::unique_ptr<HistoryReader> reader_;
    Range range_ = Range::Day;
    HistorySeries series_;
    QString queryError_;
    QTimer* refreshTimer_;
    QStackedWidget* chartOrTable_;
    std::jthread exportThread_;
    bool exporting_ = false;
    QString exportMessage_;
};

} // namespace corvane
