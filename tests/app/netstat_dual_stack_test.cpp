// The endpoint sheets in a network namespace of the test's own, holding the
// IPv4 and IPv6 sockets of dual_stack_sockets.h: the grids list both
// families as the tables read them, every address shows in full in the
// window as built, and a header click orders an address column IPv4 first,
// then IPv6, each by value.
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "cut_cell_tips.h"
#include "gui_fixture.h"
#include "netstat_sheets.h"
#include "support/dual_stack_sockets.h"
#include "support/netns.h"

using namespace corvane;
using namespace corvane::test;

namespace {

bool g_isolated = false;
DualStackSockets* g_sockets = nullptr;

QStringList column(QTableWidget* grid, int c) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r) texts << (grid->item(r, c) ? grid->item(r, c)->text() : "<none>");
    return texts;
}

QStringList texts(const StringList& list) {
    QStringList out;
    for (const std::string& s : list) out << QString::fromStdString(s);
    return out;
}

} // namespace

class NetStatDualStackTest : public QObject {
    Q_OBJECT

    GuiFixture fixture;
    std::unique_ptr<MainWindow> w;
    NetStatSheets* sheets = nullptr;

    void open(bool tcp) {
        w->NetworkStatistics1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(sheets));
        sheets->setCurrentWidget(tcp ? sheets->TabSheet1 : sheets->TabSheet2);
        QTest::mouseClick(tcp ? sheets->BtnTcpNetStat : sheets->Button2, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Every cell of the grid shows its whole text, and the grid needs no
    // horizontal scrolling: nothing is cut.
    void verifyNothingCut(QTableWidget* grid) {
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QModelIndex index = grid->model()->index(r, c);
                QVERIFY2(!CutCellTips::isCut(grid, index), qPrintable(grid->item(r, c)->text()));
            }
        QVERIFY(!grid->horizontalScrollBar()->isVisible());
    }

private slots:
    void initTestCase() {
        if (!g_isolated) QSKIP("no network namespace of the test's own");
        QVERIFY2(g_sockets && g_sockets->error().empty(), g_sockets ? g_sockets->error().c_str() : "no sockets");
    }
    void init() {
        w = fixture.makeWindow();
        w->show();
        sheets = w->netStatSheets();
    }
    void cleanup() { w.reset(); }

    void gridsListBothFamiliesAsTheTablesReadThem() {
        StringList la, lp, ra, rp, st;
        ReadTcpTable(&la, &lp, &ra, &rp, &st);
        QCOMPARE(la.size(), size_t(17));
        open(true);
        QTableWidget* tcp = sheets->TCPGrid;
        QCOMPARE(tcp->rowCount(), 17);
        for (auto [c, list] : {std::pair{0, &la}, {1, &lp}, {2, &ra}, {3, &rp}, {4, &st}})
            QCOMPARE(column(tcp, c), texts(*list));
        // IPv4 first, the dual-stack socket's IPv4 connection among them; then IPv6.
        QCOMPARE(column(tcp, 0).mid(2, 3), QStringList({"127.  0.  0.  1", "127.  0.  0.  1", "127.  0.  0.  2"}));
        QCOMPARE(column(tcp, 0).mid(5, 2), QStringList({"::", "::"}));
        QCOMPARE(column(tcp, 0).last(), QStringLiteral("fe80::2%cv1"));
        verifyNothingCut(tcp);

        ReadUdpTable(&la, &lp);
        open(false);
        QCOMPARE(column(sheets->UDPGrid, 0), texts(la));
        QCOMPARE(column(sheets->UDPGrid, 0),
                 QStringList({"127.  0.  0.  1", "::", "::", "::1", "fd00::1", "fe80::1%cv0"}));
        verifyNothingCut(sheets->UDPGrid);
    }

    // As built, an address column takes the longest IPv6 text (45
    // characters) and a link-local address with the longest interface name.
    void addressColumnsFitAnyAddress() {
        for (QTableWidget* grid : {sheets->TCPGrid, sheets->UDPGrid}) {
            const QFontMetrics metrics = grid->fontMetrics();
            for (int c : grid == sheets->TCPGrid ? QList<int>{0, 2} : QList<int>{0})
                for (const char* widest : {"ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255",
                                           "fe80::ffff:ffff:ffff:ffff%wlx00e04c36a3f8"})
                    QVERIFY2(grid->columnWidth(c) > metrics.horizontalAdvance(QLatin1String(widest)),
                             qPrintable(grid->objectName() + QString::number(c)));
        }
        // The window as first opened still shows every column in full.
        w->NetworkStatistics1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(sheets));
        for (QTableWidget* grid : {sheets->TCPGrid, sheets->UDPGrid}) {
            int columns = 0;
            for (int c = 0; c < grid->columnCount(); ++c) columns += grid->columnWidth(c);
            QVERIFY2(grid->viewport()->width() >= columns, qPrintable(grid->objectName()));
        }
    }

    void headerClickSortsAddressesOfBothFamiliesByValue() {
        open(true);
        QTableWidget* tcp = sheets->TCPGrid;
        QHeaderView* header = tcp->horizontalHeader();
        auto clickHeader = [&](int section) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
            QCOMPARE(header->sortIndicatorSection(), section);
        };
        auto ascending = [&](QStringList texts) {
            if (header->sortIndicatorOrder() == Qt::DescendingOrder) std::reverse(texts.begin(), texts.end());
            return texts;
        };
        // Local addresses: the table's own order already, so one way the
        // column reads as read, the other way backwards.
        const QStringList asRead = column(tcp, 0);
        clickHeader(0);
        QCOMPARE(ascending(column(tcp, 0)), asRead);
        clickHeader(0);
        QCOMPARE(ascending(column(tcp, 0)), asRead);

        // Remote addresses: IPv4 before IPv6, each by value; the accepted
        // IPv4 connection of the dual-stack listener among the IPv4 ones.
        clickHeader(2);
        QCOMPARE(ascending(column(tcp, 2)),
                 QStringList({"  0.  0.  0.  0", "127.  0.  0.  1", "127.  0.  0.  1", "127.  0.  0.  1",
                              "127.  0.  0.  2", "::", "::", "::", "::", "::1", "::1", "fd00::1", "fd00::1",
                              "fd00::2", "fd00::2", "fe80::1%cv1", "fe80::2%cv0"}));
    }

    // The picture of the TCP sheet, both families in it, at the window's
    // first size: to $CORVANE_SCREENSHOT_DIR when set, else the temporary folder.
    void screenshotOfTheDualStackSheet() {
        open(true);
        verifyNothingCut(sheets->TCPGrid);
        QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty()) out = QDir::tempPath();
        const QString file = QDir(out).filePath(QStringLiteral("corvane-netstat-dual-stack.png"));
        QVERIFY(sheets->grab().save(file));
        qInfo("screenshot in %s", qPrintable(file));
    }
};

int main(int argc, char** argv) {
    // Before any thread exists, so every thread of the test shares it.
    g_isolated = enterPrivateNetwork();
    std::unique_ptr<DualStackSockets> sockets;
    if (g_isolated) sockets = std::make_unique<DualStackSockets>();
    g_sockets = sockets.get();
    QApplication app(argc, argv);
    NetStatDualStackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "netstat_dual_stack_test.moc"
