// The endpoint sheets under the offscreen platform: View > "Network
// Statistics" opens them in a window of their own, and each "Check" fills
// its grid with the sockets this test holds open on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include "gui_fixture.h"
#include "netstat_sheets.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kLoopback = QStringLiteral("127.  0.  0.  1");
const QString kNoAddress = QStringLiteral("  0.  0.  0.  0");

// A socket of the test's own, bound to 127.0.0.1 on an ephemeral port.
struct LoopbackSocket {
    int fd = -1;
    quint16 port = 0;
    explicit LoopbackSocket(int type) {
        fd = ::socket(AF_INET, type, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    explicit LoopbackSocket(int adopted, quint16 localPort) : fd(adopted), port(localPort) {}
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;
    ~LoopbackSocket() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

QString portText(quint16 port) { return QString::number(port).rightJustified(4); }

QStringList rowTexts(QTableWidget* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c) texts << (grid->item(row, c) ? grid->item(row, c)->text() : "<none>");
    return texts;
}

QStringList headerTexts(QTableWidget* grid) {
    QStringList texts;
    for (int c = 0; c < grid->columnCount(); ++c) texts << grid->horizontalHeaderItem(c)->text();
    return texts;
}

int findRow(QTableWidget* grid, const QStringList& texts) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (rowTexts(grid, r) == texts) return r;
    return -1;
}

} // namespace

class NetStatSheetsTest : public QObject {
    Q_OBJECT

    GuiFixture fixture;
    std::unique_ptr<MainWindow> w;
    NetStatSheets* sheets = nullptr;

    void openFromMenu() { w->NetworkStatistics1->trigger(); }

private slots:
    void init() {
        w = fixture.makeWindow();
        w->show();
        sheets = w->netStatSheets();
    }
    void cleanup() { w.reset(); }

    void menuOpensTheTwoSheetsInAWindow() {
        QCOMPARE(w->View1->title(), QStringLiteral("&View"));
        QCOMPARE(w->View1->actions().front(), w->NetworkStatistics1);
        QCOMPARE(w->NetworkStatistics1->text(), QStringLiteral("Network Statistics"));
        // View sits between the two menus the window always had.
        QCOMPARE(w->menuBar()->actions(),
                 QList<QAction*>({w->File1->menuAction(), w->View1->menuAction(), w->Help1->menuAction()}));
        QVERIFY(sheets->isHidden());

        openFromMenu();
        QVERIFY(sheets->isVisible());
        QVERIFY(sheets->isWindow());
        QCOMPARE(sheets->windowTitle(), QStringLiteral("Network Statistics"));
        QCOMPARE(sheets->currentWidget(), sheets->TabSheet1);
        QStringList visibleTabs;
        for (int i = 0; i < sheets->count(); ++i)
            if (sheets->isTabVisible(i)) visibleTabs << sheets->tabText(i);
        QCOMPARE(visibleTabs, QStringList({"Tcp NetStat", "Udp NetStat"}));
        // Both grids show their whole width beside the Check button.
        for (QTableWidget* grid : {sheets->TCPGrid, sheets->UDPGrid}) {
            int columns = 0;
            for (int c = 0; c < grid->columnCount(); ++c) columns += grid->columnWidth(c);
            QVERIFY2(grid->viewport()->width() >= columns, qPrintable(grid->objectName()));
        }
        // The headers show before the first Check; nothing is read on opening.
        QCOMPARE(headerTexts(sheets->TCPGrid), QStringList({"LOCAL IP", "PORT", "REMOTE  IP", "PORT", "STATE"}));
        QCOMPARE(headerTexts(sheets->UDPGrid), QStringList({"LOCAL IP", "PORT"}));
        QCOMPARE(sheets->TCPGrid->rowCount(), 0);
        QCOMPARE(sheets->UDPGrid->rowCount(), 0);

        // Closing only hides it; the item brings the same window back.
        sheets->close();
        QVERIFY(sheets->isHidden());
        QVERIFY(w->isVisible());
        openFromMenu();
        QVERIFY(sheets->isVisible());
        QCOMPARE(w->findChildren<NetStatSheets*>().size(), 1);
    }

