// The host options dialog under the offscreen platform, on the real
// settings store in a temporary folder: opening from the tree, the input
// rules, OK and its checks, the monitor pause, test mails to a real SMTP
// server on loopback, and where the passwords go.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QPainter>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include "gui_fixture.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "monitor/alert_channels.h"
#include "monitor/smtp_alert_mailer.h"
#include "main_window.h"
#include "real_smtp_server.h"
#include "skin_picture.h"
#include "support/test_ca.h"
#include "host_options_dialog.h"
#include "monitor/host_parents.h"

using namespace corvane;
using namespace corvane::test;

namespace {

const QString kHost = QStringLiteral("10.0.0.7");
const std::string kUser = "ops@example.org";
const std::string kPassword = "fixture pass: 7%x!";

// A stand-in for the monitor run of the main window.
struct FakeMonitor {
    bool running = false;
    int stops = 0;
    int starts = 0;
    int rebuilds = 0;
    HostOptionsLinks links() {
        return {[this] { return running; }, [this] { ++stops; running = false; },
                [this] { ++starts; running = true; }, [this] { ++rebuilds; },
                {}, {}}; // test mails: see mailDialog()
    }
};

// A loopback port: listening (connects complete, no greeting ever comes)
// or closed (connects are refused).
struct LoopbackPort {
    int fd = -1;
    std::uint16_t port = 0;
    explicit LoopbackPort(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (listening) {
            ::listen(fd, 4);
        } else {
            ::close(fd);
            fd = -1;
        }
    }
    ~LoopbackPort() {
        if (fd >= 0) ::close(fd);
    }
};

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

class HostOptionsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    FakeMonitor monitor;
    std::unique_ptr<MainWindow> window; // the test mails' coordinator, made when needed

    std::unique_ptr<HostOptionsDialog> dialog(const QString& host = kHost, std::optional<HostOptionsLinks> links = {}) {
        auto d = std::make_unique<HostOptionsDialog>(*fx->context, host, links ? std::move(*links) : monitor.links());
        d->prepareMode(std::nullopt);
        d->show();
        d->activateWindow();
        if (!QTest::qWaitForWindowExposed(d.get())) qWarning("dialog not exposed");
        return d;
    }

    // A dialog whose test mails are jobs of a real window's coordinator,
    // which hands each result to it as the window does for the dialog it
    // opens; the monitor stays the stand-in, which counts stops and starts.
    std::unique_ptr<HostOptionsDialog> mailDialog() {
        if (!window) window = fx->makeWindow();
        const HostOptionsLinks real = HostOptionsDialog::linksOf(*window);
        HostOptionsLinks links = monitor.links();
        links.startTestMail = real.startTestMail;
        links.cancelTestMail = real.cancelTestMail;
        auto d = dialog(kHost, std::move(links));
        connect(window.get(), &MainWindow::testMailDone, d.get(), &HostOptionsDialog::testMailDone);
        return d;
    }

    // Switches a group on as the operator does and fills every box.
    static void fill(HostOptionsDialog& d, int index, const QString& smtpHost, const QString& port, const QString& user,
                     const QString& password = {}) {
        HostOptionsDialog::Group& g = d.groups[index];
        if (!g.ChkEmail->isChecked()) press(g.ChkEmail);
        g.EdtFailure->setText(QStringLiteral("3"));
        g.EdtSmtpHost->setText(smtpHost);
        g.EdtSmtpPort->setText(port);
        g.EdtUserID->setText(user);
        g.EdtPassword->setText(password);
        g.EdtSubject->setText(QStringLiteral("server error"));
        g.EdtMessage->setText(QStringLiteral("host does not answer"));
    }

    // The operator's way: point at the button (a move the widget sees),
    // press and release.
    static void click(ImageButton* b) {
        QTest::mouseMove(b, QPoint(2, 2));
        QTest::mouseMove(b, b->rect().center());
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
    }

    // The test mail is a job of the coordinator: waits for its result to be shown.
    static bool testMailEnds(HostOptionsDialog& d) {
        return QTest::qWaitFor([&d] { return !d.testUnderWay(); }, 30000);
    }

    // A click on the indicator of a check box or radio button.
    static void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

    std::map<std::string, std::string> alertKey(const QString& host = kHost) {
        std::map<std::string, std::string> m;
        for (auto& [k, v] : fx->settings->values(hostAlertKey(host.toStdString()))) m[k] = v;
        return m;
    }

private slots:
    // The parent list offers the other hosts; a choice is stored with the
    // host, a cycle is refused with its reason and the dialog stays open,
    // "(none)" takes it away, and a host with nothing else keeps no key.
    void parentIsChosenFromTheOtherHostsAndACycleIsRefused() {
        for (const char* h : {"10.0.0.7", "10.0.0.8", "10.0.0.9"}) fx->settings->writeValue(hostListKey(), h, "");
        auto d = dialog();
        QStringList offered;
        for (int i = 0; i < d->channels.CboParent->count(); ++i) offered << d->channels.CboParent->itemText(i);
        QCOMPARE(offered, QStringList({"(none)", "10.0.0.8", "10.0.0.9"}));
        d->channels.CboParent->setCurrentIndex(1);
        click(d->ImgOK);
        QVERIFY(!d->isVisible());
        QCOMPARE(parentOf(*fx->settings, "10.0.0.7"), std::optional<std::string>("10.0.0.8"));

        auto back = dialog(QStringLiteral("10.0.0.8"));
        back->channels.CboParent->setCurrentIndex(back->channels.CboParent->findText(kHost));
        click(back->ImgOK);
        QVERIFY(back->isVisible());
        QCOMPARE(fx->prompter.messages(),
                 std::vector<std::string>{"10.0.0.7 cannot be the parent of 10.0.0.8: 10.0.0.8 is already a parent "
                                          "of 10.0.0.7."});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(back->channels.CboParent));
        QCOMPARE(parentOf(*fx->settings, "10.0.0.8"), std::nullopt);
        back.reset();

