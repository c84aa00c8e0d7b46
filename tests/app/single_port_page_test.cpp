// The Single Port Scan page against loopback peers under the offscreen
// platform: Connect goes to the coordinator, whose job reports back through
// the outlet to the page.
#include <atomic>
#include <string>
#include <thread>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "all_port_page.h"
#include "gui_fixture.h"
#include "image_button.h"
#include "loopback_peers.h"
#include "single_port_page.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Accepts one connection, sends `greeting` (nothing when empty) and
// notes when the client closes; `closeNow` ends the connection from here.
struct Peer {
    Listener listener{"127.0.0.1", 0};
    std::string greeting;
    std::atomic<int> accepted{0};
    std::atomic<bool> clientClosed{false};
    std::atomic<bool> closeNow{false};
    std::jthread thread;

    explicit Peer(std::string text, int connections = 1) : greeting(std::move(text)) {
        thread = std::jthread([this, connections](std::stop_token stop) {
            for (int n = 0; n < connections && !stop.stop_requested(); ++n) {
                pollfd l{listener.fd, POLLIN, 0};
                while (!stop.stop_requested() && ::poll(&l, 1, 20) != 1) {}
                if (stop.stop_requested()) return;
                const int c = ::accept(listener.fd, nullptr, nullptr);
                ++accepted;
                if (!greeting.empty()) ::send(c, greeting.data(), greeting.size(), MSG_NOSIGNAL);
                char buf[256];
                while (!stop.stop_requested()) {
                    if (closeNow.exchange(false)) break;
                    pollfd p{c, POLLIN, 0};
                    if (::poll(&p, 1, 20) == 1 && ::recv(c, buf, sizeof buf, 0) <= 0) {
                        if (n == connections - 1) clientClosed = true;
                        break;
                    }
                }
                ::close(c);
            }
        });
    }
};

// The memo's entries, newest first, line ends as received.
QStringList entries(SinglePortPage* page) {
    QStringList out;
    for (const QString& e : page->entries()) out << e;
    return out;
}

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

const QRegularExpression kBanner(QStringLiteral("^\\*{5} \\S.* \\*{20}$"));

} // namespace

class SinglePortPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> window;
    SinglePortPage* page = nullptr;

    void connectTo(int port, const QString& portText = {}, const QString& host = QStringLiteral("127.0.0.1")) {
        page->EdtSPortIP->setText(host);
        page->EdtSPort->setText(portText.isEmpty() ? QString::number(port) : portText);
        click(page->ImgConnect);
    }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        window = fx->makeWindow();
        page = window->singlePortPage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        page->raise();
    }
    void cleanup() {
        window.reset();
        fx.reset();
    }

    // A greeting is shown as it came, or up to its first zero byte, and
    // the client closes at once; the port box is rewritten as its number.
    void firstDataThenTheClientCloses() {
        struct Case { std::string sent; QString shown; QString host; };
        const Case cases[] = {
            {"220 corvane test ready\r\n", QStringLiteral("220 corvane test ready\r\n"), QStringLiteral("127.0.0.1")},
            // A host name is looked up once, off the UI thread.
            {std::string("abc\0def", 7), QStringLiteral("abc"), QStringLiteral("localhost")},
        };
        for (const Case& c : cases) {
            Peer peer(c.sent);
            QVERIFY(peer.listener.ok());
            const QString port = QString::number(peer.listener.port);
            const qsizetype before = page->entries().size();
            connectTo(peer.listener.port, QStringLiteral(" 0") + port, c.host);
            QTRY_COMPARE(page->EdtSPort->text(), port); // a name is looked up first, off the UI thread
            QTRY_VERIFY_WITH_TIMEOUT(page->entries().size() == size_t(before + 5), 20000);
            const QStringList got = entries(page).mid(0, 5);
            QCOMPARE(got.mid(0, 4), (QStringList{QStringLiteral("Disconnected"), c.shown,
                                                 QStringLiteral("Port:") + port + QStringLiteral("=>Connect OK"),
                                                 QStringLiteral("Port:") + port + QStringLiteral(" Connecting...")}));
            QVERIFY2(kBanner.match(got[4]).hasMatch(), qPrintable(got[4]));
            QVERIFY(!page->connectionActive());
            QTRY_VERIFY_WITH_TIMEOUT(peer.clientClosed.load(), 20000);
        }
        // The memo shows the newest entry on top, the peer's line end as the memo's own.
        QVERIFY(page->MemoSPort->toPlainText().startsWith(QStringLiteral("Disconnected\nabc\nPort:")));
        if (qEnvironmentVariableIsSet("CORVANE_PICTURE_DIR"))
            window->grab().save(qEnvironmentVariable("CORVANE_PICTURE_DIR") + QStringLiteral("/single_port_greeting.png"));
    }

    // A port without a listener: the refusal lines above the attempt's, in
    // order; a Connect also ends a running all-port scan.
    void refusedPort() {
        int closedPort = 0;
        {
            Listener gone("127.0.0.1", 0);
            closedPort = gone.port;
        }
        AllPortPage* allPorts = window->allPortPage();
        allPorts->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
        allPorts->onAllPortScanPressed();
        connectTo(closedPort);
        QVERIFY(!allPorts->scanActive());
        const QString p = QString::number(closedPort);
        QTRY_VERIFY_WITH_TIMEOUT(page->entries().size() == 5, 20000);
        QCOMPARE(entries(page).mid(0, 4),
                 (QStringList{QStringLiteral("Error ..."), QStringLiteral("Port:") + p + QStringLiteral("=>10061"),
                              QStringLiteral("Connection refused"), QStringLiteral("Port:") + p + QStringLiteral(" Connecting...")}));
        QVERIFY(kBanner.match(entries(page)[4]).hasMatch());
        // A failed attempt still counts as active: the next Connect says "Disconnected".
        QVERIFY(page->connectionActive());
        connectTo(closedPort);
        QTRY_VERIFY_WITH_TIMEOUT(page->entries().size() == 11, 20000);
        QCOMPARE(entries(page)[4], QStringLiteral("Disconnected"));
        QVERIFY(kBanner.match(entries(page)[5]).hasMatch());
    }

    // A silent peer keeps the connection open; Connect closes it first
    // ("Disconnected" after the new banner), and a close by the peer ends
    // the new one with "Disconnected".
    void connectWhileActiveAndPeerClose() {
        Peer peer("", 2);
        QVERIFY(peer.listener.ok());
        const QString p = QString::number(peer.listener.port);
        const QString ok = QStringLiteral("Port:") + p + QStringLiteral("=>Connect OK");
        const QString connecting = QStringLiteral("Port:") + p + QStringLiteral(" Connecting...");
        connectTo(peer.listener.port);
        QTRY_VERIFY_WITH_TIMEOUT(page->connectionState() == SinglePortClient::State::Connected, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(peer.accepted == 1, 20000);
        QTest::qWait(50); // nothing arrives, so nothing changes
        QCOMPARE(page->entries().size(), size_t(3));

        connectTo(peer.listener.port);
        QTRY_VERIFY_WITH_TIMEOUT(page->connectionState() == SinglePortClient::State::Connected, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(peer.accepted == 2, 20000);
        QStringList got = entries(page);
        QCOMPARE(got.size(), 7);
        QCOMPARE(got.mid(0, 3), (QStringList{ok, connecting, QStringLiteral("Disconnected")}));
        QVERIFY(kBanner.match(got[3]).hasMatch());
        QCOMPARE(got.mid(4, 2), (QStringList{ok, connecting}));

        peer.closeNow = true;
        QTRY_VERIFY_WITH_TIMEOUT(page->entries().size() == 8, 20000);
        QCOMPARE(entries(page)[0], QStringLiteral("Disconnected"));
        QCOMPARE(page->connectionState(), SinglePortClient::State::PeerClosed);

        if (qEnvironmentVariableIsSet("CORVANE_PICTURE_DIR"))
            window->grab().save(qEnvironmentVariable("CORVANE_PICTURE_DIR") + QStringLiteral("/single_port_page.png"));
    }

    // A connect the peer never answers would wait about 21 s; closing the
    // window ends it at once, and nothing more of it reaches the memo.
    void closeDuringASilentConnect() {
        SilentListener silent("127.0.0.1", 0);
        QVERIFY(silent.ok());
        connectTo(silent.listener.port);
        const QString connecting = QStringLiteral("Port:") + QString::number(silent.listener.port) +
                                   QStringLiteral(" Connecting...");
        QCOMPARE(entries(page).mid(0, 1), QStringList{connecting});
        QTest::qWait(50);
        QCOMPARE(page->connectionState(), SinglePortClient::State::Connecting);
        QElapsedTimer took;
        took.start();
        window->close();
        QVERIFY2(took.elapsed() < 5000, "the close waited for the connect time-out");
        QTest::qWait(50);
        QCOMPARE(page->entries().size(), size_t(2));
    }

    // A host that does not resolve: "Input error!" and no banner; a port
    // that is no number: the banner and nothing more.
    void refusedInput() {
        page->EdtSPortIP->setText(QString());
        page->EdtSPort->setText(QStringLiteral("80"));
        page->onConnectPressed();
        QTRY_VERIFY(!fx->prompter.messages().empty()); // its box follows the batch
        QCOMPARE(fx->prompter.messages().back(), std::string("Input error!"));
        QVERIFY(page->entries().empty());

        page->EdtSPortIP->setText(QStringLiteral("127.0.0.1"));
        page->EdtSPort->setText(QStringLiteral("8x"));
        page->onConnectPressed();
        QCOMPARE(page->entries().size(), size_t(1));
        QVERIFY(kBanner.match(page->entries()[0]).hasMatch());
        QCOMPARE(page->EdtSPort->text(), QStringLiteral("8x"));
        QVERIFY(!page->connectionActive());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SinglePortPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "single_port_page_test.moc"
