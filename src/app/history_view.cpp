#include "history_view.h"

#include <chrono>
#include <fstream>

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtCharts/QChartView>

#include "history/history_export.h"
#include "history/round_trip_summary.h"
#include "history_chart.h"

namespace corvane {

namespace {

std::int64_t systemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Milliseconds with the decimals the size needs: 0.052, 1.23, 12.3, 123.
QString msText(double ms) {
    const int decimals = ms >= 100 ? 0 : ms >= 10 ? 1 : ms >= 1 ? 2 : 3;
    return QLocale().toString(ms, 'f', decimals);
}

QString bucketText(std::int64_t ms) {
    const std::int64_t minutes = ms / 60000;
    if (minutes % 60 == 0) return HistoryView::tr("%1 h").arg(minutes / 60);
    return HistoryView::tr("%1 min").arg(minutes);
}

// A file name the host text cannot steer into another folder.
QString suggestedName(const QString& host) {
    QString safe;
    for (QChar c : host) safe += (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')) ? c : QLatin1Char('_');
    return safe + QStringLiteral("-history.csv");
}

} // namespace

std::int64_t HistoryView::rangeMs(Range range) {
    constexpr std::int64_t hour = 3600 * 1000LL;
    switch (range) {
    case Range::Hour: return hour;
    case Range::Day: return 24 * hour;
    case Range::Week: return 7 * 24 * hour;
    case Range::Days90: break;
    }
    return 90 * 24 * hour;
}

HistoryView* HistoryView::showFor(QWidget* owner, AppContext& context, const QString& host) {
    for (HistoryView* open : owner->findChildren<HistoryView*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->host() == host) {
            open->refresh();
            open->show();
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    const auto file = context.history ? context.history->file() : HistoryDb::defaultPath();
    auto* view = new HistoryView(host, file, context.history, owner);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->showNewestRange();
    // Over the main window, where the operator is looking.
    view->move(owner->window()->frameGeometry().center() - QPoint(view->width() / 2, view->height() / 2));
    view->show();
    return view;
}

HistoryView::HistoryView(const QString& host, std::filesystem::path file, HistoryRecorder* recorder,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), host_(host), file_(std::move(file)), recorder_(recorder), nowMs_(systemNowMs) {
    setObjectName(QStringLiteral("HistoryView"));
    setWindowTitle(tr("History - %1").arg(host));
    setMinimumSize(640, 400);
    resize(780, 460);

    auto* top = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    auto rangeButton = [&](const char* name, const char* text, Range range) {
        auto* b = new QPushButton(tr(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        group->addButton(b);
        top->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, range] { showRange(range); });
        return b;
    };
    RangeHour = rangeButton("RangeHour", QT_TR_NOOP("Last hour"), Range::Hour);
    RangeDay = rangeButton("RangeDay", QT_TR_NOOP("Last day"), Range::Day);
    RangeWeek = rangeButton("RangeWeek", QT_TR_NOOP("Last week"), Range::Week);
    Range90Days = rangeButton("Range90Days", QT_TR_NOOP("Last 90 days"), Range::Days90);
    top->addStretch(1);
    BtnShowTable = new QPushButton(tr("Show as table"), this);
    BtnShowTable->setObjectName(QStringLiteral("BtnShowTable"));
    BtnShowTable->setCheckable(true);
    top->addWidget(BtnShowTable);
    BtnExport = new QPushButton(tr("Export…"), this);
    BtnExport->setObjectName(QStringLiteral("BtnExport"));
    top->addWidget(BtnExport);
    connect(BtnExport, &QPushButton::clicked, this, &HistoryView::onExportPressed);

    chart = new HistoryChart;
    HistoryChartView = new QChartView(chart, this);
    HistoryChartView->setObjectName(QStringLiteral("HistoryChart"));
    HistoryChartView->setRenderHint(QPainter::Antialiasing);
    HistoryChartView->setMinimumHeight(240);
    HistoryChartView->setAccessibleName(tr("Round-trip time chart"));

    HistoryTable = new QTableWidget(0, 6, this);
    HistoryTable->setObjectName(QStringLiteral("HistoryTable"));
    HistoryTable->setAccessibleName(tr("Round-trip time table"));
    HistoryTable->setHorizontalHeaderLabels({tr("Time"), tr("Checks"), tr("Failed"), tr("Lowest (ms)"),
                                             tr("Average (ms)"), tr("Highest (ms)")});
    HistoryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    HistoryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    HistoryTable->verticalHeader()->hide();
    HistoryTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    chartOrTable_ = new QStackedWidget(this);
    chartOrTable_->addWidget(HistoryChartView);
    chartOrTable_->addWidget(HistoryTable);
    connect(BtnShowTable, &QPushButton::toggled, this, [this](bool table) {
        if (table) fillTable();
        chartOrTable_->setCurrentWidget(table ? static_cast<QWidget*>(HistoryTable) : HistoryChartView);
    });

    LabelAvailability = new QLabel(this);
    LabelAvailability->setObjectName(QStringLiteral("LabelAvailability"));
    QFont bold = LabelAvailability->font();
    bold.setBold(true);
    LabelAvailability->setFont(bold);
    LabelRoundTrips = new QLabel(this);
    LabelRoundTrips->setObjectName(QStringLiteral("LabelRoundTrips"));
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    LabelStatus->setWordWrap(true);
    LabelStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chartOrTable_, 1);
    layout->addWidget(LabelAvailability);
    layout->addWidget(LabelRoundTrips);
    layout->addWidget(LabelStatus);

    connect(this, &HistoryView::exportFinished, this, [this](const QString& message) {
        exporting_ = false;
        BtnExport->setEnabled(true);
        exportMessage_ = message;
        showStatus();
    });

    // New checks arrive all the time; the shown range follows them.
    refreshTimer_ = new QTimer(this);
    refreshTimer_->setInterval(15000);
    connect(refreshTimer_, &QTimer::timeout, this, &HistoryView::refresh);
    refreshTimer_->start();

    RangeDay->setChecked(true);
    showRange(Range::Day);
}

HistoryView::~HistoryView() {
    // The export thread is asked to stop and joined before the widgets go.
    exportThread_ = {};
}

void HistoryView::setClock(std::function<std::int64_t()> nowMs) {
    nowMs_ = std::move(nowMs);
    refresh();
}

void HistoryView::setSaveAsker(std::function<QString(const QString&)> ask) { askSave_ = std::move(ask); }

HistoryReader* HistoryView::reader() {
    if (!reader_) {
        std::error_code ec;
        if (!std::filesystem::exists(file_, ec)) return nullptr; // nothing recorded yet
        db_ = std::make_unique<HistoryDb>(file_, HistoryDb::Access::Watch);
        reader_ = std::make_unique<HistoryReader>(*db_);
    }
    return reader_.get();
}

void HistoryView::showNewestRange() {
    try {
        if (HistoryReader* r = reader()) {
            const std::int64_t now = nowMs_();
            for (Range range : {Range::Hour, Range::Day, Range::Week, Range::Days90}) {
                if (r->availability(host_.toStdString(), now - rangeMs(range), now).checks > 0) {
                    showRange(range);
                    return;
                }
            }
        }
    } catch (const std::exception&) {
        // The range shown already says what went wrong.
    }
}

void HistoryView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryView::showRange(Range range) {
    range_ = range;
    QPushButton* buttons[] = {RangeHour, RangeDay, RangeWeek, Range90Days};
    buttons[static_cast<int>(range)]->setChecked(true);
    refresh();
}

void HistoryView::refresh() {
    const std::int64_t to = nowMs_();
    const std::int64_t from = to - rangeMs(range_);
    series_ = HistorySeries{};
    series_.fromMs = from;
    series_.toMs = to;
    queryError_.clear();
    try {
        if (HistoryReader* r = reader()) series_ = r->series(host_.toStdString(), from, to);
    } catch (const std::exception& e) {
        queryError_ = QString::fromStdString(e.what());
        reader_.reset();
        db_.reset();
    }
    chart->show(series_);

    const Availability& a = series_.availability;
    const QLocale locale;
    if (auto share = a.share()) {
        LabelAvailability->setText(tr("Availability: %1 % (%2 of %3 checks succeeded)")
                                       .arg(locale.toString(*share * 100.0, 'f', 2))
                                       .arg(locale.toString(static_cast<qlonglong>(a.successes)))
                                       .arg(locale.toString(static_cast<qlonglong>(a.checks))));
    } else {
        LabelAvailability->setText(tr("Availability: no checks in this range"));
    }
    const RoundTripSummary trips = summarizeRoundTrips(series_);
    if (trips.lastMs) {
        LabelRoundTrips->setText(tr("Round trip: last %1 ms, lowest %2 ms, highest %3 ms")
                                     .arg(msText(*trips.lastMs), msText(trips.lowestMs.value_or(*trips.lastMs)),
                                          msText(trips.highestMs.value_or(*trips.lastMs))));
    } else {
        LabelRoundTrips->setText(tr("Round trip: none in this range"));
    }
    // What a screen reader says of the chart: the two lines under it.
    HistoryChartView->setAccessibleDescription(LabelAvailability->text() + QStringLiteral("; ") +
                                               LabelRoundTrips->text());
    if (BtnShowTable->isChecked()) fillTable();
    showStatus();
}

void HistoryView::fillTable() {
    HistoryTable->setRowCount(static_cast<int>(series_.buckets.size()));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    auto cell = [](const QString& text, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
        auto* item = new QTableWidgetItem(text);
        item->setTextAlignment(align);
        return item;
    };
    auto ms = [](const std::optional<double>& v) { return v ? msText(*v) : QString(); };
    int row = 0;
    for (const HistoryBucket& b : series_.buckets) {
        HistoryTable->setItem(row, 0, cell(QDateTime::fromMSecsSinceEpoch(b.startMs).toString(format),
                                           Qt::AlignLeft | Qt::AlignVCenter));
        HistoryTable->setItem(row, 1, cell(QString::number(b.checks)));
        HistoryTable->setItem(row, 2, cell(QString::number(b.failures)));
        HistoryTable->setItem(row, 3, cell(ms(b.rttMin)));
        HistoryTable->setItem(row, 4, cell(ms(b.rttAvg)));
        HistoryTable->setItem(row, 5, cell(ms(b.rttMax)));
        ++row;
    }
}

void HistoryView::showStatus() {
    QStringList parts;
    if (!queryError_.isEmpty()) parts << tr("The history cannot be read: %1").arg(queryError_);
    else if (series_.bucketMs > 0) parts << tr("Each point: %1 of checks").arg(bucketText(series_.bucketMs));
    else parts << tr("Each point: one check");
    if (recorder_) {
        const HistoryHealth h = recorder_->health();
        if (h.failing) parts << tr("Not recording: %1").arg(QString::fromStdString(h.error));
    }
    if (!exportMessage_.isEmpty()) parts << exportMessage_;
    LabelStatus->setText(parts.join(QStringLiteral(" · ")));
}

void HistoryView::onExportPressed() {
    if (exporting_) return;
    const QString suggested = QDir::current().filePath(suggestedName(host_));
    const QString target = askSave_ ? askSave_(suggested)
                                    : QFileDialog::getSaveFileName(this, tr("Export history"), suggested,
                                                                   tr("CSV files (*.csv)"));
    if (target.isEmpty()) return;
    exporting_ = true;
    BtnExport->setEnabled(false);
    exportMessage_ = tr("Exporting…");
    showStatus();
    // Ninety days of checks take seconds to write: off the UI thread, on a
    // connection of its own.
    exportThread_ = std::jthread([this, file = file_, host = host_.toStdString(), from = series_.fromMs,
                                  to = series_.toMs, target](std::stop_token stop) {
        QString message;
        try {
            std::ofstream out(target.toStdString(), std::ios::binary | std::ios::trunc);
            if (!out) throw std::runtime_error("cannot create the file");
            std::int64_t count = 0;
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) {
                HistoryDb db(file, HistoryDb::Access::Watch);
                HistoryReader reader(db);
                count = exportChecks(reader, host, from, to, ExportFormat::Csv, out,
                                     [&] { return !stop.stop_requested(); });
            } else {
                CheckExportWriter(out, ExportFormat::Csv).finish();
            }
            out.close();
            if (!out) throw std::runtime_error("the file could not be written");
            message = tr("Exported %1 checks to %2").arg(count).arg(target);
        } catch (const std::exception& e) {
            message = tr("Export failed: %1").arg(QString::fromStdString(e.what()));
        }
        if (!stop.stop_requested()) emit exportFinished(message);
    });
}

} // namespace corvane
