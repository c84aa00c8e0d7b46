// The service options dialog and the Service Scan page on the real window
// under the offscreen platform. The scan runs against listeners on
// 127.77.3.x, inside a network namespace of the test's own where it can
// make one, so no other process answers there.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "coordinator/outlet_events.h"
#include "find_computer_animation.h"
#include "gui_fixture.h"
#include "image_button.h"
#include "loopback_peers.h"
#include "scan/service_table.h"
#include "service_choice_dialog.h"
#include "service_page.h"
#include "support/ipv6_link.h"
#include "skin_picture.h"
#include "skin_tab.h"
#include "tab_strip.h"

// Waits for the scan to end and open its log (the count-th opening), then
// lets the window apply the scan's last reports.
#define WAIT_LOG_OPENED(count)                                        \
    do {                                                              \
        QTRY_VERIFY_WITH_TIMEOUT(scanEnded(count), 60000);            \
        QCoreApplication::processEvents();                            \
        QCOMPARE(fx->opener.opened().size(), size_t(count));          \
    } while (false)

using namespace corvane;
using namespace corvane::test;

namespace {

bool g_isolated = false;

// The operator's way: point at the button, press and release. The move
// goes to the button itself: the offscreen platform hands a pointer move
// to the main window even where the dialog lies on top of it.
void click(ImageButton* b) {
    QMouseEvent move(QEvent::MouseMove, QPointF(b->rect().center()), b->mapToGlobal(QPointF(b->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &move);
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
}

// A click on a check box's indicator.
void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

QStringList gridRow(QTableWidget* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c) out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
}

} // namespace

class ServicePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> window;
    ServicePage* page = nullptr;
    ServiceChoiceDialog* frm = nullptr;
    QString oldDir;

    std::filesystem::path logFile() const { return std::filesystem::path(fx->dir.path().toStdString()) / "service.log"; }

    // Opens the options dialog through the page's button and runs `act` on
    // it while it is shown; `act` ends it with OK or Exit.
    bool withOptions(const std::function<void(ServiceChoiceDialog*)>& act, bool viaStart = false) {
        bool shown = false;
        // Pointing at the button already turns the event loop, so wait for
        // the dialog itself to show.
        QTimer poll;
        poll.setInterval(0);
        QObject::connect(&poll, &QTimer::timeout, frm, [&] {
            if (!frm->isVisible()) return;
            poll.stop();
            shown = frm->isModal();
            act(frm);
            if (frm->isVisible()) frm->reject(); // a failed check must not leave it open
        });
        poll.start();
        if (viaStart)
            page->onServiceScanPressed();
        else
            click(page->ImgServiceScanOption);
        poll.stop();
        return shown && frm->isHidden();
    }

    void choose(const QStringList& components) {
        QVERIFY(withOptions([&](ServiceChoiceDialog* d) {
            for (QCheckBox* b : d->findChildren<QCheckBox*>())
                if (b->isChecked() != components.contains(b->objectName())) press(b);
            click(d->ImgOK);
        }));
    }

    void setRange(int a, int b, int c, int firstD, int lastD) {
        page->EdtFromA->setValue(a);
        page->EdtFromB->setValue(b);
        page->EdtFromC->setValue(c);
        page->EdtFromD->setValue(firstD);
        page->EdtToD->setValue(lastD);
    }

