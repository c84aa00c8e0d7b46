// The main window and the Network Statistics window grow: at the built size
// every control stands where it was built, a larger window gives its room
// to the lists, columns fit their content, a cut cell shows its text as a
// tooltip, and the size the operator chose comes back at the next start.
#include <map>

#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QSpinBox>
#include <QTimer>
#include <QCheckBox>
#include <QToolTip>
#include <QTreeWidget>

#include "all_port_page.h"
#include "contrast.h"
#include "cut_cell_tips.h"
#include "gui_fixture.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "netstat_sheets.h"
#include "ping_page.h"
#include "service_choice_dialog.h"
#include "service_page.h"
#include "single_port_page.h"
#include "skin.h"
#include "skin_picture.h"
#include "skin_tab.h"
#include "tab_strip.h"
#include "window_placement.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Every named widget of the window with its geometry (parent coordinates).
// Some names are shared (the two Image4 strips), so the path counts too.
std::map<QString, QRect> geometries(QWidget* root) {
    std::map<QString, QRect> all;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w->isWindow()) continue;
        QString path;
        for (QObject* o = w; o && o != root; o = o->parent())
            path.prepend(o->objectName() + QLatin1Char('/') + QString::number(o->parent()->children().indexOf(o)) +
                         QLatin1Char(';'));
        all[path] = w->geometry();
    }
    return all;
}

QRect in(QWidget* w, QWidget* root) { return QRect(w->mapTo(root, QPoint(0, 0)), w->size()); }

void sendTip(QAbstractItemView* view, QPoint at) {
    QHelpEvent tip(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &tip);
}

QPalette darkPalette() {
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Mid, QColor(0x55, 0x55, 0x55));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

} // namespace

class WindowGrowthTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> w;

    void showWindow() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    QSize builtSize() const { return w->minimumSize(); }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        w = fx->makeWindow();
    }
    void cleanup() {
        w.reset();
        fx.reset();
    }

    void growsAndMaximises() {
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(760, 405));
        QVERIFY(w->maximumSize().width() > 4000 && w->maximumSize().height() > 4000);
        // First start: larger than the built size, every Monitor column and a
        // whole "Time out" line showing; placed by the formula.
        QVERIFY(w->width() > builtSize().width() && w->height() > builtSize().height());
        QCOMPARE(w->pos(), windowPlacement(w->screen()->geometry().size(), w->frameGeometry().size()));
        QCOMPARE(w->size(), w->firstStartSize(w->screen()->availableGeometry().size()));
        // On a screen with room (this one may be small).
        w->resize(w->firstStartSize(QSize(4000, 4000)));
        showWindow();
        PingPage* ping = w->pingPage();
        QVERIFY(ping->StatListView->header()->length() <= ping->StatListView->viewport()->width());
        const int line = ping->ListBox2->fontMetrics().horizontalAdvance(
            QStringLiteral("12/13/26 10:10:12 [192.168.100.100] ping timeout..."));
        QVERIFY2(line <= ping->ListBox2->viewport()->width(), qPrintable(QStringLiteral("%1 %2 %3").arg(line).arg(ping->ListBox2->viewport()->width()).arg(w->width())));
        // The built size stays the least.
        w->resize(builtSize());
        QCOMPARE(w->centralWidget()->size(), QSize(760, 405));
    }

    void builtSizeKeepsEveryControlInPlaceAndGrowingGivesTheListsRoom() {
        w->resize(builtSize());
        showWindow();
        // One page chosen, so three are hidden while the window grows.
        SkinTab* serviceTab = w->tabStrip()->tabs()[3];
        QTest::mouseMove(serviceTab);
        QTest::mouseClick(serviceTab, Qt::LeftButton, {}, serviceTab->rect().center());
        QVERIFY(w->pingPage()->isHidden());

        QWidget* client = w->centralWidget();
        const struct { QWidget* widget; QRect built; } placed[] = {
            {w->hostTree(), {9, 33, 208, 362}},
            {w->PanelTotal, {217, 33, 534, 362}},
            {w->hostTree()->TreeView1, {0, 30, 208, 332}},
            {w->pingPage()->StatListView, {8, 28, 510, 150}},
            {w->pingPage()->ListBox2, {8, 28, 170, 55}},
            {w->pingPage()->GroupBox8, {194, 246, 336, 89}},
            {w->allPortPage()->TcpListView, {4, 86, 262, 248}},
            {w->allPortPage()->UdpListView, {268, 86, 262, 248}},
            {w->singlePortPage()->MemoSPort, {4, 62, 526, 272}},
            {w->servicePage()->sgrid, {4, 86, 526, 248}},
        };
        for (const auto& p : placed) QCOMPARE(p.widget->geometry(), p.built);
        const auto atBuiltSize = geometries(w.get());

        w->resize(builtSize() + QSize(600, 400));
        QCoreApplication::processEvents();
        QCOMPARE(client->size(), QSize(1360, 805));
        // The frame runs along the new edges; the web address follows the right one.
        QCOMPARE(w->titleStrip->geometry(), QRect(0, 0, 1360, 33));
        QCOMPARE(w->bottomStrip->geometry(), QRect(0, 795, 1360, 10));
        QCOMPARE(w->Label6->geometry().right(), 1360 - 15);
        // Host tree and pages share the width and reach the bottom strip.
        const QRect tree = in(w->hostTree()->TreeView1, client);
        const QRect pages = w->PanelTotal->geometry();
        QVERIFY(tree.width() > 208 && tree.bottom() == 794);
        QCOMPARE(pages.left(), w->hostTree()->geometry().right() + 1);
        QCOMPARE(pages.right(), 1360 - 9 - 1);
        QCOMPARE(pages.bottom(), 794);
        // Every list took room, the hidden pages' lists too.
        QVERIFY(w->pingPage()->StatListView->width() > 700 && w->pingPage()->StatListView->height() > 300);
        QVERIFY(w->pingPage()->ListBox2->width() > 600 && w->pingPage()->ListBox2->height() > 150);
        QVERIFY(w->allPortPage()->TcpListView->height() > 600);
        QCOMPARE(w->allPortPage()->UdpListView->x() - w->allPortPage()->TcpListView->geometry().right(), 3);
        QCOMPARE(w->allPortPage()->UdpListView->width(), w->allPortPage()->TcpListView->width());
        QVERIFY(w->singlePortPage()->MemoSPort->height() > 600);
        QVERIFY(w->servicePage()->sgrid->width() > 900 && w->servicePage()->sgrid->height() > 600);
        // The Ping page's groups still tile without overlapping, inside the page.
        PingPage* ping = w->pingPage();
        const QList<QGroupBox*> groups = {ping->GroupBox4, ping->GroupBox2, ping->GroupBox1, ping->GroupBox8};
        for (QGroupBox* a : groups) {
            QVERIFY(ping->rect().contains(a->geometry()));
            for (QGroupBox* b : groups)
                if (a != b) QVERIFY2(!a->geometry().intersects(b->geometry()), qPrintable(a->objectName()));
        }
        QCOMPARE(ping->GroupBox8->geometry().right(), ping->GroupBox2->geometry().right());
        QCOMPARE(ping->GroupBox1->geometry().bottom(), ping->GroupBox8->geometry().bottom());

        // Back at the built size every control is where it was built.
        w->resize(builtSize());
        QCoreApplication::processEvents();
        const auto back = geometries(w.get());
        QCOMPARE(back.size(), atBuiltSize.size());
        for (const auto& [path, rect] : atBuiltSize) QVERIFY2(back.at(path) == rect, qPrintable(path));
    }

    void columnsFitTheirContentAndCutCellsShowTheirText() {
        showWindow();
        PingPage* ping = w->pingPage();
        QTreeWidget* monitor = ping->StatListView;
        const QString longName = QStringLiteral("a-rather-long-host-name.corvane.example");
        new QTreeWidgetItem(monitor, {longName, "32Bytes", "0ms", "64", "21:14:36", "12/12/26"});
        QCoreApplication::processEvents();
        // The column widened to its text; the others kept their built widths.
        QVERIFY(monitor->columnWidth(0) >= monitor->fontMetrics().horizontalAdvance(longName));
        QCOMPARE(monitor->columnWidth(3), 60);

        // At the built size the Date column is cut by the list's edge: its tip shows it.
        const QModelIndex date = monitor->model()->index(0, 5);
        QVERIFY(CutCellTips::isCut(monitor, date));
        QToolTip::hideText();
        sendTip(monitor, monitor->visualRect(date).topLeft() + QPoint(2, 2));
        QCOMPARE(QToolTip::text(), QStringLiteral("12/12/26"));

        // Grown, every column shows whole and the last one takes what is left.
        w->resize(builtSize() + QSize(500, 200));
        QCoreApplication::processEvents();
        int total = 0;
        for (int c = 0; c < monitor->columnCount(); ++c) total += monitor->columnWidth(c);
        QCOMPARE(total, monitor->viewport()->width());
        QVERIFY(!CutCellTips::isCut(monitor, date));
        QVERIFY(monitor->columnWidth(5) > 80);

        // A "Time out" line cut at the built size shows whole in its tip.
        w->resize(builtSize());
        QCoreApplication::processEvents();
        const QString line = QStringLiteral("12/12/26 21:14:40 [a-rather-long-host-name] ping timeout...");
        ping->insertTimeOutLine(line, true);
        QListWidget* timeOut = ping->ListBox2;
        const QModelIndex first = timeOut->model()->index(0, 0);
        QVERIFY(CutCellTips::isCut(timeOut, first));
        QToolTip::hideText();
        sendTip(timeOut, timeOut->visualRect(first).center());
        QCOMPARE(QToolTip::text(), line);
        // A short one is not cut and has no tip of its own.
        ping->insertTimeOutLine(QStringLiteral("x"), true);
        QVERIFY(!CutCellTips::isCut(timeOut, timeOut->model()->index(0, 0)));
    }

    void serviceGridShowsNoStrayCellBeforeAnyService() {
        QTableWidget* grid = w->servicePage()->sgrid;
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->columnCount(), 1);
        QVERIFY(grid->isRowHidden(0));
        QVERIFY(grid->horizontalHeader()->isHidden());
    }

    void sizeIsRememberedAcrossARestart() {
        showWindow();
        // Within the test screen (800 by 600): a larger size is cut to the screen.
        w->resize(790, 560);
        w.reset(); // the close remembers it
        w = fx->makeWindow();
        QCOMPARE(w->size(), QSize(790, 560));
        QCOMPARE(w->pos(), windowPlacement(w->screen()->geometry().size(), w->frameGeometry().size()));
        QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        // A maximised window comes back maximised, with its normal size kept.
        showWindow();
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        w.reset();
        QCOMPARE(fx->settings->readString({"window", "PingFrm"}, "maximized"), std::string("1"));
        w = fx->makeWindow();
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        // Nothing smaller than the built size comes back.
        w.reset();
        fx->settings->writeValues({"window", "PingFrm"}, {{"width", "100"}, {"height", "50"}, {"maximized", "0"}});
        w = fx->makeWindow();
        QCOMPARE(w->size(), w->minimumSize());
    }

    void networkStatisticsWindowGrowsAndRemembersItsSize() {
        NetStatSheets* sheets = w->netStatSheets();
        w->NetworkStatistics1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(sheets));
        QVERIFY(sheets->windowFlags() & Qt::WindowMaximizeButtonHint);
        const int gridWidth = sheets->TCPGrid->width();
        sheets->resize(sheets->size() + QSize(300, 200));
        QCoreApplication::processEvents();
        QVERIFY(sheets->TCPGrid->width() >= gridWidth + 250);
        // Columns fill the grown grid.
        int total = 0;
        for (int c = 0; c < sheets->TCPGrid->columnCount(); ++c) total += sheets->TCPGrid->columnWidth(c);
        QCOMPARE(total, sheets->TCPGrid->viewport()->width());
        const QSize chosen = sheets->size();
        w.reset();
        w = fx->makeWindow();
        w->NetworkStatistics1->trigger();
        QCOMPARE(w->netStatSheets()->size(), chosen);
    }

    void endpointColoursReadInALightAndADarkPalette_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("tcp");
        const QPalette light = QApplication::style()->standardPalette();
        QTest::newRow("TCP light") << light << true;
        QTest::newRow("UDP light") << light << false;
        QTest::newRow("TCP dark") << darkPalette() << true;
        QTest::newRow("UDP dark") << darkPalette() << false;
    }
    void endpointColoursReadInALightAndADarkPalette() {
        QFETCH(QPalette, palette);
        QFETCH(bool, tcp);
        const EndpointGridColours c = NetStatSheets::gridColours(palette, tcp);
        QVERIFY2(contrastRatio(c.text, c.base) >= 4.5, qPrintable(c.text.name() + " on " + c.base.name()));
        QVERIFY(contrastRatio(c.headerText, c.headerBase) >= 4.5);
        QVERIFY(contrastRatio(c.selectedText, c.selectedBase) >= 4.5);
        // Still the aqua family: more green and blue than red.
        QVERIFY(c.text.red() < c.text.green() && c.text.red() < c.text.blue());
        // The sheets follow a palette change.
        NetStatSheets* sheets = w->netStatSheets();
        sheets->setPalette(palette);
        QTableWidget* grid = tcp ? sheets->TCPGrid : sheets->UDPGrid;
        QVERIFY(grid->styleSheet().contains(c.text.name()));
        QVERIFY(grid->styleSheet().contains(c.base.name()));
    }

    void contrastRatioMatchesKnownValues() {
        QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white) * 10), 210);
        QCOMPARE(contrastRatio(Qt::red, Qt::red), 1.0);
        // Cyan on white is far below the mark; the readable form keeps the hue.
        QVERIFY(contrastRatio(QColor(0, 255, 255), Qt::white) < 1.3);
        const QColor fixed = readableOn(QColor(0, 255, 255), Qt::white);
        QVERIFY(contrastRatio(fixed, Qt::white) >= 4.5);
        QCOMPARE(fixed.toHsl().hslHue(), 180);
    }

    // Pictures for a person to look at: every page at the built size and at
    // 1920 by 1080, and the endpoint sheets in a light and a dark palette.
    // Written to $CORVANE_SCREENSHOT_DIR when set, else to a temporary folder.
    void screenshots() {
        QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty()) out = fx->dir.filePath(QStringLiteral("shots"));
        QDir().mkpath(out);
        const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? QStringLiteral("-x") + qEnvironmentVariable("QT_SCALE_FACTOR")
                                  : QString();
        fx->settings->writeValue(hostListKey(), "127.0.0.1", "");
        fx->settings->writeValue(hostListKey(), "localhost", "S:80");
        fx->settings->writeValue(hostListKey(), "a-rather-long-host-name.corvane.example", "A:25");
        fx->settings->writeValue(hostStateKey(), "localhost", "disabled");
        w->hostTree()->LoadHostTree();
        showWindow();
        PingPage* ping = w->pingPage();
        ping->edtHost->setText(QStringLiteral("127.0.0.1"));
        for (int i = 0; i < 3; ++i) {
            auto* row = new QTreeWidgetItem(ping->StatListView, {"127.0.0.1", "32Bytes", "0ms", "64", "21:14:3" + QString::number(i), "12/12/26"});
            row->setIcon(0, ballIcon(0));
        }
        ping->insertTimeOutLine(QStringLiteral("12/12/26 21:14:40 [a-rather-long-host-name.corvane.example] ping timeout..."), true);
        auto* all = w->allPortPage();
        for (auto [port, desc] : {std::pair{"21", " File Transfer [Control] (FTP) "}, {"22", " SSH Remote Login Protocol "},
                                  {"631", " IPP (Internet Printing Protocol) "}}) {
            auto* item = new QTreeWidgetItem(all->TcpListView, {port, "Open", desc});
            item->setIcon(0, ballIcon(0));
        }
        auto* udp = new QTreeWidgetItem(all->UdpListView, {"5353", "Open", " Multicast DNS "});
        udp->setIcon(0, ballIcon(0));
        // The service grid after a short scan of loopback addresses (refused at once).
        ServicePage* service = w->servicePage();
        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(fx->dir.path()); // service.log goes there
        QTimer::singleShot(0, [service] {
            ServiceChoiceDialog* d = service->serviceFrm();
            d->ChkB->click();
            d->ChkC->click();
            d->onOkPressed();
        });
        service->onServiceOptionPressed();
        service->EdtFromA->setValue(127);
        service->EdtFromD->setValue(1);
        service->EdtToD->setValue(4);
        service->onServiceScanPressed();
        QTRY_VERIFY_WITH_TIMEOUT(!service->scanRunning(), 30000);
        QTest::qWait(100);
        QDir::setCurrent(oldDir);
        w->singlePortPage()->MemoSPort->setPlainText(QStringLiteral("SSH-2.0-OpenSSH_9.2p1 Debian-2\n127.0.0.1:22 Connected."));
        QCoreApplication::processEvents();

        const char* names[] = {"ping", "all-port-scan", "single-port-scan", "service-scan"};
        for (QSize size : {builtSize(), QSize(1920, 1080)}) {
            w->resize(size);
            QCoreApplication::processEvents();
            const QString tag = size == builtSize() ? QStringLiteral("default") : QStringLiteral("1920x1080");
            for (int i = 0; i < 4; ++i) {
                w->tabStrip()->tabs()[size_t(i)]->choose();
                QCoreApplication::processEvents();
                QVERIFY(w->grab().save(out + QStringLiteral("/%1-%2%3.png").arg(QLatin1String(names[i]), tag, scale)));
            }
        }

        NetStatSheets* sheets = w->netStatSheets();
        w->NetworkStatistics1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(sheets));
        sheets->onShowSheetsPressed();
        sheets->onSheetsClosePressed();
        const QPalette light = QApplication::style()->standardPalette();
        for (auto [palette, tag] : {std::pair{light, "light"}, std::pair{darkPalette(), "dark"}}) {
            sheets->setPalette(palette);
            for (int sheet : {4, 5}) {
                sheets->setCurrentIndex(sheet);
                // A selected row, so its colours are in the picture too.
                QTableWidget* grid = sheet == 4 ? sheets->TCPGrid : sheets->UDPGrid;
                if (grid->rowCount() > 1) grid->selectRow(1);
                QCoreApplication::processEvents();
                QVERIFY(sheets->grab().save(out + QStringLiteral("/netstat-%1-%2%3.png")
                                                      .arg(sheet == 4 ? "tcp" : "udp", QLatin1String(tag), scale)));
            }
        }
        qInfo("screenshots in %s", qPrintable(out));
    }
};

QTEST_MAIN(WindowGrowthTest)
#include "window_growth_test.moc"
