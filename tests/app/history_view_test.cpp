// The history view on a real history file (in the fixture's folder): the
// ranges, the availability shown, the chart's failure marks, "Export…",
// the ways it opens, and the notice of a history that cannot be written.
// With CORVANE_SHOTS_DIR set it also saves pictures of a healthy host and
// of a host with outages.
#include <QAction>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QLineSeries>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtCharts/QChartView>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui_fixture.h"
#include "history/history_export.h"
#include "history/history_hosts.h"
#include "history/history_writer.h"
#include "history_chart.h"
#include "history_failure_notice.h"
#include "history_view.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "monitor/monitor_sink.h"
#include "ping_page.h"

using namespace corvane;
using namespace corvane::test;

namespace {

constexpr std::int64_t kMinute = 60'000, kHour = 60 * kMinute, kDay = 24 * kHour;
constexpr std::int64_t kNow = 1'796'083'200'000 + 12 * kHour; // 2026-12-01T12:00Z

// A host checked every `step` ms over the last `days` days, with a daily
// swing of the round trip, and failures during each outage [from, to).
void seed(HistoryWriter& w, const std::string& host, int days, std::int64_t step,
          const std::vector<std::pair<std::int64_t, std::int64_t>>& outages = {}) {
    std::vector<CheckRecord> batch;
    std::uint32_t noise = 12345;
    for (std::int64_t t = kNow - days * kDay; t < kNow; t += step) {
        noise = noise * 1103515245u + 12345u;
        CheckRecord r;
        r.atMs = t;
        r.host = host;
        r.success = true;
        for (auto [from, to] : outages)
            if (t >= from && t < to) r.success = false;
        if (r.success) {
            const int hourOfDay = static_cast<int>((t / kHour) % 24);
            const int busy = hourOfDay >= 8 && hourOfDay < 18 ? 9 : 0;
            r.rttUs = (14 + busy + static_cast<int>((noise >> 16) % 7)) * 1000;
            r.ttl = 64;
        }
        batch.push_back(r);
        if (batch.size() == 50000) {
            w.append(batch);
            batch.clear();
        }
    }
    w.append(batch);
}

std::string readAll(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

class HistoryViewTest : public QObject {
    Q_OBJECT

private:
    // Seeded once; each test gets its own copy in its fixture's folder.
    QTemporaryDir seeded;
    std::filesystem::path seededFile() const { return seeded.filePath(QStringLiteral("history.db")).toStdString(); }
    std::unique_ptr<GuiFixture> fx;
    std::filesystem::path file;

    std::unique_ptr<HistoryView> open(const QString& host) {
        auto view = std::make_unique<HistoryView>(host, file, nullptr);
        view->setClock([] { return kNow; });
        return view;
    }
    void shoot(HistoryView& view, const QString& name) {
        const QByteArray dir = qgetenv("CORVANE_SHOTS_DIR");
        if (dir.isEmpty()) return;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        QVERIFY(view.grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name));
    }

private slots:
    void initTestCase() {
        HistoryDb db(seededFile());
        HistoryWriter w(db);
        // Healthy: every 30 s for 90 days. Outages: every 20 s for 8 days,
        // down 40 minutes this morning, 3 hours two days ago, and a flap of
        // 5 minutes six days ago.
        seed(w, "healthy.lan", 90, 30'000);
        seed(w, "10.0.0.7", 8, 20'000,
             {{kNow - 4 * kHour, kNow - 4 * kHour + 40 * kMinute},
              {kNow - 2 * kDay, kNow - 2 * kDay + 3 * kHour},
              {kNow - 6 * kDay + 5 * kHour, kNow - 6 * kDay + 5 * kHour + 5 * kMinute}});
    }
    void init() {
        fx = std::make_unique<GuiFixture>();
        file = HistoryDb::defaultPath();
        std::filesystem::copy_file(seededFile(), file);
    }
    void cleanup() { fx.reset(); }

    void rangesShowTheirStretchAndAvailability() {
        auto view = open(QStringLiteral("10.0.0.7"));
        // Opens on the last day: 4320 checks, 120 of them in the 40-minute outage.
        QCOMPARE(view->range(), HistoryView::Range::Day);
        QVERIFY(view->RangeDay->isChecked());
        QCOMPARE(view->series().availability.checks, 4320);
        QCOMPARE(view->series().availability.successes, 4200);
        QVERIFY2(view->LabelAvailability->text().startsWith(QStringLiteral("Availability: 97.22 %")),
                 qPrintable(view->LabelAvailability->text()));
        QVERIFY(view->chart->failureMarks() > 0);
        QVERIFY(view->chart->lineSegments() >= 2); // the outage breaks the line

        struct Case {
            QPushButton* button;
            HistoryView::Range range;
            std::int64_t bucketMs;
            std::int64_t checks, failures;
        };
        const std::vector<Case> cases = {
            {view->RangeHour, HistoryView::Range::Hour, 0, 180, 0},
            {view->RangeWeek, HistoryView::Range::Week, 20 * kMinute, 7 * 4320, 120 + 540 + 15},
            {view->Range90Days, HistoryView::Range::Days90, 240 * kMinute, 8 * 4320, 120 + 540 + 15},
        };
        for (const Case& c : cases) {
            QTest::mouseClick(c.button, Qt::LeftButton);
            QCOMPARE(view->range(), c.range);
            QVERIFY(c.button->isChecked());
            QCOMPARE(view->series().bucketMs, c.bucketMs);
            QCOMPARE(view->series().availability.checks, c.checks);
            QCOMPARE(view->series().availability.checks - view->series().availability.successes, c.failures);
        }
        // An hour of checks only: one point per check, no failure marks.
        QTest::mouseClick(view->RangeHour, Qt::LeftButton);
        QCOMPARE(int(view->series().buckets.size()), 180);
        QCOMPARE(view->chart->failureMarks(), 0);
        QVERIFY(view->LabelAvailability->text().startsWith(QStringLiteral("Availability: 100.00 %")));
    }

    // Without the chart: the round trips in words, and the same points as
    // rows of a table, following the range.
    void summaryAndTableStandInForTheChart() {
        auto view = open(QStringLiteral("10.0.0.7"));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QTest::mouseClick(view->RangeHour, Qt::LeftButton);
        const QString words = view->LabelRoundTrips->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Round trip: last \\d+\\.\\d ms, lowest \\d+\\.\\d ms, "
                                                   "highest \\d+\\.\\d ms$"))
                     .match(words)
                     .hasMatch(),
                 qPrintable(words));
        QVERIFY(view->HistoryChartView->accessibleDescription().contains(view->LabelAvailability->text()));
        QVERIFY(view->HistoryChartView->accessibleDescription().contains(words));

