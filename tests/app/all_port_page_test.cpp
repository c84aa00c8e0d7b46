// The All Port Scan page driving the real scans of 127.0.0.1 under the
// offscreen platform. The process moves into a network namespace of its
// own first (loopback only), so the only listeners are the ones opened
// here; without the namespace the checks keep to ports this test owns.
#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include "all_port_page.h"
#include "find_computer_animation.h"
#include "gui_fixture.h"
#include "support/netns.h"
#include "probes/address.h"
#include "scan/port_tables.h"
#include "single_port_page.h"

using namespace corvane;
using namespace corvane::test;

namespace {

bool g_isolated = false;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int boundPort(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// A socket bound to the first free port of [lo, hi] (0, 0: any port).
int bindIn(int type, int lo, int hi) {
    for (int port = lo; port <= hi; ++port) {
        int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        ::close(fd);
    }
    return -1;
}

struct TcpListener {
    int fd = -1;
    int port = 0;
    TcpListener(int lo = 0, int hi = 0) {
        fd = bindIn(SOCK_STREAM, lo, hi);
        if (fd >= 0 && ::listen(fd, 512) == 0) port = boundPort(fd);
    }
    ~TcpListener() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // The scan's connect has reached this listener (it waits to be accepted).
    bool waitConnected(int ms) {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, ms) == 1;
    }
};

// Answers each datagram with `reply` (nothing when empty); `heard` counts them.
struct UdpResponder {
    int fd = -1;
    int port = 0;
    std::string reply;
    std::atomic<int> heard{0};
    std::jthread thread;
    UdpResponder(std::string answer, int lo = 0, int hi = 0) : reply(std::move(answer)) {
        fd = bindIn(SOCK_DGRAM, lo, hi);
        port = fd >= 0 ? boundPort(fd) : 0;
        thread = std::jthread([this](std::stop_token stop) {
            char buf[64];
            while (!stop.stop_requested()) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) != 1) continue;
                sockaddr_in from{};
                socklen_t len = sizeof from;
                if (::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len) < 0) continue;
                ++heard;
                if (!reply.empty())
                    ::sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
            }
        });
    }
    ~UdpResponder() {
        thread.request_stop();
        thread.join();
        if (fd >= 0) ::close(fd);
    }
};

std::vector<int> ports(const std::vector<PortRow>& rows) {
    std::vector<int> out;
    for (const PortRow& r : rows) out.push_back(r.port);
    return out;
}

std::set<int> portSet(const std::vector<PortRow>& rows) {
    auto v = ports(rows);
    return {v.begin(), v.end()};
}

// The list widget's rows as "port|state|desc", top to bottom.
QStringList widgetRows(QTreeWidget* list) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        out << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return out;
}

QStringList modelRows(const std::vector<PortRow>& rows) {
    QStringList out;
    for (const PortRow& r : rows)
        out << QString::number(r.port) + QLatin1Char('|') + QLatin1String(r.state()) + QLatin1Char('|') +
                   QString::fromStdString(r.desc);
    return out;
}

// Records every value a progress box shows, once per event-loop turn.
struct ProgressSampler {
    QLineEdit* box;
    QTimer timer;
    std::vector<int> values;
    explicit ProgressSampler(QLineEdit* b) : box(b) {
        QObject::connect(&timer, &QTimer::timeout, [this] { sample(); });
        timer.start(0);
    }
    void sample() {
        if (!box->text().isEmpty() && (values.empty() || values.back() != box->text().toInt()))
            values.push_back(box->text().toInt());
    }
};

} // namespace

class AllPortPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> window;
    AllPortPage* page = nullptr;

    // Start hands over what the scans have already reported when it stops
    // the monitor, so a scan with nothing to probe may settle before the
    // click returns.
    bool runToEnd() {
        QSignalSpy settled(page, &AllPortPage::scanSettled);
        page->onAllPortScanPressed();
        if (!settled.isEmpty()) return true;
        return page->scanActive() ? settled.wait(60000) : false;
    }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        window = fx->makeWindow();
        page = window->allPortPage();
        page->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
    }
    void cleanup() {
        window.reset();
        fx.reset();
    }

    // Exactly the ports opened here are listed, TCP with the trimmed
    // description, UDP with the stored one; the progress boxes count up to
    // 65535 and the animation ends with the scans.
    void scanListsTheOpenPortsWithTheirDescriptions() {
        TcpListener tcp1, tcp2;
        UdpResponder oneByte("x"), longer("a longer answer"), silent("");
        QVERIFY(tcp1.port && tcp2.port && oneByte.port && longer.port && silent.port);
        std::set<int> wantTcp{tcp1.port, tcp2.port}, wantUdp{oneByte.port, longer.port};
        // Well-known ports show the descriptions' blanks; only where no one else can hold them.
        std::unique_ptr<TcpListener> ftp;
        std::unique_ptr<UdpResponder> echo;
        if (g_isolated) {
            ftp = std::make_unique<TcpListener>(21, 21);
            echo = std::make_unique<UdpResponder>("e", 7, 7);
            QCOMPARE(ftp->port, 21);
            QCOMPARE(echo->port, 7);
            wantTcp.insert(21);
            wantUdp.insert(7);
        }

        ProgressSampler tcpProgress(page->EdtOfTCP), udpProgress(page->EdtOfUDP);
        QVERIFY(runToEnd());
        QVERIFY(!page->AniScanPort->isActive());

        const PortScanLists& lists = page->lists();
        if (g_isolated) {
            QCOMPARE(portSet(lists.tcpRows()), wantTcp);
            QCOMPARE(portSet(lists.udpRows()), wantUdp);
            QCOMPARE(lists.tcpRows().size(), wantTcp.size());
            QCOMPARE(lists.udpRows().size(), wantUdp.size());
        } else {
            for (int p : wantTcp) QVERIFY(portSet(lists.tcpRows()).count(p));
            for (int p : wantUdp) QVERIFY(portSet(lists.udpRows()).count(p));
            QVERIFY(!portSet(lists.udpRows()).count(silent.port));
        }
        QVERIFY(silent.heard > 0); // probed, never answered: not open
        for (const PortRow& r : lists.tcpRows()) {
            QVERIFY(r.open);
            QCOMPARE(r.desc, trimBlanks(std::string(TcpPortDesc(r.port))));
        }
        for (const PortRow& r : lists.udpRows()) QCOMPARE(r.desc, std::string(UdpPortDesc(r.port)));
        if (g_isolated) {
            QVERIFY(widgetRows(page->TcpListView).contains(QStringLiteral("21|Open|File Transfer [Control](FTP)")));
            QVERIFY(widgetRows(page->UdpListView).contains(QStringLiteral("7|Open| Echo ")));
        }
        // The widgets show the rows the report will be written from, newest selected.
        QCOMPARE(widgetRows(page->TcpListView), modelRows(lists.tcpRows()));
        QCOMPARE(widgetRows(page->UdpListView), modelRows(lists.udpRows()));
        QCOMPARE(page->TcpListView->currentItem(), page->TcpListView->topLevelItem(page->TcpListView->topLevelItemCount() - 1));
        QVERIFY(page->TcpListView->currentItem()->isSelected());

        QCOMPARE(page->EdtOfTCP->text(), QStringLiteral("65535"));
        QCOMPARE(page->EdtOfUDP->text(), QStringLiteral("65535"));
        QCOMPARE(page->EdtMaxPortTCP->text(), QStringLiteral("65535"));
        // Both boxes rose through intermediate values, never fell.
        tcpProgress.sample();
        udpProgress.sample();
        for (auto* seen : {&tcpProgress.values, &udpProgress.values}) {
            QVERIFY(seen->size() > 2);
            QVERIFY(std::is_sorted(seen->begin(), seen->end()));
            QCOMPARE(seen->back(), 65535);
        }
    }

    // An IPv6 host box (bare, in brackets): the scans reach ::1 and list
    // its listener, and no other port of the test's namespace.
    void ipv6HostBoxScansTheIPv6Host() {
        if (!g_isolated) QSKIP("needs a network namespace of its own");
        for (const char* host : {"::1", "[::1]"}) {
            const int listener = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in6 at{};
            at.sin6_family = AF_INET6;
            at.sin6_addr = in6addr_loopback;
            socklen_t len = sizeof at;
            QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(listener, 16) == 0);
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&at), &len);
            page->EdtPortIP->setText(QString::fromLatin1(host));
            const bool ended = runToEnd();
            ::close(listener);
            QVERIFY(ended);
            QVERIFY(fx->prompter.messages().empty());
            QCOMPARE(portSet(page->lists().tcpRows()), std::set<int>{ntohs(at.sin6_port)});
            QVERIFY(page->lists().udpRows().empty());
        }
    }

    // A scan that cannot open one socket shows the rows the lists make of
    // that (none under the default filter) and ends with a message that
    // says how many probes were never made and why.
    void outOfDescriptorsEndsWithAMessage() {
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        // The lowest free descriptor becomes the limit: no new one can be had.
        const int lowestFree = ::dup(0);
        QVERIFY(lowestFree >= 0);
        ::close(lowestFree);
        rlimit none = saved;
        none.rlim_cur = static_cast<rlim_t>(lowestFree);
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &none) == 0);
        QSignalSpy settled(page, &AllPortPage::scanSettled);
        page->onAllPortScanPressed();
        const bool ended = page->scanActive() && settled.wait(60000);
        ::setrlimit(RLIMIT_NOFILE, &saved);
        QVERIFY(ended);
        QVERIFY(page->lists().tcpRows().empty());
        QVERIFY(page->lists().udpRows().empty());
        QCOMPARE(page->EdtOfTCP->text(), QStringLiteral("65535"));
        QTRY_COMPARE(fx->prompter.messages().size(), size_t(1));
        QCOMPARE(fx->prompter.messages()[0],
                 std::string("131072 of the probes could not be made (65536 TCP, 65536 UDP): no socket could be "
                             "opened (Too many open files)"));
    }

    // Stop hands out no more ports: the animation ends at once, the probes
    // in flight finish and show their rows, then the scan ends and nothing
    // follows. A new Start cancels instead: the old
    // run's rows, queued while the event loop was held, are dropped.
    void stopLetsTheProbesInFlightEndAndRestartDropsTheOldRows() {
        for (const bool restart : {false, true}) {
            auto oldTcp = std::make_unique<TcpListener>(20000, 20100);
            auto oldUdp = std::make_unique<UdpResponder>("x", 20000, 20100);
            QVERIFY(oldTcp->port && oldUdp->port);
            const int oldTcpPort = oldTcp->port, oldUdpPort = oldUdp->port;

            page->onAllPortScanPressed();
            QVERIFY(page->scanActive());
            QVERIFY(oldTcp->waitConnected(20000));
            for (int i = 0; i < 6000 && oldUdp->heard == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            QVERIFY(oldUdp->heard > 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // let the scans report them

            oldTcp.reset();
            oldUdp.reset();
            if (!restart) {
                page->onAllPortScanStopPressed();
                QVERIFY(!page->AniScanPort->isActive());
                QTRY_VERIFY_WITH_TIMEOUT(!page->scanActive(), 30000);
                // Both listeners were passed before Stop: their rows are shown.
                QVERIFY(portSet(page->lists().tcpRows()).count(oldTcpPort));
                const int tcpRows = page->TcpListView->topLevelItemCount();
                const int udpRows = page->UdpListView->topLevelItemCount();
                const QString tcpProgress = page->EdtOfTCP->text(), udpProgress = page->EdtOfUDP->text();
                QTest::qWait(300);
                QCOMPARE(page->TcpListView->topLevelItemCount(), tcpRows);
                QCOMPARE(page->UdpListView->topLevelItemCount(), udpRows);
                QCOMPARE(page->EdtOfTCP->text(), tcpProgress);
                QCOMPARE(page->EdtOfUDP->text(), udpProgress);
            } else {
                TcpListener newTcp(21000, 21100);
                QVERIFY(newTcp.port);
                QVERIFY(runToEnd());
                const auto tcp = portSet(page->lists().tcpRows());
                QVERIFY(tcp.count(newTcp.port));
                QVERIFY(!tcp.count(oldTcpPort));
                QVERIFY(!portSet(page->lists().udpRows()).count(oldUdpPort));
                if (g_isolated) QCOMPARE(tcp, std::set<int>{newTcp.port});
                QCOMPARE(widgetRows(page->TcpListView), modelRows(page->lists().tcpRows()));
            }
        }
    }

    // Unchecking "Tcp Port" mid-scan passes the remaining ports over: a
    // listener above the point reached is never probed, yet the scan ends
    // with "65535" and the animation stops.
    void uncheckingTcpPortPassesTheRestOver() {
        page->ChkUdpPort->setChecked(false);
        TcpListener low(20000, 20100), high(64000, 64100);
        QVERIFY(low.port && high.port);
        QSignalSpy settled(page, &AllPortPage::scanSettled);
        page->onAllPortScanPressed();
        QVERIFY(page->AniScanPort->isActive());
        QVERIFY(low.waitConnected(20000));
        page->ChkTcpPort->setChecked(false);
        QVERIFY(settled.wait(60000));
        QVERIFY(!high.waitConnected(0));
        const auto tcp = portSet(page->lists().tcpRows());
        QVERIFY(tcp.count(low.port));
        QVERIFY(!tcp.count(high.port));
        QCOMPARE(page->EdtOfTCP->text(), QStringLiteral("65535"));
        QVERIFY(!page->AniScanPort->isActive());
        QVERIFY(page->EdtOfUDP->text().isEmpty());
        QCOMPARE(page->UdpListView->topLevelItemCount(), 0);
    }

    // A host that does not resolve shows "Input error!" and leaves the
    // earlier results and the idle animation alone; with both kinds
    // unchecked only the animation runs, until Stop.
    void startWithoutAScan() {
        page->ChkUdpPort->setChecked(false);
        TcpListener open;
        QVERIFY(runToEnd());
        const QStringList before = widgetRows(page->TcpListView);
        QVERIFY(!before.isEmpty());
        for (const QString& bad : {QString(), QStringLiteral("   "), QStringLiteral("999.1.1.1")}) {
            fx->prompter.clear();
            page->EdtPortIP->setText(bad);
            page->onAllPortScanPressed();
            // The refusal comes up the outlet; its box follows the batch.
            QTRY_COMPARE(fx->prompter.messages(), std::vector<std::string>{"Input error!"});
            QVERIFY(!page->AniScanPort->isActive());
            QVERIFY(!page->scanActive());
            QCOMPARE(widgetRows(page->TcpListView), before);
            QCOMPARE(page->EdtOfTCP->text(), QStringLiteral("65535"));
        }
        page->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
        page->ChkTcpPort->setChecked(false);
        page->onAllPortScanPressed();
        QVERIFY(page->AniScanPort->isActive());
        QTest::qWait(200);
        QVERIFY(page->AniScanPort->isActive());
        QCOMPARE(page->TcpListView->topLevelItemCount(), 0);
        QVERIFY(page->EdtOfTCP->text().isEmpty());
        page->onAllPortScanStopPressed();
        QVERIFY(!page->AniScanPort->isActive());
    }

    // A host text with a "/" tail is no address the scans can use: Start
    // says "Input error!" and starts nothing, instead of listing every port
    // closed without probing one.
    void hostTextWithASlashTailIsAnInputError() {
        std::size_t said = fx->prompter.messages().size();
        for (const QString& host : {QStringLiteral("127.0.0.1/x"), QStringLiteral("localhost/abc")}) {
            page->EdtPortIP->setText(host);
            page->onAllPortScanPressed();
            // A name is looked up off the UI thread; its refusal follows.
            QTRY_COMPARE(fx->prompter.messages().size(), said + 1);
            QVERIFY(!page->AniScanPort->isActive());
            QVERIFY(!page->scanActive());
            QCOMPARE(page->TcpListView->topLevelItemCount(), 0);
            QCOMPARE(page->UdpListView->topLevelItemCount(), 0);
            const auto messages = fx->prompter.messages();
            QCOMPARE(messages.back(), std::string("Input error!"));
            said = messages.size();
        }
    }

    // A click on a TCP row hands its port to the single-port page; a click
    // on a UDP row does nothing. Save writes port.log from the lists and
    // opens it; with a blank host box it does nothing.
    void rowClickAndSave() {
        TcpListener tcp;
        UdpResponder udp("x");
        std::unique_ptr<TcpListener> ssh;
        std::unique_ptr<UdpResponder> echo;
        if (g_isolated) { // rows with descriptions in the picture below
            ssh = std::make_unique<TcpListener>(22, 22);
            echo = std::make_unique<UdpResponder>("e", 7, 7);
        }
        QVERIFY(runToEnd());
        QTreeWidget* list = page->TcpListView;
        QLineEdit* sport = window->singlePortPage()->EdtSPort;
        sport->setText(QStringLiteral("80"));
        window->show();
        window->allPortPage()->raise();
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QString::number(tcp.port)) row = list->topLevelItem(i);
        QVERIFY(row);
        list->setCurrentItem(nullptr);
        list->clearSelection();
        list->scrollToItem(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(row).center());
        QCOMPARE(sport->text(), QString::number(tcp.port));

        QTreeWidget* udpList = page->UdpListView;
        QVERIFY(udpList->topLevelItemCount() > 0);
        sport->setText(QStringLiteral("80"));
        QTest::mouseClick(udpList->viewport(), Qt::LeftButton, {}, udpList->visualItemRect(udpList->topLevelItem(0)).center());
        QCOMPARE(sport->text(), QStringLiteral("80"));

        const QString oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(fx->dir.path()));
        const std::filesystem::path report = std::filesystem::path(fx->dir.path().toStdString()) / "port.log";
        page->EdtPortIP->setText(QStringLiteral("  "));
        page->onSaveToFilePressed();
        QVERIFY(!std::filesystem::exists(report));
        QVERIFY(fx->opener.opened().empty());

        // Save asks where, "port.log" in the working folder offered; cancelled, nothing is written.
        QStringList offered;
        page->setSaveAsker([&](const QString& suggested) {
            offered << suggested;
            return QString();
        });
        page->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
        page->onSaveToFilePressed();
        QVERIFY(!std::filesystem::exists(report));
        QCOMPARE(offered, QStringList({QString::fromStdString(report.string())}));
        page->setSaveAsker([](const QString& suggested) { return suggested; });
        page->onSaveToFilePressed();
        QDir::setCurrent(oldDir);
        QVERIFY(std::filesystem::exists(report));
        QCOMPARE(fx->opener.opened(), std::vector<std::string>{report.string()});
        std::ifstream in(report, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        QVERIFY(body.find("IP:127.0.0.1\r\n") != std::string::npos);
        const std::string tcpLine = "\r\n" + std::to_string(tcp.port) + ",Open," + row->text(2).toStdString() + "\r\n";
        QVERIFY(body.find(tcpLine) != std::string::npos);
        const std::string tcpTotal = "Total(Tcp Port):" + std::to_string(list->topLevelItemCount()) + "\r\n";
        const std::string udpTotal = "Total(Udp Port):" + std::to_string(udpList->topLevelItemCount()) + "\r\n";
        QVERIFY(body.find(tcpTotal) != std::string::npos);
        QVERIFY(body.find(udpTotal) != std::string::npos);

        // A picture of the page after a scan, for a person to look at.
        if (qEnvironmentVariableIsSet("CORVANE_PAGE_PICTURE"))
            page->grab().save(qEnvironmentVariable("CORVANE_PAGE_PICTURE"));
    }

    // Closing the window mid-scan stops the scans and joins them.
    void closeMidScan() {
        TcpListener tcp(20000, 20100);
        page->onAllPortScanPressed();
        QVERIFY(tcp.waitConnected(20000));
        QTest::qWait(20);
        window->close();
        QVERIFY(!page->scanActive());
        QTest::qWait(100); // anything still queued is dropped, not applied
        window.reset();
    }
};

int main(int argc, char** argv) {
    // Before any thread exists, so every thread of the test shares it.
    g_isolated = enterPrivateNetwork();
    if (!g_isolated) qWarning("no private network namespace: checking only the test's own ports");
    QApplication app(argc, argv);
    AllPortPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "all_port_page_test.moc"
