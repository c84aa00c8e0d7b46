// The Ping page with its engines, through the real window under the
// offscreen platform: the monitor run against loopback hosts and a real
// SMTP server, the single-host ping, Stop and Stop all, and the close.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include "clear_strip.h"
#include "find_computer_animation.h"
#include "gui_fixture.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "loopback.h"
#include "masked_number_edit.h"
#include "monitor/monitor_sink.h"
#include "coordinator/coordinator.h"
#include "ping_page.h"
#include "platform/password_vault.h"
#include "smtp_sink.h"

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

const std::string kUser = "watch@corvane.test";
const std::string kPassword = "s3cret pass";

// The operator's date and time in a line, as "D T" (C locale here).
QString unstamped(const QString& line) {
    static const std::regex stamp("\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d");
    return QString::fromStdString(std::regex_replace(line.toStdString(), stamp, "D T"));
}

QStringList unstamped(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines) out << unstamped(l);
    return out;
}

QStringList readLines(const QString& path) {
    QStringList lines;
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines << QString::fromStdString(line);
    }
    return lines;
}

QStringList listLines(QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

struct Row {
    int image;
    QStringList cells;
};

QList<Row> rows(QTreeWidget* list) {
    QList<Row> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList cells;
        for (int c = 0; c < 6; ++c) cells << item->text(c);
        out.append({item->data(0, PingPage::kRowImageRole).toInt(), cells});
    }
    return out;
}

// The image-button rule: hover, then press and release on the button.
void press(ImageButton* button) {
    const QPoint centre = button->rect().center();
    QTest::mouseMove(button, centre);
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

// Records the longest time the event loop went without serving a 1 ms timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double longestMs() const { return longest_ / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longest_ = 0;
};

} // namespace

class PingPageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        ::setenv("CORVANE_NO_SECRET_SERVICE", "1", 1); // the vault keeps passwords in the settings file
    }

    void monitorRunAgainstLoopbackHostsAndARealSmtpServer() {
        SmtpSink server(kUser, kPassword);
        if (!server.running()) QSKIP("aiosmtpd not available");
        GuiFixture f;
        QDir::setCurrent(f.dir.path()); // nothing lands in the build folder
        Listener open("127.0.0.2");
        const QString openMode = QStringLiteral("S:%1").arg(open.port());
        const QString closedMode = QStringLiteral("S:%1").arg(closedPort("127.0.0.3"));
        f.settings->writeValues(hostListKey(), {{"127.0.0.1", ""},
                                                {"127.0.0.2", openMode.toStdString()},
                                                {"127.0.0.3", closedMode.toStdString()}});
        // Alerts for the closed port at its second failure.
        const std::string ref = PasswordVault(*f.settings).save("127.0.0.3", 1, kPassword);
        f.settings->writeValues(hostAlertKey("127.0.0.3"),
                                {{"Failure_1", "2"}, {"SmtpHost_1", "127.0.0.1"},
                                 {"SmtpPort_1", std::to_string(server.port())}, {"UserID_1", kUser},
                                 {"Password_1", ref}, {"SendTo_1", "ops@corvane.test"},
                                 {"Subject_1", "port down"}, {"Message_1", "127.0.0.3 does not answer"}});

        auto w = f.makeWindow();
        w->show();
        PingPage* page = w->pingPage();
        HostTree* tree = w->hostTree();
        QCOMPARE(tree->nodeCount(), 6); // IP, 127.0.0.1, 127.0.0.2, S:, 127.0.0.3, S:
        page->EdtMsec->setText(QStringLiteral("  100"));
        page->LabelSystem->setText(QStringLiteral("(MsWindows)")); // TTL 64 leaves it alone

        StallMeter meter;
        meter.start();
        press(page->ImgPingAll);
        QVERIFY(!tree->Delete1->isEnabled());
        QVERIFY(page->monitorRunning());

        // Two passes: three log lines each, the alert at the second failure.
        QTRY_VERIFY_WITH_TIMEOUT(readLines(f.logPath()).size() >= 6 && server.count() >= 1, 60000);
        QVERIFY(page->AniPing->isActive());
        QVERIFY(!tree->Delete1->isEnabled());
        const double stallMs = meter.longestMs();
        qInfo("longest event-loop stall during the monitor run: %.1f ms", stallMs);

        press(page->ImgStopAll);
        QVERIFY(!page->monitorRunning());
        QVERIFY(!page->AniPing->isActive());
        QVERIFY(tree->Delete1->isEnabled());

        // What the run left, frozen from here on.
        const QStringList log = readLines(f.logPath());
        const QList<Row> shown = rows(page->StatListView);
        const QStringList timeOut = listLines(page->ListBox2);
        const int mails = server.count();
        QTest::qWait(3000); // longer than a pass takes here
        QCOMPARE(readLines(f.logPath()), log);
        QCOMPARE(rows(page->StatListView).size(), shown.size());
        QCOMPARE(listLines(page->ListBox2), timeOut);
        QCOMPARE(server.count(), mails);

        // Log: per pass a reply line, a port-open line and a port-closed line.
        const std::regex reply(" D T 127\\.0\\.0\\.1 \\d+Bytes \\d+ms 64");
        const QStringList first = unstamped(log.mid(0, 3)), second = unstamped(log.mid(3, 3));
        for (const QStringList& pass : {first, second}) {
            QVERIFY2(std::regex_match(pass[0].toStdString(), reply), qPrintable(pass[0]));
            QCOMPARE(pass[1], QStringLiteral(" D T 127.0.0.2 (%1 port OK)").arg(openMode));
            QCOMPARE(pass[2], QStringLiteral("*D T 127.0.0.3 (%1 port close)").arg(closedMode));
        }
        for (const QString& line : log) QVERIFY2(!line.startsWith(QLatin1Char('@')), qPrintable(line));

        // Monitor list: a pass starts with a clear, so only 127.0.0.1's
        // reply rows of the pass under way (a port check adds no row).
        QVERIFY(shown.size() <= 1);
        for (const Row& r : shown) {
            QCOMPARE(r.image, 0);
            QCOMPARE(r.cells[0], QStringLiteral("127.0.0.1"));
            QVERIFY(r.cells[1].endsWith(QStringLiteral("Bytes")));
            QVERIFY(r.cells[2].endsWith(QStringLiteral("ms")));
            QCOMPARE(r.cells[3], QStringLiteral("64"));
            QCOMPARE(unstamped(r.cells[5] + QLatin1Char(' ') + r.cells[4]), QStringLiteral("D T"));
        }
        QCOMPARE(page->LabelSystem->text(), QStringLiteral("(MsWindows)"));

        // "Time out": the closed port, newest first, no mail failure.
        QVERIFY(timeOut.size() >= 2);
        for (const QString& line : timeOut)
            QCOMPARE(unstamped(line), QStringLiteral("D T 127.0.0.3 (%1 port)").arg(closedMode));

        // Icons: failed host magenta with its mode node, the others green.
        const int expected[] = {0, 0, 0, 0, 1, 1};
        for (int p = 0; p < 6; ++p) QCOMPARE(HostTree::nodeIcon(tree->nodeAt(p)), expected[p]);

        // The alert mail as the server received it.
        const std::string mail = server.mail(1, 20s);
        const QString text = unstamped(QString::fromStdString(mail));
        QVERIFY2(text.startsWith(QStringLiteral("from watch@corvane.test\nto ops@corvane.test\n"
                                                "auth watch@corvane.test\nsubject D T (127.0.0.3) port down\n\n"
                                                "127.0.0.3 does not answer")),
                 qPrintable(text));
        QCOMPARE(w->coordinator().failures().count("127.0.0.3"), 0);

        // The page as the operator sees it after the run.
        w->grab().save(QStringLiteral("/tmp/corvane-ping-page.png"));
        QVERIFY2(stallMs < 1000, "the window stays responsive during a run");
    }

    void pingButtonRowsLimitAndClearStrips() {
        GuiFixture f;
        QDir::setCurrent(f.dir.path());
        auto w = f.makeWindow();
        w->show();
        PingPage* page = w->pingPage();
        page->EdtMsec->setText(QStringLiteral("    0"));
        page->LabelSystem->setText(QStringLiteral("(Linux/Unix)"));
        page->edtHost->setText(QStringLiteral("localhost")); // a name becomes its address

        // Ping ends a monitor run first (the tree holds only the root).
        press(page->ImgPingAll);
        QVERIFY(page->monitorRunning());

        StallMeter meter;
        meter.start();
        QElapsedTimer call;
        call.start();
        press(page->ImgPing);
        QVERIFY2(call.elapsed() < 1000, "the start delay does not block the window");
        // The name is looked up off the UI thread; the ping starts with its answer.
        QTRY_VERIFY(!page->monitorRunning());
        QVERIFY(w->hostTree()->Delete1->isEnabled());
        QCOMPARE(page->edtHost->text(), QStringLiteral("127.0.0.1"));
        QTest::qWait(1000); // inside the 1500 ms start delay
        QCOMPARE(page->StatListView->topLevelItemCount(), 0);
        qInfo("longest event-loop stall in the start delay: %.1f ms", meter.longestMs());
        QVERIFY2(meter.longestMs() < 1000, "the event loop runs during the start delay");
        meter.start();

        QTRY_VERIFY_WITH_TIMEOUT(readLines(f.logPath()).size() > 60 &&
                                     page->StatListView->topLevelItemCount() == kMonitorRowLimit,
                                 30000);
        QVERIFY(page->AniPing->isActive());
        QVERIFY(page->StatListView->topLevelItemCount() <= kMonitorRowLimit);
        press(page->ImgStop);
        qInfo("longest event-loop stall while pinging without a pause: %.1f ms", meter.longestMs());
        QVERIFY(!page->AniPing->isActive());
        const int logged = readLines(f.logPath()).size();
        QTest::qWait(500);
        QCOMPARE(readLines(f.logPath()).size(), logged);

        // The newest 50 rows, oldest on top, each the reply layout.
        const QList<Row> shown = rows(page->StatListView);
        QCOMPARE(shown.size(), kMonitorRowLimit);
        const QStringList log = unstamped(readLines(f.logPath()));
        const std::regex reply(" D T 127\\.0\\.0\\.1 \\d+ \\d+ms 64");
        for (const QString& line : log) QVERIFY2(std::regex_match(line.toStdString(), reply), qPrintable(line));
        for (const Row& r : shown) {
            QCOMPARE(r.image, 0);
            QCOMPARE(r.cells[0], QStringLiteral("127.0.0.1"));
            QVERIFY(r.cells[1].endsWith(QStringLiteral("Bytes")));
            QCOMPARE(r.cells[3], QStringLiteral("64"));
        }
        QCOMPARE(page->LabelSystem->text(), QStringLiteral("(Linux/Unix)")); // TTL 64 leaves it alone
        QTreeWidget* list = page->StatListView;
        const QRect last = list->visualItemRect(list->topLevelItem(49));
        QVERIFY2(list->viewport()->rect().intersects(last), "the newest row is scrolled into view");

        // The clear strips.
        page->ListBox2->addItem(QStringLiteral("old line"));
        QTest::mouseClick(page->SpeedButton2, Qt::LeftButton);
        QCOMPARE(page->StatListView->topLevelItemCount(), 0);
        QCOMPARE(page->ListBox2->count(), 1);
        QTest::mouseClick(page->SpeedButton1, Qt::LeftButton);
        QCOMPARE(page->ListBox2->count(), 0);
    }

    void pingStartRules() {
        GuiFixture f;
        QDir::setCurrent(f.dir.path());
        auto w = f.makeWindow();
        w->show();
        PingPage* page = w->pingPage();
        struct Case { QString box, after; bool message; };
        const Case cases[] = {
            {QStringLiteral("   "), QStringLiteral("   "), false},             // blank: nothing
            {QStringLiteral("127.0.0.300"), QStringLiteral("127.0.0.300"), true}, // "IP Error!"
        };
        for (const Case& c : cases) {
            f.prompter.clear();
            page->edtHost->setText(c.box);
            press(page->ImgPing);
            QCOMPARE(page->edtHost->text(), c.after);
            if (c.message) QTRY_COMPARE(int(f.prompter.messages().size()), 1); // shown once the batch is applied
            else QCOMPARE(int(f.prompter.messages().size()), 0);
            if (c.message) QCOMPARE(f.prompter.messages().front(), std::string("IP Error!"));
        }
        QTest::qWait(2000); // past the start delay: nothing started
        QCOMPARE(page->StatListView->topLevelItemCount(), 0);
        QVERIFY(!page->AniPing->isActive());
        QVERIFY(!QFile::exists(f.logPath()));

        // Stop all with nothing running still ends AniPing and enables "Delete".
        w->hostTree()->Delete1->setEnabled(false);
        page->AniPing->start();
        press(page->ImgStopAll);
        QVERIFY(!page->AniPing->isActive());
        QVERIFY(w->hostTree()->Delete1->isEnabled());
    }

    void timeOutListKeepsFiftyAfterAMonitorInsertion() {
        GuiFixture f;
        auto w = f.makeWindow();
        PingPage* page = w->pingPage();
        for (int i = 1; i <= 51; ++i) page->insertTimeOutLine(QString::number(i), false);
        QCOMPARE(page->ListBox2->count(), 51); // a mail failure line does not trim
        page->insertTimeOutLine(QStringLiteral("52"), true);
        QCOMPARE(page->ListBox2->count(), kTimeOutLineLimit);
        QCOMPARE(page->ListBox2->item(0)->text(), QStringLiteral("52"));
        QCOMPARE(page->ListBox2->item(49)->text(), QStringLiteral("3"));
    }

    void closingDuringARunEndsEveryJob() {
        GuiFixture f;
        QDir::setCurrent(f.dir.path());
        f.settings->writeValues(hostListKey(), {{"127.0.0.1", ""}});
        auto w = f.makeWindow();
        w->show();
        PingPage* page = w->pingPage();
        page->EdtMsec->setText(QStringLiteral("    0"));
        press(page->ImgPingAll);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(f.logPath()), 20000);
        QElapsedTimer closing;
        closing.start();
        w->close();
        w.reset();
        qInfo("window closed %lld ms after the request, with a run active", closing.elapsed());
        const int logged = readLines(f.logPath()).size();
        QTest::qWait(300);
        QCOMPARE(readLines(f.logPath()).size(), logged);
    }
};

QTEST_MAIN(PingPageTest)
#include "ping_page_test.moc"
