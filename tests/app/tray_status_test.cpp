// The tray icon's state and the window without a tray. What the icon
// shows is worked out from the host list; under the offscreen platform
// there is no tray, so the window closes as it always did. (Pictures of
// the icon in a real tray are taken under Xvfb by hand, see the README.)
#include <QCloseEvent>
#include <QGuiApplication>
#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>

#include "gui_fixture.h"
#include "coordinator/coordinator.h"
#include "main_window.h"
#include "platform/settings_store.h"
#include "tray_status.h"

using namespace corvane;
using namespace corvane::test;

class TrayStatusTest : public QObject {
    Q_OBJECT
private slots:
    // The worst state of all hosts, and the failing ones named once each,
    // in list order; mode nodes and disabled hosts do not count.
    void stateNamesTheFailingHosts() {
        const std::vector<TreeNode> nodes{
            {"IP", 0, kIconAvailable},     {"web01", 1, kIconNotAvailable}, {"S:80", 2, kIconNotAvailable},
            {"db", 1, kIconAvailable},     {"old", 1, kIconDisabled},       {" web01 ", 1, kIconNotAvailable},
            {"mail", 1, kIconNotAvailable},
        };
        const TrayStatus::State s = TrayStatus::stateOf(nodes);
        QVERIFY(s.worst());
        QCOMPARE(s.failing, (QStringList{QStringLiteral("web01"), QStringLiteral("mail")}));
        QCOMPARE(TrayStatus::toolTipOf(s), QStringLiteral("Corvane: not answering: web01, mail"));
        const TrayStatus::State good = TrayStatus::stateOf({{"IP", 0, 0}, {"db", 1, kIconAvailable}});
        QVERIFY(!good.worst());
        QCOMPARE(TrayStatus::toolTipOf(good), QStringLiteral("Corvane: no host is failing"));
    }

    // No tray: nothing of it exists, and closing the window closes it.
    void withoutATrayTheWindowClosesAsBefore() {
        if (QSystemTrayIcon::isSystemTrayAvailable()) QSKIP("a tray is there (the screenshot run)");
        GuiFixture fx;
        fx.settings->writeValue({"window", "tray"}, "closeToTray", "1");
        auto w = fx.makeWindow();
        w->show();
        QVERIFY(w->trayStatus());
        QVERIFY(!w->trayStatus()->active());
        QVERIFY(!w->trayStatus()->closeToTray());
        QVERIFY(w->close());
        QVERIFY(!w->isVisible());
    }

    // Under a real X server with a tray (Xvfb and trayer, by hand): the
    // icon in both states and the menu, saved where CORVANE_SHOTS_DIR says.
    void screenshotsInARealTray() {
        if (!QSystemTrayIcon::isSystemTrayAvailable() || qEnvironmentVariableIsEmpty("CORVANE_SHOTS_DIR"))
            QSKIP("needs a tray (Xvfb with trayer) and CORVANE_SHOTS_DIR");
        const QString dir = qEnvironmentVariable("CORVANE_SHOTS_DIR");
        GuiFixture fx;
        fx.settings->writeValues(hostListKey(), {{"web01", ""}, {"db", ""}, {"mail", "S:25"}});
        auto w = fx.makeWindow();
        w->coordinator().hosts().load(*fx.settings);
        TrayStatus* tray = w->trayStatus();
        QVERIFY(tray->active());
        auto shoot = [&](const QString& name) {
            QTest::qWait(800);
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + name));
        };
        tray->refresh();
        QCOMPARE(tray->icon()->toolTip(), QStringLiteral("Corvane: no host is failing"));
        shoot(QStringLiteral("/tray-all-answer.png"));
        HostList& hosts = w->coordinator().hosts();
        for (int p = 0; p < hosts.nodeCount(); ++p) {
            const auto node = hosts.node(p);
            if (node && node->level == 1 && (node->text == "web01" || node->text == "mail"))
                hosts.setIconNow(p, kIconNotAvailable);
        }
        tray->refresh();
        QCOMPARE(tray->icon()->toolTip(), QStringLiteral("Corvane: not answering: web01, mail"));
        shoot(QStringLiteral("/tray-failing.png"));
        tray->menu()->popup(QPoint(40, 40));
        shoot(QStringLiteral("/tray-menu.png"));
        tray->menu()->hide();

        // Close to the tray: the window hides and stays alive; File > Exit ends it.
        for (QAction* a : tray->menu()->actions())
            if (a->text() == QStringLiteral("Close to tray")) a->setChecked(true);
        QCOMPARE(fx.settings->readString({"window", "tray"}, "closeToTray"), std::string("1"));
        w->show();
        QVERIFY(!w->close());
        QVERIFY(!w->isVisible());
        w->onExitChosen();
        QVERIFY(tray->quitting());
    }
};

QTEST_MAIN(TrayStatusTest)
#include "tray_status_test.moc"