    bool scanEnded(size_t opened) const { return fx->opener.opened().size() >= opened && !page->scanRunning(); }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fx->dir.path()));
        window = fx->makeWindow();
        page = window->servicePage();
        frm = page->serviceFrm();
        QVERIFY(frm);
        // The buttons take the pointer only where they can be seen.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        page->raise();
    }
    void cleanup() {
        window.reset();
        QDir::setCurrent(oldDir);
        fx.reset();
    }

    // Made at start, hidden, every box unchecked, the select-all boxes
    // above their columns and the services in the order of the table.
    void dialogAtStart() {
        QVERIFY(frm->isHidden());
        QCOMPARE(frm->size(), QSize(451, 318));
        QVERIFY(frm->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(qRound(frm->windowOpacity() * 255), 240);
        QVERIFY(!frm->mask().contains(QPoint(0, 0)));
        QVERIFY(frm->mask().contains(QPoint(1, 0)));
        QCOMPARE(frm->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Service Option"));
        QCOMPARE(frm->ImgOK->geometry().topLeft().x(), 332);
        QCOMPARE(frm->ImgExit->geometry().topLeft().x(), 384);
        QCOMPARE(frm->ImgOK->normalPicture()->size(), QSize(48, 21));
        // Placed as the main window is: 5 px left of and 55 px above the screen's centre.
        const QSize screen = frm->screen()->geometry().size();
        QCOMPARE(frm->pos(), QPoint((screen.width() - 451 - 10) / 2, (screen.height() - 318 - 110) / 2));

        const QList<QCheckBox*> boxes = frm->findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 30);
        for (QCheckBox* b : boxes) QVERIFY(!b->isChecked());
        for (const char* name : {"ChkA", "ChkB", "ChkC"}) QCOMPARE(frm->box(QLatin1String(name))->y(), 38);
        QCOMPARE(frm->box(QStringLiteral("ChkC1"))->text(), QStringLiteral("Wingate "));
        QCOMPARE(frm->box(QStringLiteral("ChkA13"))->property("port").toInt(), 139);
        // Columns on screen: A from the top Echo .. WINS; B Oracle ..; C Wingate ..
        QCOMPARE(frm->box(QStringLiteral("ChkA1"))->geometry().topLeft(), QPoint(23, 60));
        QCOMPARE(frm->box(QStringLiteral("ChkA15"))->geometry().topLeft(), QPoint(23, 60 + 14 * 16));
        QCOMPARE(frm->box(QStringLiteral("ChkB1"))->geometry().topLeft(), QPoint(152, 60));
        QCOMPARE(frm->box(QStringLiteral("ChkC7"))->geometry().topLeft(), QPoint(281, 60 + 6 * 16));
        QVERIFY(page->serviceLists().empty());
    }

    // "A" reaches all fifteen of its column, WINS included, and nothing of
    // B or C; unchecking it clears them again. OK writes the chosen ones in
    // creation order, and the grid's header follows.
    void selectAllAndOk() {
        QVERIFY(withOptions([](ServiceChoiceDialog* d) {
            press(d->box(QStringLiteral("ChkC2"))); // QQ, left alone by "A"
            press(d->ChkA);
            for (QCheckBox* b : d->findChildren<QCheckBox*>()) {
                const QString n = b->objectName();
                if (n.startsWith(QLatin1String("ChkA"))) QVERIFY2(b->isChecked(), qPrintable(n));
                else QCOMPARE(b->isChecked(), n == QLatin1String("ChkC2"));
            }
            QVERIFY(d->box(QStringLiteral("ChkA15"))->isChecked());
            press(d->ChkA);
            for (QCheckBox* b : d->findChildren<QCheckBox*>())
                QCOMPARE(b->isChecked(), b->objectName() == QLatin1String("ChkC2"));
            press(d->box(QStringLiteral("ChkC2")));
            // OK and Exit are one row of image buttons on the dialog's background.
            QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), d->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QMouseEvent onOk(QEvent::MouseMove, QPointF(d->ImgOK->rect().center()),
                             d->ImgOK->mapToGlobal(QPointF(d->ImgOK->rect().center())), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(d->ImgOK, &onOk);
            QVERIFY(d->ImgOK->isHovered());
            QCoreApplication::sendEvent(d, &over);
            QVERIFY(!d->ImgOK->isHovered() && !d->ImgExit->isHovered());
            // Echo, FTP, WINS, clicked in screen order.
            for (const char* n : {"ChkA1", "ChkA3", "ChkA15"}) press(d->box(QLatin1String(n)));
            click(d->ImgOK);
        }));
        QCOMPARE(page->serviceLists().names, (std::vector<std::string>{"WINS", "FTP", "Echo"}));
        QCOMPARE(page->serviceLists().ports, (std::vector<std::string>{"42", "21", "7"}));
        QCOMPARE(gridRow(page->sgrid, 0), (QStringList{QString(), "WINS", "FTP", "Echo"}));
        QCOMPARE(page->sgrid->columnWidth(0), 100);
        QCOMPARE(page->sgrid->columnWidth(3), 50);
        // The names stand in the grid's header, which does not scroll away.
        QVERIFY(page->sgrid->horizontalHeader()->isVisibleTo(page));
        QVERIFY(page->sgrid->isRowHidden(0));
        QCOMPARE(page->sgrid->horizontalHeaderItem(1)->text(), QStringLiteral("WINS"));
        QCOMPARE(page->sgrid->horizontalHeaderItem(3)->text(), QStringLiteral("Echo"));

        // OK with nothing checked empties both lists.
        QVERIFY(withOptions([](ServiceChoiceDialog* d) {
            for (const char* n : {"ChkA1", "ChkA3", "ChkA15"}) press(d->box(QLatin1String(n)));
            click(d->ImgOK);
        }));
        QVERIFY(page->serviceLists().names.empty() && page->serviceLists().ports.empty());
        QCOMPARE(page->sgrid->columnCount(), 1);
    }

    // Exit keeps the boxes as the operator left them but not the lists;
    // the next showing presents the changed boxes.
    void exitKeepsTheListsButNotTheBoxes() {
        choose({QStringLiteral("ChkC1")});
        const ServiceLists before = page->serviceLists();
        QCOMPARE(before.names, std::vector<std::string>{"Wingate "});
        QVERIFY(withOptions([](ServiceChoiceDialog* d) {
            press(d->box(QStringLiteral("ChkC7")));
            press(d->ChkB);
            click(d->ImgExit);
        }));
        QCOMPARE(page->serviceLists().names, before.names);
        QCOMPARE(page->serviceLists().ports, before.ports);
        QVERIFY(withOptions([](ServiceChoiceDialog* d) {
            QVERIFY(d->box(QStringLiteral("ChkC7"))->isChecked());
            QVERIFY(d->box(QStringLiteral("ChkB3"))->isChecked());
            QVERIFY(d->box(QStringLiteral("ChkC1"))->isChecked());
            if (qEnvironmentVariableIsSet("CORVANE_PICTURE_DIR"))
                d->grab().save(qEnvironmentVariable("CORVANE_PICTURE_DIR") + QStringLiteral("/service_choice_dialog.png"));
            click(d->ImgExit);
        }));
    }

    // Bad ranges stop Start with their message and nothing else; with no
    // service chosen Start opens the dialog, and choosing none ends it quietly.
    void startRefusals() {
        page->onServiceScanPressed(); // the boxes as they start: 0.0.0.1 to 0.0.0.254
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>{"Error IP."});
        QCOMPARE(page->EdtToD->value(), 254);
        page->EdtFromB->setValue(168);
        QCOMPARE(page->EdtToB->value(), 168);
        page->EdtFromB->setValue(0);

        struct Case { int a, firstD, lastD; const char* emptied; std::string message; };
        const Case cases[] = {
            {0, 1, 254, nullptr, "Error IP."},
            {127, 0, 4, nullptr, "Error IP."},
            {127, 5, 4, nullptr, "Error IP."},
            {127, 1, 4, "EdtFromC", "'' is not a valid integer value"},
        };
        choose({QStringLiteral("ChkA1")});
        for (const Case& c : cases) {
            setRange(c.a, 77, 3, c.firstD, c.lastD);
            if (c.emptied) page->findChild<QSpinBox*>(QLatin1String(c.emptied))->findChild<QLineEdit*>()->clear();
            const size_t shown = fx->prompter.messages().size();
            page->onServiceScanPressed();
            QCOMPARE(fx->prompter.messages().size(), shown + 1);
            QCOMPARE(fx->prompter.messages().back(), c.message);
            QVERIFY(!page->scanRunning());
            QVERIFY(!page->AniScanService->isActive());
        }
        QVERIFY(!std::filesystem::exists(logFile()));

        choose({});
        setRange(127, 77, 3, 1, 2);
        QVERIFY(withOptions([](ServiceChoiceDialog* d) { click(d->ImgOK); }, true));
        QVERIFY(!page->scanRunning());
        QVERIFY(!page->AniScanService->isActive());
        QVERIFY(!std::filesystem::exists(logFile()));
        QVERIFY(fx->opener.opened().empty());
    }

    // A range and then a single address: grid and log hold exactly the
    // answers of the listeners, the log is opened at the end, and the rows
    // of the longer scan are gone after the shorter one.
    void scanFillsGridAndLog() {
        Listener wingate1("127.77.3.1", 1080), tomcat1("127.77.3.1", 8080), mysql3("127.77.3.3", 3306);
        if (!wingate1.ok() || !tomcat1.ok() || !mysql3.ok()) QSKIP("a service port is taken on this machine");
        choose({QStringLiteral("ChkC1"), QStringLiteral("ChkB5"), QStringLiteral("ChkC7")});
        QCOMPARE(gridRow(page->sgrid, 0), (QStringList{QString(), "Wingate ", "MySQL", "Tomcat"}));

        struct Case { int firstD, lastD; std::vector<QStringList> rows; std::string log; };
        const Case cases[] = {
            {1, 4,
             {{"127.77.3.1", "Wingate ", "-", "Tomcat"},
              {"127.77.3.2", "-", "-", "-"},
              {"127.77.3.3", "-", "MySQL", "-"},
              {"127.77.3.4", "-", "-", "-"}},
             "From:127.77.3.1  To:127.77.3.4\r\n-,Wingate ,MySQL,Tomcat,\r\n127.77.3.1,Y,N,Y,\r\n"
             "127.77.3.2,N,N,N,\r\n127.77.3.3,N,Y,N,\r\n127.77.3.4,N,N,N,\r\nEnd.\r\n"},
            {3, 3,
             {{"127.77.3.3", "-", "MySQL", "-"}},
             "From:127.77.3.3  To:127.77.3.3\r\n-,Wingate ,MySQL,Tomcat,\r\n127.77.3.3,N,Y,N,\r\nEnd.\r\n"},
        };
        size_t opened = 0;
        for (const Case& c : cases) {
            setRange(127, 77, 3, c.firstD, c.lastD);
            QCOMPARE(page->EdtToC->value(), 3);
            click(page->ImgServiceScan);
            QVERIFY(page->AniScanService->isActive());
            ++opened;
            WAIT_LOG_OPENED(opened);
            QCOMPARE(fx->opener.opened().back(), logFile().string());
            QVERIFY(!page->AniScanService->isActive());
            QCOMPARE(page->sgrid->rowCount(), 2 + c.lastD - c.firstD);
            QCOMPARE(page->grid().rowCount(), page->sgrid->rowCount());
            QCOMPARE(gridRow(page->sgrid, 0), (QStringList{QString(), "Wingate ", "MySQL", "Tomcat"}));
            for (size_t r = 0; r < c.rows.size(); ++r) QCOMPARE(gridRow(page->sgrid, int(r) + 1), c.rows[r]);
            QCOMPARE(readFile(logFile()), c.log);
        }

        // Options rebuilds the header and empties the results; the row count stays.
        choose({QStringLiteral("ChkA1"), QStringLiteral("ChkA3")});
        QCOMPARE(page->sgrid->columnCount(), 3);
        QCOMPARE(page->sgrid->rowCount(), 2);
        QCOMPARE(gridRow(page->sgrid, 0), (QStringList{QString(), "FTP", "Echo"}));
        QCOMPARE(gridRow(page->sgrid, 1), (QStringList{QString(), QString(), QString()}));

        if (qEnvironmentVariableIsSet("CORVANE_PICTURE_DIR")) {
            choose({QStringLiteral("ChkC1"), QStringLiteral("ChkB5"), QStringLiteral("ChkC7")});
            setRange(127, 77, 3, 1, 4);
            page->onServiceScanPressed();
            ++opened;
            WAIT_LOG_OPENED(opened);
            window->show();
            page->raise();
            window->grab().save(qEnvironmentVariable("CORVANE_PICTURE_DIR") + QStringLiteral("/service_page.png"));
        }
    }

    // IPv6 ends: the boxes stand in for the octets (which keep their
    // places), a range beyond the rule is "Error IP.", and a scan of real
    // services on a link of the test's namespace shows the IPv6 texts in
    // the grid, whose address column widens to hold them, and in the log.
    void ipv6RangeFillsGridAndLog() {
        if (!g_isolated) QSKIP("needs a network namespace of its own for its IPv6 link");
        static const bool linked = addIPv6Link("cvs6", {"fd00:cafe:beef:61::1", "fd00:cafe:beef:61::2", "fd00:cafe:beef:61::3"});
        if (!linked) QSKIP("needs iproute2's ip to make a link");
        Listener wingate1("fd00:cafe:beef:61::1", 1080), tomcat1("fd00:cafe:beef:61::1", 8080), mysql3("fd00:cafe:beef:61::3", 3306);
        QVERIFY(wingate1.ok() && tomcat1.ok() && mysql3.ok());
        // The page as the operator reaches it: its tab.
        SkinTab* serviceTab = window->tabStrip()->tabs()[3];
        QTest::mouseMove(serviceTab);
        QTest::mouseClick(serviceTab, Qt::LeftButton, {}, serviceTab->rect().center());
        QTRY_VERIFY(page->isVisible());
        const QRect fromA = page->EdtFromA->geometry(), toD = page->EdtToD->geometry();
        QVERIFY(!page->EdtFromA->isHidden() && page->EdtFromIPv6->isHidden());
        press(page->ChkIPv6);
        QVERIFY(page->ChkIPv6->isChecked());
        QVERIFY(page->EdtFromA->isHidden() && page->EdtToD->isHidden());
        QVERIFY(!page->EdtFromIPv6->isHidden() && !page->EdtToIPv6->isHidden());
        QCOMPARE(page->EdtFromA->geometry(), fromA);
        QCOMPARE(page->EdtToD->geometry(), toD);

        choose({QStringLiteral("ChkC1"), QStringLiteral("ChkB5"), QStringLiteral("ChkC7")});
        struct Refused { const char* from; const char* to; };
        for (const Refused& r : {Refused{"fd00:cafe:beef:61::1", "fd00:cafe:beef:61::ff"}, Refused{"fd00:cafe:beef:61::1", "fd00:cafe:beef:62::3"},
                                 Refused{"fd00:cafe:beef:61::1", "10.0.0.3"}, Refused{"", ""}}) {
            page->EdtFromIPv6->setText(QString::fromLatin1(r.from));
            page->EdtToIPv6->setText(QString::fromLatin1(r.to));
            const size_t shown = fx->prompter.messages().size();
            page->onServiceScanPressed();
            QCOMPARE(fx->prompter.messages().size(), shown + 1);
            QCOMPARE(fx->prompter.messages().back(), std::string("Error IP."));
            QVERIFY(!page->scanRunning());
        }

        page->EdtFromIPv6->clear();
        QTest::keyClicks(page->EdtFromIPv6, QStringLiteral("fd00:cafe:beef:61::1"));
        page->EdtToIPv6->clear();
        QTest::keyClicks(page->EdtToIPv6, QStringLiteral("fd00:cafe:beef:61::3"));
        click(page->ImgServiceScan);
        WAIT_LOG_OPENED(1);
        QCOMPARE(page->sgrid->rowCount(), 4);
        QCOMPARE(gridRow(page->sgrid, 1), (QStringList{"fd00:cafe:beef:61::1", "Wingate ", "-", "Tomcat"}));
        QCOMPARE(gridRow(page->sgrid, 2), (QStringList{"fd00:cafe:beef:61::2", "-", "-", "-"}));
        QCOMPARE(gridRow(page->sgrid, 3), (QStringList{"fd00:cafe:beef:61::3", "-", "MySQL", "-"}));
        QCOMPARE(readFile(logFile()), std::string("From:fd00:cafe:beef:61::1  To:fd00:cafe:beef:61::3\r\n-,Wingate ,MySQL,Tomcat,\r\n"
                                                  "fd00:cafe:beef:61::1,Y,N,Y,\r\nfd00:cafe:beef:61::2,N,N,N,\r\nfd00:cafe:beef:61::3,N,Y,N,\r\nEnd.\r\n"));
        // Every address whole in its column.
        const QFontMetrics metrics(page->sgrid->font());
        for (int r = 1; r < page->sgrid->rowCount(); ++r)
            QVERIFY(metrics.horizontalAdvance(page->sgrid->item(r, 0)->text()) < page->sgrid->columnWidth(0));
        QVERIFY(page->sgrid->columnWidth(0) > ServiceGrid::kAddressColumnWidth); // widened for them

        if (qEnvironmentVariableIsSet("CORVANE_PICTURE_DIR")) {
            window->show();
            page->raise();
            window->grab().save(qEnvironmentVariable("CORVANE_PICTURE_DIR") + QStringLiteral("/service_page_ipv6.png"));
        }

        // Unchecked, the octets are back and the IPv4 range is read again.
        press(page->ChkIPv6);
        QVERIFY(!page->EdtFromA->isHidden() && page->EdtFromIPv6->isHidden());
    }

    // A click on a column's header shows the address rows in that column's
    // order (addresses part by part), a second click the other way; the
    // scan's own rows, which it writes by position, keep their order, and a
    // cell that arrives later lands in its address's row wherever it is shown.
    void headerClickSortsTheAddressRows() {
        choose({QStringLiteral("ChkC1"), QStringLiteral("ChkB5")});
        const RunTag run{Job::ServiceScan, 1};
        std::vector<Report> reports{{run, event::ServiceRows{5}}};
        const char* addresses[] = {"127.77.3.9", "127.77.3.10", "127.77.3.2", "127.77.3.100"};
        const char* mysql[] = {"-", "MySQL", "-", "MySQL"};
        for (int r = 1; r <= 4; ++r) {
            reports.push_back({run, event::ServiceCell{r, 0, addresses[r - 1]}});
            reports.push_back({run, event::ServiceCell{r, 2, mysql[r - 1]}});
        }
        page->applyReports(reports);
        auto shownAddresses = [&] {
            QStringList shown;
            for (int r = 1; r < page->sgrid->rowCount(); ++r) shown << gridRow(page->sgrid, r).at(0);
            return shown;
        };
        QCOMPARE(shownAddresses(), (QStringList{"127.77.3.9", "127.77.3.10", "127.77.3.2", "127.77.3.100"}));
        QHeaderView* header = page->sgrid->horizontalHeader();
        emit header->sectionClicked(0);
        QCOMPARE(shownAddresses(), (QStringList{"127.77.3.2", "127.77.3.9", "127.77.3.10", "127.77.3.100"}));
        QCOMPARE(header->sortIndicatorSection(), 0);
        emit header->sectionClicked(0);
        QCOMPARE(shownAddresses(), (QStringList{"127.77.3.100", "127.77.3.10", "127.77.3.9", "127.77.3.2"}));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        emit header->sectionClicked(2); // "-" before "MySQL", the scan's order kept among equals
        QCOMPARE(shownAddresses(), (QStringList{"127.77.3.9", "127.77.3.2", "127.77.3.10", "127.77.3.100"}));
        QCOMPARE(gridRow(page->sgrid, 3), (QStringList{"127.77.3.10", "", "MySQL"}));
        // A late cell goes to its address; the model keeps the scan's rows.
        page->applyReports({{run, event::ServiceCell{3, 1, "Wingate "}}});
        QCOMPARE(gridRow(page->sgrid, 2), (QStringList{"127.77.3.2", "Wingate ", "-"}));
        QCOMPARE(page->grid().cell(1, 0), std::string("127.77.3.9"));
        QCOMPARE(page->grid().cell(3, 1), std::string("Wingate "));
    }

    // A probe that gets no answer keeps the scan at the second address:
    // a second Start ends that scan (its log opened) before it begins
    // anew; Stop leaves the log unfinished and opens it.
    void stopAndRestartMidScan() {
        Listener wingate1("127.77.3.1", 1080);
        SilentListener wingate2("127.77.3.2", 1080);
        if (!wingate1.ok() || !wingate2.ok()) QSKIP("the Wingate port is taken on this machine");
        // The platform's own wait: the silent port surely holds the scan.
        page->setConnectTimeout(kConnectTimeout);
        choose({QStringLiteral("ChkC1"), QStringLiteral("ChkB5")});
        setRange(127, 77, 3, 1, 9);
        const std::string unfinished =
            "From:127.77.3.1  To:127.77.3.9\r\n-,Wingate ,MySQL,\r\n127.77.3.1,Y,N,\r\n127.77.3.2,";
        auto waitForSecondAddress = [&] {
            QTRY_VERIFY_WITH_TIMEOUT(page->grid().cell(2, 0) == "127.77.3.2", 20000);
        };

        page->onServiceScanPressed();
        waitForSecondAddress();
        QVERIFY(page->scanRunning());
        page->onServiceScanPressed(); // ends the first scan, then starts again
        QCOMPARE(fx->opener.opened().size(), size_t(1));
        QVERIFY(page->scanRunning());
        QVERIFY(page->AniScanService->isActive());
        waitForSecondAddress();
        QCOMPARE(page->sgrid->rowCount(), 10);
        QCOMPARE(gridRow(page->sgrid, 1), (QStringList{"127.77.3.1", "Wingate ", "-"}));

        click(page->ImgServiceScanStop);
        QVERIFY(!page->AniScanService->isActive());
        WAIT_LOG_OPENED(2);
        QCOMPARE(readFile(logFile()), unfinished);
        QCOMPARE(gridRow(page->sgrid, 2), (QStringList{"127.77.3.2", QString(), QString()}));
        QCOMPARE(gridRow(page->sgrid, 3), (QStringList{QString(), QString(), QString()}));
        QVERIFY(!page->AniScanService->isActive());

        // Closing the window mid-scan ends the scan and joins it.
        page->onServiceScanPressed();
        waitForSecondAddress();
        window->close();
        QVERIFY(!page->scanRunning());
    }
};

int main(int argc, char** argv) {
    // Before any thread exists, so every thread of the test shares it.
    g_isolated = enterPrivateNetwork();
    if (!g_isolated) qWarning("no private network namespace: the services' ports must be free here");
    QApplication app(argc, argv);
    ServicePageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "service_page_test.moc"