        QVERIFY(!view->HistoryTable->isVisible());
        QTest::mouseClick(view->BtnShowTable, Qt::LeftButton);
        QVERIFY(view->HistoryTable->isVisible());
        QVERIFY(!view->HistoryChartView->isVisible());
        QCOMPARE(view->HistoryTable->rowCount(), 180);
        QCOMPARE(view->HistoryTable->item(0, 1)->text(), QStringLiteral("1"));
        QCOMPARE(view->HistoryTable->item(0, 2)->text(), QStringLiteral("0"));
        // A wider range refills it with its buckets, failures counted.
        QTest::mouseClick(view->RangeWeek, Qt::LeftButton);
        QCOMPARE(view->HistoryTable->rowCount(), int(view->series().buckets.size()));
        int failed = 0;
        for (int r = 0; r < view->HistoryTable->rowCount(); ++r) failed += view->HistoryTable->item(r, 2)->text().toInt();
        QCOMPARE(failed, 120 + 540 + 15);
        QTest::mouseClick(view->BtnShowTable, Qt::LeftButton);
        QVERIFY(view->HistoryChartView->isVisible());

        auto none = open(QStringLiteral("never.checked"));
        QCOMPARE(none->LabelRoundTrips->text(), QStringLiteral("Round trip: none in this range"));
    }

    void unknownHostShowsNoChecks() {
        auto view = open(QStringLiteral("never.checked"));
        QCOMPARE(view->LabelAvailability->text(), QStringLiteral("Availability: no checks in this range"));
        QCOMPARE(view->chart->failureMarks(), 0);
    }

    void exportWritesTheShownRangeAsCsv() {
        auto view = open(QStringLiteral("10.0.0.7"));
        QTest::mouseClick(view->RangeHour, Qt::LeftButton);
        const QString target = fx->dir.filePath(QStringLiteral("out.csv"));
        QString suggested;
        view->setSaveAsker([&](const QString& s) {
            suggested = s;
            return target;
        });
        QTest::mouseClick(view->BtnExport, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!view->exporting(), 20000);
        QVERIFY(suggested.endsWith(QStringLiteral("10.0.0.7-history.csv")));
        QVERIFY2(view->LabelStatus->text().contains(QStringLiteral("Exported 180 checks")),
                 qPrintable(view->LabelStatus->text()));

        HistoryDb db(file, HistoryDb::Access::Read);
        HistoryReader reader(db);
        std::ostringstream expected;
        exportChecks(reader, "10.0.0.7", kNow - kHour, kNow, ExportFormat::Csv, expected);
        QCOMPARE(readAll(target), expected.str());
        // Cancelling the file dialog writes nothing.
        view->setSaveAsker([](const QString&) { return QString(); });
        QTest::mouseClick(view->BtnExport, Qt::LeftButton);
        QVERIFY(!view->exporting());
    }

    void opensFromThePopupAndFromAMonitorRow() {
        fx->settings->writeValue(hostListKey(), "10.0.0.7", "");
        auto window = fx->makeWindow();
        HostTree* tree = window->hostTree();
        tree->LoadHostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1));
        tree->History1->trigger();
        auto views = window->findChildren<HistoryView*>();
        QCOMPARE(views.size(), 1);
        QCOMPARE(views[0]->host(), QStringLiteral("10.0.0.7"));
        QVERIFY(views[0]->isWindow());

        // A double click on a Monitor row opens its host; the same host again
        // raises the window already open.
        PingPage* page = window->pingPage();
        for (const char* host : {"healthy.lan", "10.0.0.7"}) {
            MonitorRow row;
            row.caption = host;
            page->addMonitorRow(row);
        }
        auto* list = page->StatListView;
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
        emit list->itemDoubleClicked(list->topLevelItem(1), 0);
        views = window->findChildren<HistoryView*>();
        QCOMPARE(views.size(), 2);
        QStringList hosts;
        for (HistoryView* v : views) hosts << v->host();
        hosts.sort();
        QCOMPARE(hosts, QStringList({"10.0.0.7", "healthy.lan"}));
    }

    // A history that cannot be written, on a real recorder hooked to the
    // window: the failure is told once per streak, through the window.
    void failureNoticeShowsOncePerStreak() {
        // The history file's folder is a plain file: no write can succeed.
        const std::filesystem::path blocked = fx->dir.filePath(QStringLiteral("blocked")).toStdString();
        std::ofstream(blocked) << "not a folder";
        HistoryRecorder recorder(blocked / "history.db", {});
        fx->context->history = &recorder;
        auto window = fx->makeWindow();
        CheckRecord check;
        check.atMs = kNow;
        check.host = "10.0.0.7";
        recorder.record(check);
        QVERIFY(!recorder.flush()); // the streak begins
        QTRY_COMPARE(fx->prompter.messages().size(), size_t(1));
        const std::string error = recorder.health().error;
        QVERIFY(!error.empty());
        QCOMPARE(fx->prompter.messages()[0], historyFailureMessage(error));
        QCOMPARE(fx->prompter.captions()[0], std::string("History"));

        recorder.record(check);
        QVERIFY(!recorder.flush()); // the same streak: nothing more to tell
        std::filesystem::remove(blocked);
        std::filesystem::create_directory(blocked);
        QVERIFY(recorder.flush()); // and it ends: nothing to tell either
        QTest::qWait(100);
        QCOMPARE(fx->prompter.messages().size(), size_t(1));
        window.reset();
        fx->context->history = nullptr;
    }

    // A LAN host: round trips of a fraction of a millisecond, some checks
    // failing. The axis labels carry the decimals that tell them apart, the
    // line shows the fractions, and the failures sit in their own row at the
    // top, apart from the successes near 0 ms.
    void lanHostWithFailures() {
        {
            HistoryDb db(file);
            HistoryWriter w(db);
            std::vector<CheckRecord> batch;
            for (std::int64_t t = kNow - 50 * kMinute; t < kNow; t += 20'000) {
                CheckRecord r;
                r.atMs = t;
                r.host = "lan.host";
                const std::int64_t i = (t - (kNow - 50 * kMinute)) / 20'000;
                r.success = !(t >= kNow - 30 * kMinute && t < kNow - 26 * kMinute) && i % 17 != 0;
                if (r.success) {
                    r.rttUs = 120 + (i * 37 % 280);
                    r.ttl = 64;
                }
                batch.push_back(r);
            }
            w.append(batch);
        }
        auto view = open(QStringLiteral("lan.host"));
        view->showNewestRange();
        QCOMPARE(view->range(), HistoryView::Range::Hour);
        QValueAxis* y = view->chart->roundTripAxis();
        QVERIFY2(y->max() < 1.0, qPrintable(QString::number(y->max())));
        QVERIFY(y->labelFormat() != QStringLiteral("%.0f"));
        QStringList labels;
        const int ticks = y->tickCount();
        for (int i = 0; i < ticks; ++i)
            labels << QString::asprintf(y->labelFormat().toLatin1().constData(), y->min() + i * (y->max() - y->min()) / (ticks - 1));
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), ticks); // no "0, 0, 0"
        double lowest = 1e9;
        for (QAbstractSeries* series : view->chart->series()) {
            if (auto* line = qobject_cast<QLineSeries*>(series); line && !qobject_cast<QScatterSeries*>(series))
                for (const QPointF& p : line->points()) lowest = std::min(lowest, p.y());
            if (auto* marks = qobject_cast<QScatterSeries*>(series)) {
                QVERIFY(marks->count() > 10);
                for (const QPointF& p : marks->points()) QCOMPARE(p.y(), 0.97);
            }
        }
        QVERIFY(lowest > 0.1 && lowest < 0.2); // the fraction, not 0
        shoot(*view, QStringLiteral("history-lan-failures.png"));
    }

    // The window opens on the newest range that holds checks, centred over
    // the main window, and Esc closes it.
    void opensOnTheNewestDataCentredAndEscCloses() {
        {
            HistoryDb db(file);
            HistoryWriter w(db);
            CheckRecord old;
            old.atMs = kNow - 3 * kDay;
            old.host = "quiet.host";
            old.success = true;
            old.rttUs = 900;
            w.append({old});
        }
        auto view = open(QStringLiteral("quiet.host"));
        view->showNewestRange();
        QCOMPARE(view->range(), HistoryView::Range::Week);

        auto window = fx->makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        HistoryView* shown = HistoryView::showFor(window.get(), *fx->context, QStringLiteral("healthy.lan"));
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QPoint offCentre = shown->frameGeometry().center() - window->frameGeometry().center();
        QVERIFY2(offCentre.manhattanLength() < 40, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
        QPointer<HistoryView> guard(shown);
        QTest::keyClick(shown, Qt::Key_Escape);
        QVERIFY(!shown->isVisible() || guard.isNull());
    }

    // A rename carries the host's history; a delete offers to remove it.
    void renameCarriesAndDeleteOffersToRemoveTheHistory() {
        fx->settings->writeValue(hostListKey(), "10.0.0.7", "");
        auto window = fx->makeWindow();
        HostTree* tree = window->hostTree();
        tree->LoadHostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
        fx->answers << QStringLiteral("10.0.0.70");
        tree->Edit7->trigger();
        QVERIFY(hostHasHistory(file, "10.0.0.70"));
        QVERIFY(!hostHasHistory(file, "10.0.0.7"));

        tree->TreeView1->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
        tree->Delete1->trigger();
        QCOMPARE(fx->prompter.questions(),
                 std::vector<std::string>({"Delete 1 host: 10.0.0.70?", "Also remove the check history of 10.0.0.70?"}));
        QVERIFY(!hostHasHistory(file, "10.0.0.70"));
        QVERIFY(hostHasHistory(file, "healthy.lan")); // only the deleted host's
        // A host without history: no second question.
        fx->prompter.clear();
        fx->settings->writeValue(hostListKey(), "fresh.host", "");
        tree->LoadHostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
        tree->Delete1->trigger();
        QCOMPARE(fx->prompter.questions().size(), size_t(1));
    }

    void pictures() {
        if (qEnvironmentVariableIsEmpty("CORVANE_SHOTS_DIR")) QSKIP("CORVANE_SHOTS_DIR not set");
        auto healthy = open(QStringLiteral("healthy.lan"));
        shoot(*healthy, QStringLiteral("history-healthy-day.png"));
        QTest::mouseClick(healthy->Range90Days, Qt::LeftButton);
        shoot(*healthy, QStringLiteral("history-healthy-90days.png"));
        auto outages = open(QStringLiteral("10.0.0.7"));
        shoot(*outages, QStringLiteral("history-outages-day.png"));
        QTest::mouseClick(outages->RangeWeek, Qt::LeftButton);
        shoot(*outages, QStringLiteral("history-outages-week.png"));
        QTest::mouseClick(outages->RangeHour, Qt::LeftButton);
        shoot(*outages, QStringLiteral("history-outages-hour.png"));
    }
};

QTEST_MAIN(HistoryViewTest)
#include "history_view_test.moc"