    void tcpCheckListsOurListenerAndConnection() {
        LoopbackSocket listener(SOCK_STREAM);
        QVERIFY(listener.port != 0);
        QCOMPARE(::listen(listener.fd, 4), 0);
        LoopbackSocket client(SOCK_STREAM);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(listener.port);
        QCOMPARE(::connect(client.fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
        LoopbackSocket server(::accept(listener.fd, nullptr, nullptr), listener.port);
        QVERIFY(server.fd >= 0);

        openFromMenu();
        QTest::mouseClick(sheets->BtnTcpNetStat, Qt::LeftButton);
        QTableWidget* grid = sheets->TCPGrid;
        QCOMPARE(headerTexts(grid), QStringList({"LOCAL IP", "PORT", "REMOTE  IP", "PORT", "STATE"}));
        const QString L = portText(listener.port), C = portText(client.port);
        const int listening = findRow(grid, {kLoopback, L, kNoAddress, "LOOPBACK", "listening"});
        const int accepted = findRow(grid, {kLoopback, L, kLoopback, C, "established"});
        const int connecting = findRow(grid, {kLoopback, C, kLoopback, L, "established"});
        QVERIFY2(listening >= 0 && accepted >= 0 && connecting >= 0,
                 qPrintable(QStringLiteral("rows %1 %2 %3").arg(listening).arg(accepted).arg(connecting)));
        // Sorted by local address and port, then remote address and port.
        QVERIFY(accepted > listening);
        QCOMPARE(connecting < listening, client.port < listener.port);
        QCOMPARE(grid->rowSpan(listening, 0), 1);

        // A second Check reads afresh: the closed listener's row goes, a new one comes.
        server.close();
        client.close();
        listener.close();
        LoopbackSocket second(SOCK_STREAM);
        QCOMPARE(::listen(second.fd, 1), 0);
        QTest::mouseClick(sheets->BtnTcpNetStat, Qt::LeftButton);
        QCOMPARE(findRow(grid, {kLoopback, L, kNoAddress, "LOOPBACK", "listening"}), -1);
        const int fresh = findRow(grid, {kLoopback, portText(second.port), kNoAddress, "LOOPBACK", "listening"});
        QVERIFY(fresh >= 0);
        // Every entry has its row, the last one too.
        QVERIFY(grid->item(grid->rowCount() - 1, 4));
        QVERIFY(!grid->item(grid->rowCount() - 1, 4)->text().isEmpty());
    }

    void udpCheckListsOurSocket() {
        LoopbackSocket udp(SOCK_DGRAM);
        QVERIFY(udp.port != 0);
        openFromMenu();
        sheets->setCurrentWidget(sheets->TabSheet2);
        QTest::mouseClick(sheets->Button2, Qt::LeftButton);
        QCOMPARE(headerTexts(sheets->UDPGrid), QStringList({"LOCAL IP", "PORT"}));
        QVERIFY(findRow(sheets->UDPGrid, {kLoopback, portText(udp.port)}) >= 0);

        udp.close();
        QTest::mouseClick(sheets->Button2, Qt::LeftButton);
        QCOMPARE(findRow(sheets->UDPGrid, {kLoopback, portText(udp.port)}), -1);
    }

    // Tables the kernel will not hand this test on demand: empty ones and a
    // failed read, formatted by the same code the readers use.
    void emptyTablesAndFailedReads_data() {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<QStringList>>("rows");
        const QString denied = QString::fromStdString(std::system_category().message(EACCES));
        QTest::newRow("tcp empty: header only") << true << 0 << QList<QStringList>{};
        QTest::newRow("udp empty: no entries.") << false << 0 << QList<QStringList>{{"no entries.", ""}};
        QTest::newRow("tcp read fails") << true << EACCES << QList<QStringList>{{denied, "", "", "", ""}};
        QTest::newRow("udp read fails") << false << EACCES << QList<QStringList>{{denied, ""}};
    }
    void emptyTablesAndFailedReads() {
        QFETCH(bool, tcp);
        QFETCH(int, error);
        QFETCH(QList<QStringList>, rows);
        sheets->setTableReaders(
            [error](StringList* la, StringList* lp, StringList* ra, StringList* rp, StringList* st) {
                FillTcpLists(error, {}, *la, *lp, *ra, *rp, *st);
            },
            [error](StringList* la, StringList* lp) { FillUdpLists(error, {}, *la, *lp); });
        openFromMenu();
        QTableWidget* grid = tcp ? sheets->TCPGrid : sheets->UDPGrid;
        QPushButton* check = tcp ? sheets->BtnTcpNetStat : sheets->Button2;
        sheets->setCurrentWidget(tcp ? sheets->TabSheet1 : sheets->TabSheet2);
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(grid->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(rowTexts(grid, r), rows[r]);
            // A message row reads across the whole grid.
            QCOMPARE(grid->columnSpan(r, 0), grid->columnCount());
        }
        QCOMPARE(headerTexts(grid).first(), QStringLiteral("LOCAL IP"));

        // Back to the kernel's table: no span of the message row is left over.
        sheets->setTableReaders(
            [](StringList* la, StringList* lp, StringList* ra, StringList* rp, StringList* st) {
                ReadTcpTable(la, lp, ra, rp, st);
            },
            [](StringList* la, StringList* lp) { ReadUdpTable(la, lp); });
        LoopbackSocket held(tcp ? SOCK_STREAM : SOCK_DGRAM);
        if (tcp) QCOMPARE(::listen(held.fd, 1), 0);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(grid->rowCount() >= 1);
        QCOMPARE(grid->columnSpan(0, 0), 1);
    }

    // The picture of both sheets, filled, for a person to look at: to
    // $CORVANE_SCREENSHOT_DIR when set, else to the temporary folder.
    void screenshotOfBothSheets() {
        LoopbackSocket listener(SOCK_STREAM);
        QCOMPARE(::listen(listener.fd, 1), 0);
        LoopbackSocket udp(SOCK_DGRAM);
        openFromMenu();
        QTest::mouseClick(sheets->BtnTcpNetStat, Qt::LeftButton);
        const QPixmap tcpShot = sheets->grab();
        sheets->setCurrentWidget(sheets->TabSheet2);
        QTest::mouseClick(sheets->Button2, Qt::LeftButton);
        const QPixmap udpShot = sheets->grab();
        QImage both(tcpShot.width() + udpShot.width() + 10, qMax(tcpShot.height(), udpShot.height()),
                    QImage::Format_ARGB32);
        both.fill(Qt::white);
        QPainter paint(&both);
        paint.drawPixmap(0, 0, tcpShot);
        paint.drawPixmap(tcpShot.width() + 10, 0, udpShot);
        paint.end();
        QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty()) out = QDir::tempPath();
        const QString file = QDir(out).filePath(QStringLiteral("corvane-netstat-sheets.png"));
        QVERIFY(both.save(file));
        qInfo("screenshot in %s", qPrintable(file));
    }
};

QTEST_MAIN(NetStatSheetsTest)
#include "netstat_sheets_test.moc"