        auto again = dialog();
        QCOMPARE(again->channels.CboParent->currentText(), QStringLiteral("10.0.0.8"));
        again->channels.CboParent->setCurrentIndex(0);
        click(again->ImgOK);
        QCOMPARE(parentOf(*fx->settings, "10.0.0.7"), std::nullopt);
        QVERIFY(alertKey().empty());
    }

    void init() {
        fx = std::make_unique<GuiFixture>();
        monitor = {};
        qunsetenv("CORVANE_NO_SECRET_SERVICE");
    }
    void cleanup() {
        window.reset();
        fx.reset();
    }

    // Opening through the main window's tree, by double click and "Options".
    void opensPreparedFromModeNode_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("viaOptions");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("portEnabled");
        QTest::newRow("A:80 by double click") << "A:80" << false << "RdoPingScanPort" << 80 << true;
        QTest::newRow("S:21 by Options") << "S:21" << true << "RdoScanPort" << 21 << true;
        QTest::newRow("ping host") << "" << false << "RdoPing" << 0 << false;
        QTest::newRow("unknown letter keeps Ping") << "X:5" << true << "RdoPing" << 5 << true;
    }
    void opensPreparedFromModeNode() {
        QFETCH(QString, mode);
        QFETCH(bool, viaOptions);
        QFETCH(QString, checked);
        QFETCH(int, port);
        QFETCH(bool, portEnabled);
        fx->settings->writeValue(hostListKey(), kHost.toStdString(), mode.toStdString());
        auto window = fx->makeWindow();
        HostTree* tree = window->hostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1));

        QString seen;
        int seenPort = -1;
        bool seenEnabled = false;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<HostOptionsDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            opened = true;
            for (auto* r : {d->RdoPing, d->RdoScanPort, d->RdoPingScanPort})
                if (r->isChecked()) seen = r->objectName();
            seenPort = d->EdtPort->value();
            seenEnabled = d->EdtPort->isEnabled() && d->ListBox1->isEnabled();
            QCOMPARE(d->host(), kHost);
            d->onExitPressed();
        });
        if (viaOptions)
            tree->onScanPortChosen();
        else
            tree->TreeView1DblClick();
        QVERIFY(opened);
        QCOMPARE(seen, checked);
        QCOMPARE(seenPort, port);
        QCOMPARE(seenEnabled, portEnabled);
        QCOMPARE(fx->hosts().front().second, mode.toStdString()); // Exit writes nothing
    }

    // Opened from the tree, the dialog's test mail is the window's job and
    // the window hands its result to the dialog.
    void openedFromTreeShowsItsTestMailResult() {
        fx->settings->writeValue(hostListKey(), kHost.toStdString(), "");
        auto window = fx->makeWindow();
        HostTree* tree = window->hostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1));
        LoopbackPort closed(false);
        bool ended = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<HostOptionsDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            fill(*d, 0, QStringLiteral("127.0.0.1"), QString::number(closed.port), QString::fromStdString(kUser));
            click(d->groups[0].ImgTestemail);
            ended = d->testUnderWay() && testMailEnds(*d);
            d->onExitPressed();
        });
        tree->TreeView1DblClick();
        QVERIFY(ended);
        QCOMPARE(fx->prompter.messages(),
                 std::vector<std::string>{"Cannot connect to 127.0.0.1 port " + std::to_string(closed.port) +
                                          ": Connection refused."});
    }

    void scanPortOkWritesModeAndRebuildsTree() {
        fx->settings->writeValue(hostListKey(), kHost.toStdString(), "");
        auto window = fx->makeWindow();
        HostTree* tree = window->hostTree();
        tree->TreeView1->setCurrentItem(tree->nodeAt(1));
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<HostOptionsDialog*>(QApplication::activeModalWidget());
            if (!d) return;
            press(d->RdoScanPort);
            d->ListBox1->setCurrentRow(1); // FTP
            QCOMPARE(d->EdtPort->value(), 21);
            d->onOkPressed();
        });
        tree->TreeView1DblClick();
        QCOMPARE(fx->hosts(), (std::vector<std::pair<std::string, std::string>>{{kHost.toStdString(), "S:21"}}));
        QCOMPARE(tree->nodeCount(), 3);
        QCOMPARE(tree->nodeAt(2)->text(0), QStringLiteral("S:21"));
        QCOMPARE(HostTree::nodeLevel(tree->nodeAt(2)), 2);
        QVERIFY(!fx->settings->keyExists(hostAlertKey(kHost.toStdString())));
    }

    void modeButtonsAndServiceList() {
        auto d = dialog();
        QVERIFY(!d->EdtPort->isEnabled());
        press(d->RdoPingScanPort);
        QVERIFY(d->EdtPort->isEnabled() && d->ListBox1->isEnabled());
        QCOMPARE(d->EdtPort->maximum(), 65535);
        const QStringList services{"ECHO", "FTP", "SSH", "TELNET", "SMTP", "DNS", "WWW", "POP3"};
        const QList<int> ports{7, 21, 22, 23, 25, 53, 80, 110};
        for (int row = 0; row < services.size(); ++row) {
            QListWidgetItem* item = d->ListBox1->item(row);
            QCOMPARE(item->text(), services[row]);
            QTest::mouseClick(d->ListBox1->viewport(), Qt::LeftButton, {},
                              d->ListBox1->visualItemRect(item).center());
            QCOMPARE(d->EdtPort->value(), ports[row]);
        }
        press(d->RdoPing);
        QVERIFY(!d->EdtPort->isEnabled() && !d->ListBox1->isEnabled());
    }

    void defaultsAndGroupSwitch() {
        auto d = dialog();
        for (HostOptionsDialog::Group& g : d->groups) {
            QVERIFY(!g.ChkEmail->isChecked());
            QVERIFY(!g.EdtSmtpHost->isEnabled());
            QVERIFY(g.ImgTestemail->isHidden());
            QCOMPARE(g.EdtSmtpPort->text(), QStringLiteral("25"));
            QCOMPARE(g.EdtPassword->echoMode(), QLineEdit::Password);
        }
        HostOptionsDialog::Group& g = d->groups[1];
        press(g.ChkEmail);
        QVERIFY(g.EdtMessage->isEnabled() && !g.ImgTestemail->isHidden());
        g.EdtSubject->setText(QStringLiteral("kept"));
        press(g.ChkEmail);
        QVERIFY(!g.EdtMessage->isEnabled() && g.ImgTestemail->isHidden());
        QCOMPARE(g.EdtSubject->text(), QStringLiteral("kept"));
        QCOMPARE(d->windowOpacity(), 240 / 255.0);
        // 652 by 246, and as much taller as the channels' group needs.
        QCOMPARE(d->size(), QSize(652, 246 + d->channels.box->height() + 4));
        QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);

        // Placed like the main window, and dragged by its title.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const QPoint placed((screen.width() - 652 - 10) / 2, (screen.height() - d->height() - 110) / 2);
        QCOMPARE(d->pos(), placed);
        QTest::mousePress(d->Label1, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(d->Label1, QPoint(40, 30));
        QTest::mouseRelease(d->Label1, Qt::LeftButton, {}, QPoint(40, 30));
        QCOMPARE(d->pos(), placed + QPoint(30, 20));

        // OK and Exit are one row; the dialog's background ends every hover.
        QTest::mouseMove(d->ImgOK, d->ImgOK->rect().center());
        QVERIFY(d->ImgOK->isHovered());
        QTest::mouseMove(d->ImgExit, d->ImgExit->rect().center());
        QVERIFY(d->ImgExit->isHovered() && !d->ImgOK->isHovered());
        // The channels' group (where this point lay before it) is background too.
        QTest::mouseMove(d->channels.box, QPoint(d->channels.box->width() - 3, d->channels.box->height() - 3));
        QVERIFY(!d->ImgExit->isHovered());
        QTest::mouseMove(d->ImgExit, d->ImgExit->rect().center());
        QTest::mouseMove(d.get(), QPoint(176, 300));
        QVERIFY(!d->ImgExit->isHovered());
    }

    void failureBoxTakesDigitsOnlyAndMirrors() {
        auto d = dialog();
        for (HostOptionsDialog::Group& g : d->groups) press(g.ChkEmail);
        QLineEdit* f1 = d->groups[0].EdtFailure;
        QLineEdit* f2 = d->groups[1].EdtFailure;
        f1->setFocus();
        QTest::keyClicks(f1, QStringLiteral("a3 x-"));
        QCOMPARE(f1->text(), QStringLiteral("3"));
        QCOMPARE(f2->text(), QStringLiteral("3"));
        QTest::keyClicks(f1, QStringLiteral("4567"));
        QCOMPARE(f1->text(), QStringLiteral("3456")); // four characters at most
        QCOMPARE(f2->text(), QStringLiteral("3456"));
        for (int i = 0; i < 4; ++i) QTest::keyClick(f1, Qt::Key_Backspace);
        QCOMPARE(f1->text(), QString());
        QCOMPARE(f2->text(), QStringLiteral("3")); // emptying one leaves the other
        f2->setFocus();
        QTest::keyClicks(f2, QStringLiteral("9"));
        QCOMPARE(f2->text(), QStringLiteral("39"));
        QCOMPARE(f1->text(), QStringLiteral("39"));
    }

    // Tab leaves the Failure box like any other, and walks the dialog as
    // it reads: the mail groups, the other alerts, the choices, OK, Exit.
    void tabWalksTheDialogInScreenOrder() {
        auto d = dialog();
        for (HostOptionsDialog::Group& g : d->groups) press(g.ChkEmail);
        d->groups[0].EdtFailure->setFocus();
        QTest::keyClick(d->groups[0].EdtFailure, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != d->groups[0].EdtFailure);
        QWidget* const tail[] = {d->groups[1].EdtMessage, d->channels.EdtWebhook, d->channels.CboWebhookFormat,
                                 d->channels.ChkNotify, d->channels.EdtCommand, d->channels.CboParent,
                                 d->ChkRecovery, d->EdtMinInterval, d->ImgOK, d->ImgExit};
        d->groups[1].EdtMessage->setFocus();
        for (size_t i = 1; i < std::size(tail); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), tail[i]);
        }
    }

    void userIdCopiesIntoSendToLetterByLetter() {
        auto d = dialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QStringLiteral("25"), QString());
        HostOptionsDialog::Group& g = d->groups[0];
        g.EdtUserID->setFocus();
        QString typed;
        for (QChar c : QStringLiteral("ops@x.org")) {
            QTest::keyClick(g.EdtUserID, c.toLatin1());
            typed += c;
            QCOMPARE(g.EdtSendTo->text(), typed);
        }
        g.EdtSendTo->clear();
        g.EdtSendTo->setFocus();
        QTest::keyClicks(g.EdtSendTo, QStringLiteral("admin@x.org"));
        d->onOkPressed();
        QCOMPARE(alertKey()["UserID_1"], std::string("ops@x.org"));
        QCOMPARE(alertKey()["SendTo_1"], std::string("admin@x.org"));
    }

    // A Send To typed in its own right is never overwritten by typing in
    // UserID; one that is empty or still UserID's copy follows it.
    void userIdLeavesAnOwnSendToAlone() {
        auto d = dialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QStringLiteral("25"), QString());
        HostOptionsDialog::Group& g = d->groups[0];
        g.EdtSendTo->setFocus();
        QTest::keyClicks(g.EdtSendTo, QStringLiteral("admin@x.org"));
        g.EdtUserID->setFocus();
        QTest::keyClicks(g.EdtUserID, QStringLiteral("ops@x.org"));
        QCOMPARE(g.EdtSendTo->text(), QStringLiteral("admin@x.org"));
        g.EdtSendTo->clear();
        QTest::keyClicks(g.EdtUserID, QStringLiteral("u"));
        QCOMPARE(g.EdtSendTo->text(), QStringLiteral("ops@x.orgu")); // empty: follows again
        QTest::keyClick(g.EdtUserID, Qt::Key_Backspace);
        QCOMPARE(g.EdtSendTo->text(), QStringLiteral("ops@x.org")); // still the copy
        d->onOkPressed();
        QCOMPARE(alertKey()["SendTo_1"], std::string("ops@x.org"));

        // Loaded from the store, the stored Send To stays; typing in UserID leaves it.
        auto again = dialog();
        HostOptionsDialog::Group& h = again->groups[0];
        h.EdtSendTo->setText(QStringLiteral("boss@x.org"));
        h.EdtUserID->setFocus();
        h.EdtUserID->end(false);
        QTest::keyClicks(h.EdtUserID, QStringLiteral("m"));
        QCOMPARE(h.EdtSendTo->text(), QStringLiteral("boss@x.org"));
    }

    // A filled box a server would refuse: its reason shows, it gets the
    // focus, and nothing of the group is written.
    void okRefusesAnAddressAServerWouldRefuse_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("angle bracket in Send To") << "EdtSendTo_1" << "x>y@d.test";
        QTest::newRow("empty piece in Send To") << "EdtSendTo_1" << "a@d.test,,b@d.test";
        QTest::newRow("UserID without domain") << "EdtUserID_1" << "ops@";
        QTest::newRow("port out of range") << "EdtSmtpPort_1" << "70000";
    }
    void okRefusesAnAddressAServerWouldRefuse() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        auto d = dialog();
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("25"), QString::fromStdString(kUser));
        auto* edit = d->findChild<QLineEdit*>(box);
        edit->setText(text);
        click(d->ImgOK);
        QCOMPARE(fx->prompter.messages().size(), size_t(1));
        QVERIFY(fx->prompter.messages().front().find(": ") != std::string::npos);
        QCOMPARE(d->focusWidget(), edit);
        QVERIFY(d->isVisible());
        QVERIFY(alertKey().empty());
    }

    // The channels beside the mail: shown in their own group, which grows
    // the dialog (every widget inside it, none over another group or the
    // buttons), stored and shown again; a URL that is no http(s) is refused.
    void channelsGroupStoresAndReloads() {
        auto d = dialog();
        QGroupBox* box = d->channels.box;
        QVERIFY(box && box->isVisible() == d->isVisible());
        QCOMPARE(d->height(), HostOptionsLayout::kClientHeight + box->height() + 4);
        const QRect inside = d->rect();
        for (QWidget* w : d->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(d.get()) || w->isWindow()) continue;
            const QRect r(w->mapTo(d.get(), QPoint(0, 0)), w->size());
            QVERIFY2(inside.contains(r), qPrintable(w->objectName()));
        }
        // Captions are not cut: each check box of the group is as wide as its text needs.
        for (QCheckBox* c : box->findChildren<QCheckBox*>())
            QVERIFY2(c->width() >= c->sizeHint().width(), qPrintable(c->objectName()));
        for (const auto& g : d->groups) QVERIFY(!box->geometry().intersects(g.box->geometry()));
        QVERIFY(!box->geometry().intersects(d->ImgOK->geometry()));
        QVERIFY(!box->geometry().intersects(d->ChkRecovery->geometry()));

        d->channels.EdtWebhook->setText(QStringLiteral("ftp://example.org/"));
        d->onOkPressed();
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>{"Webhook: the webhook is an http:// or https:// URL."});
        QCOMPARE(d->focusWidget(), d->channels.EdtWebhook);
        QVERIFY(d->isVisible());
        fx->prompter.clear();

        d->channels.EdtWebhook->setText(QStringLiteral("https://ntfy.example.org/ops"));
        d->channels.CboWebhookFormat->setCurrentIndex(1);
        d->channels.EdtCommand->setText(QStringLiteral("/usr/local/bin/page \"on call\" --now"));
        press(d->channels.ChkNotify);
        d->onOkPressed();
        QVERIFY(!d->isVisible());
        const HostChannels c = loadChannels(*fx->settings, kHost.toStdString());
        QCOMPARE(c.webhook, std::string("https://ntfy.example.org/ops"));
        QCOMPARE(int(c.webhookFormat), int(WebhookFormat::Ntfy));
        QCOMPARE(c.command, (std::vector<std::string>{"/usr/local/bin/page", "on call", "--now"}));
        QVERIFY(c.notify);
        // No mail on, but a channel: the key stays, with the defaults' choices.
        QCOMPARE(alertKey().at("AlertVersion"), std::string("2"));
        QCOMPARE(alertKey().at("MinInterval"), std::string("60"));

        auto again = dialog();
        QCOMPARE(again->channels.EdtWebhook->text(), QStringLiteral("https://ntfy.example.org/ops"));
        QCOMPARE(again->channels.CboWebhookFormat->currentText(), QStringLiteral("ntfy"));
        QCOMPARE(again->channels.EdtCommand->text(), QStringLiteral("/usr/local/bin/page \"on call\" --now"));
        QVERIFY(again->channels.ChkNotify->isChecked());
        // Everything off again: the key goes.
        again->channels.EdtWebhook->clear();
        again->channels.EdtCommand->clear();
        press(again->channels.ChkNotify);
        again->onOkPressed();
        QVERIFY(!fx->settings->keyExists(hostAlertKey(kHost.toStdString())));
    }

    // A picture of the dialog with every channel filled in, for looking at;
    // saved where CORVANE_SHOTS_DIR says, else in the temporary folder.
    void screenshotOfEveryChannel() {
        const QString dir = qEnvironmentVariableIsEmpty("CORVANE_SHOTS_DIR") ? QDir::tempPath()
                                                                              : qEnvironmentVariable("CORVANE_SHOTS_DIR");
        auto d = dialog();
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("587"), QStringLiteral("ops@example.org"),
             QStringLiteral("secret"));
        fill(*d, 1, QStringLiteral("mail.example.net"), QStringLiteral("465"), QStringLiteral("watch@example.net"),
             QStringLiteral("secret"));
        d->channels.EdtWebhook->setText(QStringLiteral("https://hooks.example.org/services/T000/B000"));
        d->channels.CboWebhookFormat->setCurrentIndex(2);
        d->channels.EdtCommand->setText(QStringLiteral("/usr/local/bin/page-ops --team infra"));
        d->channels.ChkNotify->setChecked(true);
        QVERIFY(d->grab().save(dir + QStringLiteral("/host-options-channels.png")));
    }

    // A blank required box of a group that is on: focus, "Input error"
    // naming the box and its column, and nothing (more) written; the
    // dialog stays open.
    void okStopsAtFirstBlankBox_data() {
        QTest::addColumn<bool>("group2On");
        QTest::addColumn<QString>("blankBox");
        QTest::addColumn<bool>("group1Written");
        QTest::addColumn<QString>("message");
        QTest::newRow("group 1 without subject") << false << "EdtSubject_1" << false
                                                 << "Input error: Subject (Email alert 1) is blank.";
        QTest::newRow("group 1 blank host only") << false << "EdtSmtpHost_1" << false
                                                 << "Input error: Smtp Host (Email alert 1) is blank.";
        QTest::newRow("group 2 without smtp host") << true << "EdtSmtpHost_2" << true
                                                   << "Input error: Smtp Host (Email alert 2) is blank.";
    }
    void okStopsAtFirstBlankBox() {
        QFETCH(bool, group2On);
        QFETCH(QString, blankBox);
        QFETCH(bool, group1Written);
        QFETCH(QString, message);
        fx->settings->writeValue(hostListKey(), kHost.toStdString(), "");
        auto d = dialog();
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("25"), QString::fromStdString(kUser));
        if (group2On) fill(*d, 1, QStringLiteral("smtp.example.org"), QStringLiteral("25"), QString::fromStdString(kUser));
        auto* blankEdit = d->findChild<QLineEdit*>(blankBox);
        blankEdit->setText(QStringLiteral("   ")); // blanks count as empty
        // Later boxes are blank too: only the first in order gets the focus.
        if (!group2On) d->groups[0].EdtMessage->clear();
        press(d->RdoScanPort);

        click(d->ImgOK);
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(d->focusWidget(), blankEdit);
        QVERIFY(d->isVisible());
        QCOMPARE(monitor.rebuilds, 0);
        QCOMPARE(fx->hosts().front().second, std::string("")); // mode unchanged
        const auto key = alertKey();
        if (group1Written) {
            QCOMPARE(key.at("SmtpHost_1"), std::string("smtp.example.org"));
            QCOMPARE(key.at("Failure_1"), std::string("3"));
            QVERIFY(!key.count("SmtpHost_2"));
        } else {
            QVERIFY(key.empty());
        }
    }

    void okWritesBothGroupsInOrder() {
        auto d = dialog();
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("587"), QStringLiteral(" ops@example.org "));
        fill(*d, 1, QStringLiteral("192.0.2.25"), QStringLiteral("25"), QStringLiteral("b@example.org"));
        d->onOkPressed();
        QVERIFY(!d->isVisible());
        QCOMPARE(monitor.rebuilds, 1);
        std::vector<std::string> names;
        for (auto& [n, v] : fx->settings->values(hostAlertKey(kHost.toStdString()))) names.push_back(n);
        // The sixteen values in their order; the host's own choices after them.
        QCOMPARE(names, (std::vector<std::string>{"Failure_1", "SmtpHost_1", "SmtpPort_1", "UserID_1", "SendTo_1",
                                                   "Password_1", "Subject_1", "Message_1", "Failure_2", "SmtpHost_2",
                                                   "SmtpPort_2", "UserID_2", "SendTo_2", "Password_2", "Subject_2",
                                                   "Message_2", "RecoveryMail", "MinInterval", "AlertVersion"}));
        QCOMPARE(alertKey()["UserID_1"], std::string(" ops@example.org ")); // as typed
        QCOMPARE(alertKey()["SmtpPort_1"], std::string("587"));

        // Reopened, both groups come back on with what was stored.
        auto again = dialog();
        QVERIFY(again->groups[0].ChkEmail->isChecked() && again->groups[1].ChkEmail->isChecked());
        QCOMPARE(again->groups[1].EdtSmtpHost->text(), QStringLiteral("192.0.2.25"));
        QCOMPARE(again->groups[0].EdtSendTo->text(), QStringLiteral(" ops@example.org "));
    }

    void switchedOffGroups_data() {
        QTest::addColumn<bool>("keep1");
        QTest::addColumn<bool>("keep2");
        QTest::newRow("both off") << false << false;
        QTest::newRow("group 2 off") << true << false;
        QTest::newRow("group 1 off") << false << true;
    }
    void switchedOffGroups() {
        QFETCH(bool, keep1);
        QFETCH(bool, keep2);
        qputenv("CORVANE_NO_SECRET_SERVICE", "1");
        {
            auto d = dialog();
            fill(*d, 0, QStringLiteral("a.example.org"), QStringLiteral("25"), QStringLiteral("a@example.org"),
                 QStringLiteral("pw-one"));
            fill(*d, 1, QStringLiteral("b.example.org"), QStringLiteral("25"), QStringLiteral("b@example.org"),
                 QStringLiteral("pw-two"));
            d->onOkPressed();
        }
        auto d = dialog();
        if (!keep1) press(d->groups[0].ChkEmail);
        if (!keep2) press(d->groups[1].ChkEmail);
        d->onOkPressed();
        const std::string host = kHost.toStdString();
        if (!keep1 && !keep2) {
            QVERIFY(!fx->settings->keyExists(hostAlertKey(host)));
        } else {
            const auto key = alertKey();
            QCOMPARE(key.size(), size_t(19)); // the sixteen values and the host's three choice values
            const std::string off = keep1 ? "_2" : "_1";
            for (const char* stem : {"Failure", "SmtpHost", "SmtpPort", "UserID", "SendTo", "Password", "Subject",
                                     "Message"})
                QCOMPARE(key.at(stem + off), std::string(""));
            QCOMPARE(key.at(keep1 ? "UserID_1" : "UserID_2"), std::string(keep1 ? "a@example.org" : "b@example.org"));
        }
        // The password of a group switched off is forgotten as well.
        auto lookup = vaultPasswords(*fx->settings);
        QCOMPARE(lookup(host, 1, "vault:settings"), std::string(keep1 ? "pw-one" : ""));
        QCOMPARE(lookup(host, 2, "vault:settings"), std::string(keep2 ? "pw-two" : ""));
    }

    void monitorPausedWhileOpen_data() {
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("byOk");
        QTest::newRow("running, Exit") << true << false;
        QTest::newRow("running, OK") << true << true;
        QTest::newRow("stopped, Exit") << false << false;
        QTest::newRow("stopped, OK") << false << true;
    }
    void monitorPausedWhileOpen() {
        QFETCH(bool, running);
        QFETCH(bool, byOk);
        monitor.running = running;
        auto d = dialog();
        QCOMPARE(monitor.stops, running ? 1 : 0);
        QCOMPARE(d->RestartMonitorOnClose, running);
        QCOMPARE(monitor.starts, 0);
        if (byOk) {
            d->onOkPressed();
            QCOMPARE(monitor.rebuilds, 1); // the tree is rebuilt before the run restarts
        } else {
            click(d->ImgExit);
        }
        QVERIFY(!d->isVisible());
        QCOMPARE(monitor.starts, running ? 1 : 0);
        d->close(); // a second close starts nothing more
        QCOMPARE(monitor.starts, running ? 1 : 0);
    }

    void testMailToRealServerShowsReply() {
        RealSmtpServer server(kUser, kPassword);
        QVERIFY2(server.running(), "aiosmtpd did not start (package python3-aiosmtpd)");
        auto d = mailDialog();
        fill(*d, 1, QStringLiteral("127.0.0.1"), QString::number(server.port()), QString::fromStdString(kUser),
             QString::fromStdString(kPassword));
        d->groups[1].EdtSendTo->setText(QStringLiteral("admin@example.org"));
        click(d->groups[1].ImgTestemail);
        QVERIFY(d->testUnderWay()); // the click returns while the mail is in flight
        QVERIFY(testMailEnds(*d));
        const auto messages = fx->prompter.messages();
        QCOMPARE(messages.size(), size_t(1));
        QVERIFY2(QString::fromStdString(messages[0]).startsWith("Reply:"), messages[0].c_str());
        QVERIFY2(messages[0].find(" Code:250") != std::string::npos, messages[0].c_str());
        ReceivedMail mail;
        QVERIFY(server.mail(1, mail, std::chrono::seconds(20)));
        QCOMPARE(mail.headers.find("Subject")->second, std::string("server error")); // as typed, no prefix
        QVERIFY(mail.text.find("host does not answer") != std::string::npos);
        QVERIFY(std::find(mail.envelope.begin(), mail.envelope.end(), "to admin@example.org") != mail.envelope.end());
        QVERIFY(std::find(mail.envelope.begin(), mail.envelope.end(), "auth " + kUser) != mail.envelope.end());
        QVERIFY(d->isVisible());
        QVERIFY(!d->groups[1].ImgTestemail->isHidden());
        // A test writes nothing.
        QVERIFY(!fx->settings->keyExists(hostAlertKey(kHost.toStdString())));
    }

    void testMailWithoutAtShowsCompositionError() {
        RealSmtpServer server(kUser, kPassword);
        QVERIFY(server.running());
        auto d = mailDialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QString::number(server.port()), QStringLiteral("ops"),
             QString::fromStdString(kPassword));
        click(d->groups[0].ImgTestemail);
        QVERIFY(testMailEnds(*d));
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>{"\"From\" address not complete."});
        QVERIFY(d->isVisible());
        QCOMPARE(server.count(), 0);
    }

    void testMailChecksGroupAndShowsAFailedConnect() {
        auto d = mailDialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QStringLiteral("25"), QString::fromStdString(kUser));
        d->groups[0].EdtFailure->clear(); // required for a test too
        click(d->groups[0].ImgTestemail);
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>{"Input error: Failure (Email alert 1) is blank."});
        QCOMPARE(d->focusWidget(), d->groups[0].EdtFailure);

        fx->prompter.clear();
        d->groups[0].EdtFailure->setText(QStringLiteral("2"));
        LoopbackPort closed(false);
        d->groups[0].EdtSmtpPort->setText(QString::number(closed.port));
        click(d->groups[0].ImgTestemail);
        QVERIFY(testMailEnds(*d));
        // Not silent: the reason shows in a box.
        QCOMPARE(fx->prompter.messages(),
                 std::vector<std::string>{"Cannot connect to 127.0.0.1 port " + std::to_string(closed.port) +
                                          ": Connection refused."});
        QVERIFY(!d->testUnderWay());
        QVERIFY(d->isVisible());
    }

    // A server that never greets. The mail runs on a worker, so the window
    // keeps turning (a timer keeps firing) while "Sending..." shows; Exit
    // closes the dialog at once, the session ends at once, the busy cursor
    // goes, and nothing is reported later.
    void slowServerKeepsWindowResponsiveAndExitStopsTest() {
        LoopbackPort silent(true);
        monitor.running = true;
        auto d = mailDialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QString::number(silent.port), QString::fromStdString(kUser));
        int ticks = 0;
        QTimer timer;
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        d->ImgTestemail_1_enterClick();
        QVERIFY(d->testUnderWay() && d->groups[0].LblSending->isVisible() && !d->ImgOK->isEnabled() &&
                d->groups[0].ImgTestemail->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 20, 20000);
        QVERIFY(d->testUnderWay()); // the server is still silent
        // The picture grabbed here shows the state the operator sees.
        d->grab().save(QDir::temp().filePath(QStringLiteral("corvane-vfrm-sending.png")));

        QElapsedTimer closing;
        closing.start();
        click(d->ImgExit);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
        QVERIFY(!d->testUnderWay());
        QVERIFY(!QApplication::overrideCursor());
        QTest::qWait(200); // a late report would arrive here
        d.reset();         // the worker has ended or ends at once
        QVERIFY2(closing.elapsed() < 5000, "closing waited for the silent server"); // its time-out is 21 s
        QVERIFY(fx->prompter.messages().empty());
        QCOMPARE(monitor.starts, 1);
        QVERIFY(!fx->settings->keyExists(hostAlertKey(kHost.toStdString())));
    }

    // Pressing the test button again cancels the mail under way and shows
    // nothing; the next test mail goes out as usual.
    void testButtonAgainCancelsTheMail() {
        LoopbackPort silent(true);
        RealSmtpServer server(kUser, kPassword);
        QVERIFY(server.running());
        auto d = mailDialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QString::number(silent.port), QString::fromStdString(kUser),
             QString::fromStdString(kPassword));
        d->ImgTestemail_1_enterClick();
        QVERIFY(d->testUnderWay());
        QTest::qWait(50);
        d->ImgTestemail_1_enterClick();
        QVERIFY(!d->testUnderWay());
        QVERIFY(!d->groups[0].LblSending->isVisible() && !d->groups[0].ImgTestemail->isHidden());
        QVERIFY(d->ImgOK->isEnabled() && d->groups[1].ImgTestemail->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        QTest::qWait(200);
        QVERIFY(fx->prompter.messages().empty());

        d->groups[0].EdtSmtpPort->setText(QString::number(server.port()));
        d->ImgTestemail_1_enterClick();
        QVERIFY(testMailEnds(*d));
        QCOMPARE(fx->prompter.messages().size(), size_t(1));
        QVERIFY2(fx->prompter.messages()[0].find(" Code:250") != std::string::npos, fx->prompter.messages()[0].c_str());
        QCOMPARE(server.count(), 1);
    }

    // A real server: the window turns while the session runs; closing the
    // dialog in the middle of it shows nothing, now or later.
    void closingDuringARealSessionShowsNothing() {
        RealSmtpServer server(kUser, kPassword);
        QVERIFY(server.running());
        for (bool closeEarly : {false, true}) {
            fx->prompter.clear();
            auto d = mailDialog();
            fill(*d, 0, QStringLiteral("127.0.0.1"), QString::number(server.port()), QString::fromStdString(kUser),
                 QString::fromStdString(kPassword));
            int ticksUnderWay = 0;
            QTimer timer;
            timer.setInterval(0);
            connect(&timer, &QTimer::timeout, [&] { ticksUnderWay += d && d->testUnderWay() ? 1 : 0; });
            timer.start();
            click(d->groups[0].ImgTestemail);
            QVERIFY(d->testUnderWay());
            if (!closeEarly) {
                QVERIFY(testMailEnds(*d));
                QVERIFY(ticksUnderWay > 0);
                QCOMPARE(fx->prompter.messages().size(), size_t(1));
                continue;
            }
            click(d->ImgExit);
            QVERIFY(!d->isVisible() && !d->testUnderWay());
            QTest::qWait(300);
            timer.stop();
            d.reset();
            QVERIFY(fx->prompter.messages().empty());
        }
    }

    // Without a Secret Service the password goes to the owner-only settings
    // file, apart from the alert key, which holds only a reference.
    void passwordFallbackIsOwnerOnlyAndReadByAlerting() {
        qputenv("CORVANE_NO_SECRET_SERVICE", "1");
        auto d = dialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QStringLiteral("25"), QString::fromStdString(kUser),
             QString::fromStdString(kPassword));
        d->onOkPressed();
        const std::string ref = alertKey()["Password_1"];
        QVERIFY(ref != kPassword && !ref.empty());
        const auto perms = std::filesystem::status(fx->settings->path()).permissions();
        QCOMPARE(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                 std::filesystem::perms::none);
        QCOMPARE(vaultPasswords(*fx->settings)(kHost.toStdString(), 1, ref), kPassword);
        auto again = dialog();
        QCOMPARE(again->groups[0].EdtPassword->text(), QString::fromStdString(kPassword));
    }

    // With a Secret Service running (the test is run again inside a private
    // session bus with a keyring) the password never reaches the file.
    void passwordGoesToSecretService() {
        if (qEnvironmentVariableIsEmpty("CORVANE_EXPECT_SECRET_SERVICE"))
            QSKIP("needs a private Secret Service (the registered keyring run does this)");
        auto d = dialog();
        fill(*d, 0, QStringLiteral("127.0.0.1"), QStringLiteral("25"), QString::fromStdString(kUser),
             QString::fromStdString(kPassword));
        d->onOkPressed();
        const std::string ref = alertKey()["Password_1"];
        QCOMPARE(ref, std::string("vault:secret-service"));
        QCOMPARE(vaultPasswords(*fx->settings)(kHost.toStdString(), 1, ref), kPassword);
        auto again = dialog();
        QCOMPARE(again->groups[0].EdtPassword->text(), QString::fromStdString(kPassword));
        again.reset();
        d.reset();
        fx->settings.reset(); // closes the file
        const std::filesystem::path dir = fx->dir.path().toStdString();
        for (const auto& f : std::filesystem::directory_iterator(dir))
            QVERIFY2(fileBytes(f.path()).find(kPassword) == std::string::npos, f.path().c_str());
    }

    // The security choice per group and the host's recovery and interval
    // choices are stored with the alert and come back. A host configured
    // now starts with an up notice and at most one down notice an hour; a
    // key from before those defaults keeps what it meant.
    void alertChoicesAreStoredAndReloaded() {
        {
            auto d = dialog();
            QVERIFY(!d->ChkRecovery->isEnabled() && !d->EdtMinInterval->isEnabled()); // no alert on yet
            QVERIFY(!d->groups[0].CboSecurity->isEnabled());
            QVERIFY(d->ChkRecovery->isChecked());
            QCOMPARE(d->EdtMinInterval->text(), QStringLiteral("60"));
            fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("587"), QString::fromStdString(kUser));
            fill(*d, 1, QStringLiteral("smtp.example.org"), QStringLiteral("465"), QString::fromStdString(kUser));
            QVERIFY(d->ChkRecovery->isEnabled() && d->groups[0].CboSecurity->isEnabled());
            QCOMPARE(d->groups[0].CboSecurity->currentText(), QStringLiteral("No TLS"));
            d->groups[0].CboSecurity->setCurrentIndex(1);
            d->groups[1].CboSecurity->setCurrentIndex(2);
            d->EdtMinInterval->clear();
            d->EdtMinInterval->setFocus();
            QTest::keyClicks(d->EdtMinInterval, QStringLiteral("1x5"));
            QCOMPARE(d->EdtMinInterval->text(), QStringLiteral("15"));
            d->onOkPressed();
        }
        auto key = alertKey();
        QCOMPARE(key.at("Security_1"), std::string("starttls"));
        QCOMPARE(key.at("Security_2"), std::string("tls"));
        QCOMPARE(key.at("RecoveryMail"), std::string("1"));
        QCOMPARE(key.at("MinInterval"), std::string("15"));
        QCOMPARE(key.at("AlertVersion"), std::string("2"));

        auto d = dialog();
        QCOMPARE(d->groups[0].CboSecurity->currentText(), QStringLiteral("STARTTLS"));
        QCOMPARE(d->groups[1].CboSecurity->currentText(), QStringLiteral("TLS"));
        QVERIFY(d->ChkRecovery->isChecked());
        QCOMPARE(d->EdtMinInterval->text(), QStringLiteral("15"));
        // Both choices off: said explicitly, so they stay off.
        d->groups[0].CboSecurity->setCurrentIndex(0);
        press(d->groups[1].ChkEmail);
        press(d->ChkRecovery);
        d->EdtMinInterval->setText(QStringLiteral("0"));
        d->onOkPressed();
        key = alertKey();
        QCOMPARE(key.size(), size_t(19));
        QVERIFY(!key.count("Security_1"));
        QCOMPARE(key.at("RecoveryMail"), std::string("0"));
        QCOMPARE(key.at("MinInterval"), std::string("0"));

        // A key from before the defaults: its sixteen values alone.
        const SettingsKey k = hostAlertKey(kHost.toStdString());
        for (const char* v : {"RecoveryMail", "MinInterval", "AlertVersion"}) fx->settings->deleteValue(k, v);
        auto old = dialog();
        QVERIFY(!old->ChkRecovery->isChecked());
        QCOMPARE(old->EdtMinInterval->text(), QString());
        old->onOkPressed();
        key = alertKey();
        QCOMPARE(key.at("RecoveryMail"), std::string("0"));
        QCOMPARE(key.at("MinInterval"), std::string("0"));
    }

    // Test mails over TLS: a certificate the system trusts (here the test's
    // own CA through SSL_CERT_FILE) delivers; one for another name shows
    // why in a box and sends nothing.
    void secureTestMailDeliversOrShowsWhyNot() {
        TestCa ca;
        if (!ca.ready()) QSKIP("openssl did not run");
        const auto good = ca.issue("localhost", {"DNS:localhost"});
        const auto other = ca.issue("other", {"DNS:other.test"});
        const QByteArray oldTrust = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(ca.certificate().string()));
        struct Case { const char* mode; int choice; ServerCertificate cert; std::string shown; };
        for (const Case& c : {Case{"starttls", 1, good, "Reply:OK Code:250"},
                              Case{"tls", 2, other, "No secure connection to localhost: the server's certificate "
                                                   "was not accepted: hostname mismatch."}}) {
            RealSmtpServer server(kUser, kPassword, {{"FIXTURE_TLS", c.mode}, {"FIXTURE_CERT", c.cert.chain.string()},
                                                     {"FIXTURE_KEY", c.cert.key.string()}});
            QVERIFY(server.running());
            fx->prompter.clear();
            auto d = mailDialog();
            fill(*d, 0, QStringLiteral("localhost"), QString::number(server.port()), QString::fromStdString(kUser),
                 QString::fromStdString(kPassword));
            d->groups[0].CboSecurity->setCurrentIndex(c.choice);
            click(d->groups[0].ImgTestemail);
            QVERIFY(testMailEnds(*d));
            QCOMPARE(fx->prompter.messages(), std::vector<std::string>{c.shown});
            QCOMPARE(server.count(), c.choice == 1 ? 1 : 0);
            if (c.choice == 1)
                QCOMPARE(server.events(), (std::vector<std::string>{"auth LOGIN " + kUser + " tls=1",
                                                                    "mail " + kUser + " tls=1"}));
            else
                QVERIFY(server.events().empty());
        }
        qputenv("SSL_CERT_FILE", oldTrust);
    }

    // Pictures of the dialog with the alert choices, for looking at; saved
    // where CORVANE_SHOTS_DIR says, else in the temporary folder.
    void screenshotsOfTheAlertChoices() {
        const QString dir = qEnvironmentVariableIsEmpty("CORVANE_SHOTS_DIR") ? QDir::tempPath()
                                                                              : qEnvironmentVariable("CORVANE_SHOTS_DIR");
        auto d = dialog();
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("587"), QStringLiteral("ops@example.org"),
             QStringLiteral("secret"));
        d->groups[0].CboSecurity->setCurrentIndex(1);
        fill(*d, 1, QStringLiteral("mail.example.net"), QStringLiteral("465"), QStringLiteral("watch@example.net"),
             QStringLiteral("secret"));
        d->groups[1].CboSecurity->setCurrentIndex(2);
        d->EdtMinInterval->setText(QStringLiteral("30"));
        QVERIFY(d->grab().save(dir + QStringLiteral("/host-options-alert-choices.png")));
        // The choice list open over its group.
        d->groups[0].CboSecurity->showPopup();
        QTest::qWait(50);
        QPixmap shot = d->grab();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QPainter paint(&shot);
            paint.drawPixmap(d->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))), popup->grab());
        }
        d->groups[0].CboSecurity->hidePopup();
        QVERIFY(shot.save(dir + QStringLiteral("/host-options-security-list.png")));
        // A new host: everything off, the host's choices disabled.
        auto fresh = dialog(QStringLiteral("10.0.0.8"));
        QVERIFY(fresh->grab().save(dir + QStringLiteral("/host-options-new-host.png")));
        qInfo("pictures in %s", qPrintable(dir));
    }

    void screenshot() {
        auto d = dialog();
        press(d->RdoPingScanPort);
        d->EdtPort->setValue(80);
        fill(*d, 0, QStringLiteral("smtp.example.org"), QStringLiteral("25"), QStringLiteral("ops@example.org"),
             QStringLiteral("secret"));
        d->groups[0].EdtSendTo->setText(QStringLiteral("admin@example.org"));
        const QString file = QDir::temp().filePath(QStringLiteral("corvane-vfrm.png"));
        QVERIFY(d->grab().save(file));
        qInfo("dialog picture: %s", qPrintable(file));
    }
};

QTEST_MAIN(HostOptionsTest)
#include "host_options_test.moc"
