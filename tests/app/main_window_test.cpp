// The main window under the offscreen platform: geometry and placement,
// start-up, the image-button and tab rules, the controls and their
// defaults, the menus, and a picture of every page.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include "about_dialog.h"
#include "clear_strip.h"
#include "find_computer_animation.h"
#include "skin.h"
#include "all_port_page.h"
#include "gui_fixture.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "masked_number_edit.h"
#include "support/loopback_port.h"
#include "monitor_settings_dialog.h"
#include "coordinator/coordinator.h"
#include "netstat_sheets.h"
#include "ping_page.h"
#include "service_page.h"
#include "single_port_page.h"
#include "skin_picture.h"
#include "skin_tab.h"
#include "tab_strip.h"
#include "up_down.h"
#include "window_placement.h"

using namespace corvane;
using namespace corvane::test;

namespace {

QWidget* find(QWidget* root, const char* name) {
    auto* w = root->findChild<QWidget*>(QString::fromLatin1(name));
    if (!w) qWarning("no widget named %s", name);
    return w;
}

bool shown(QWidget* root, const char* name) {
    QWidget* w = find(root, name);
    return w && !w->isHidden();
}

void moveOver(QWidget* w, QPoint at = {-1, -1}) {
    QTest::mouseMove(w, at == QPoint(-1, -1) ? w->rect().center() : at);
    QCoreApplication::processEvents();
}

// A free spot of a group box: near its bottom-right corner, inside the frame.
QPoint bareSpot(QWidget* group) { return {group->width() - 4, group->height() - 3}; }

// What a plain HTTP GET of 127.0.0.1:port/metrics answers; empty when nothing does.
std::string fetchMetrics(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            ssize_t n;
            while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return reply;
}

QStringList menuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    return texts;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> w;

    void showWindow() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }

private slots:
    // At start the focus is in the add box and Tab walks only what shows:
    // typing never reaches a page under the Ping page. Ctrl+1..4 choose a
    // page and put the focus into it.
    void keyboardAtStartStaysOnWhatShows() {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->hostTree()->Edit1));
        const QString from = w->servicePage()->findChild<QLineEdit*>()->text();
        QSet<QWidget*> visited;
        for (int i = 0; i < 60; ++i) {
            QWidget* f = QApplication::focusWidget();
            QVERIFY(f);
            QVERIFY2(f->isVisible(), qPrintable(f->objectName()));
            QVERIFY2(!w->allPortPage()->isAncestorOf(f) && !w->singlePortPage()->isAncestorOf(f) &&
                         !w->servicePage()->isAncestorOf(f),
                     qPrintable(f->objectName()));
            visited.insert(f);
            QTest::keyClick(f, Qt::Key_Tab);
        }
        QVERIFY(visited.contains(w->pingPage()->edtHost));
        QTest::keyClicks(w->hostTree()->Edit1, QStringLiteral("9"));
        for (QLineEdit* box : w->servicePage()->findChildren<QLineEdit*>()) QVERIFY(!box->text().contains('9'));
        QCOMPARE(w->servicePage()->findChild<QLineEdit*>()->text(), from);

        const std::vector<QWidget*> pages{w->pingPage(), w->allPortPage(), w->singlePortPage(), w->servicePage()};
        auto onPage = [&](int i) {
            QVERIFY(pages[size_t(i)]->isVisible());
            QVERIFY(w->tabStrip()->tabs()[size_t(i)]->isSelected());
            QVERIFY2(pages[size_t(i)]->isAncestorOf(QApplication::focusWidget()),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none"));
        };
        for (int i : {1, 2, 3, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            onPage(i);
        }
        // Round the four pages, both ways.
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers mods;
            int page;
        };
        for (const Step& s : {Step{Qt::Key_Tab, Qt::ControlModifier, 1}, Step{Qt::Key_PageDown, Qt::ControlModifier, 2},
                              Step{Qt::Key_PageUp, Qt::ControlModifier, 1},
                              Step{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
                              Step{Qt::Key_PageUp, Qt::ControlModifier, 3}}) {
            QTest::keyClick(QApplication::focusWidget(), s.key, s.mods);
            onPage(s.page);
        }
    }

    // What a screen reader meets: the image buttons are push buttons named
    // by their captions whose press action runs them, the strip is a page
    // tab list of four named tabs with their selected state, and the
    // pictures behind them are not objects of their own.
    void skinnedControlsAreButtonsAndTabsToAssistiveTools() {
        for (ImageButton* b : w->findChildren<ImageButton*>()) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->role(), QAccessible::Button);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(b->objectName()));
            QCOMPARE(a->childCount(), 0);
            QVERIFY(a->actionInterface());
            QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
        QAccessibleInterface* stop = QAccessible::queryAccessibleInterface(w->pingPage()->ImgStopAll);
        QCOMPARE(stop->text(QAccessible::Name), QStringLiteral("Stop All"));
        QSignalSpy pressed(w->pingPage()->ImgStopAll, &ImageButton::clicked);
        stop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed.count(), 1);

        QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(w->tabStrip());
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QStringList names;
        for (int i = 0; i < strip->childCount(); ++i) {
            QAccessibleInterface* tab = strip->child(i);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            names << tab->text(QAccessible::Name);
        }
        QCOMPARE(names, QStringList({"Ping", "All Port Scan", "Single Port Scan", "Service Scan"}));
        QAccessibleInterface* second = strip->child(1);
        QVERIFY(!second->state().selected);
        second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(second->state().selected);
        QVERIFY(!w->allPortPage()->isHidden());
    }

    // "More..." in the Option group: the settings are stored, reach the
    // engines at once and at the next start, and the metrics endpoint
    // serves where the operator said; a port in use is told, not fatal.
    void monitorSettingsReachTheEnginesAndTheEndpoint() {
        const int port = freeLoopbackPort();
        MonitorSettings chosen;
        chosen.echoTimeoutMs = 1500;
        chosen.checksAtOnce = 16;
        chosen.metricsOn = true;
        chosen.metricsAddress = "127.0.0.1:" + std::to_string(port);
        QCOMPARE(w->pingPage()->monitorSettings(), MonitorSettings{});
        QCOMPARE(w->coordinator().pingOptions().checksAtOnce, 1);
        auto answer = [](const MonitorSettings& s) {
            QTimer::singleShot(0, [s] {
                auto* d = qobject_cast<MonitorSettingsDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                d->EdtEchoTimeout->setValue(static_cast<int>(s.echoTimeoutMs));
                d->EdtChecksAtOnce->setValue(s.checksAtOnce);
                d->ChkMetrics->setChecked(s.metricsOn);
                d->EdtMetricsAddress->setText(QString::fromStdString(s.metricsAddress));
                d->accept();
            });
        };
        answer(chosen);
        w->pingPage()->BtnMonitorSettings->click();
        QCOMPARE(loadMonitorSettings(*fx->settings), chosen);
        QCOMPARE(w->coordinator().pingOptions().checksAtOnce, 16);
        QCOMPARE(w->coordinator().pingOptions().echoTimeoutMs, std::optional<long>(1500));
        const std::string reply = fetchMetrics(port);
        QVERIFY2(reply.find("200 OK") != std::string::npos, reply.c_str());
        QVERIFY2(reply.find("corvane_build_info") != std::string::npos, reply.c_str());

        // The next start reads them back and serves again.
        w.reset();
        QVERIFY(fetchMetrics(port).empty());
        w = fx->makeWindow();
        QCOMPARE(w->pingPage()->monitorSettings(), chosen);
        QCOMPARE(w->coordinator().pingOptions().checksAtOnce, 16);
        QVERIFY(fetchMetrics(port).find("corvane_build_info") != std::string::npos);

        // Turned off through the menu: the port is free again.
        MonitorSettings off = chosen;
        off.metricsOn = false;
        answer(off);
        w->MonitorSettings1->trigger();
        QVERIFY(fetchMetrics(port).empty());

        // A second window cannot take the first one's port: it says so.
        answer(chosen);
        w->MonitorSettings1->trigger();
        auto second = fx->makeWindow();
        QVERIFY(!fx->prompter.messages().empty());
        QVERIFY2(fx->prompter.messages().back().find("The metrics endpoint could not start") == 0,
                 fx->prompter.messages().back().c_str());
    }

    void init() {
        fx = std::make_unique<GuiFixture>();
        w = fx->makeWindow();
    }
    void cleanup() {
        w.reset();
        fx.reset();
    }

    void windowShape() {
        QCOMPARE(w->windowTitle(), QStringLiteral("Corvane V2.6 (K)"));
        // Built at 760 by 405; it may grow and maximise, never shrink below that.
        QCOMPARE(w->centralWidget()->size(), QSize(760, 405));
        QCOMPARE(w->centralWidget()->minimumSize(), QSize(760, 405));
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        auto* title = qobject_cast<QLabel*>(find(w.get(), "Label5"));
        QCOMPARE(title->text(), QStringLiteral("Corvane Ver 2.6"));
        QVERIFY(title->font().bold());
        auto* address = qobject_cast<QLabel*>(find(w.get(), "Label6"));
        QCOMPARE(address->text(), address->text().toUpper());
        QCOMPARE(address->cursor().shape(), Qt::PointingHandCursor);
        // Host panel 208 px on the left, pages on the right, frame strips around.
        QCOMPARE(find(w.get(), "Panel2")->geometry(), QRect(9, 33, 208, 362));
        QCOMPARE(find(w.get(), "PanelTotal")->geometry(), QRect(217, 33, 534, 362));
        QCOMPARE(find(w.get(), "Image1")->geometry(), QRect(0, 0, 760, 33));
        QCOMPARE(find(w.get(), "Image2")->height(), 10);
        QCOMPARE(find(w.get(), "Image3")->width(), 9);
        QCOMPARE(find(w.get(), "PanelTab")->height(), 25);
        const QList<QPair<const char*, QRect>> tabs = {{"ImgTabPing", {1, 0, 82, 21}},
                                                       {"ImgTabAllPortScan", {83, 0, 122, 21}},
                                                       {"ImgTabSinglePortScan", {205, 0, 122, 21}},
                                                       {"ImgTabServiceScan", {327, 0, 122, 21}}};
        for (const auto& [name, rect] : tabs) {
            QWidget* picture = find(w.get(), name);
            const QPoint inStrip = picture->mapTo(find(w.get(), "PanelTab"), QPoint(0, 0));
            QCOMPARE(inStrip.x(), rect.x());
            QCOMPARE(picture->size(), rect.size());
        }
    }

    // A window shown first builds the rest after its first paint and ends
    // up the same as one built whole: the same controls, in the same
    // places after the same growth, the same page on top and the lists filled.
    void shownFirstEndsLikeAWholeWindow() {
        auto later = std::make_unique<MainWindow>(*fx->context, nullptr, MonitorTiming{},
                                                  MainWindow::Build::ShownFirst);
        QVERIFY(!later->isWhole());
        QVERIFY(later->pingPage() && later->hostTree());
        QCOMPARE(later->tabStrip()->tabs().size(), size_t(4));
        for (const char* name : {"PanelAllPortScan", "PanelSinglePortScan", "PanelServiceScan", "tab1"})
            QVERIFY2(!later->findChild<QWidget*>(QString::fromLatin1(name)), name);
        QVERIFY(!later->trayStatus());

        // Both grown alike while the rest is still to come.
        const QSize grown = w->size() + QSize(180, 120);
        w->resize(grown);
        later->resize(grown);
        QSignalSpy whole(later.get(), &MainWindow::wholeBuilt);
        later->show();
        QVERIFY(QTest::qWaitForWindowExposed(later.get()));
        QTRY_COMPARE(whole.count(), 1);
        QVERIFY(later->isWhole());
        QVERIFY(later->trayStatus());

        auto layout = [](QWidget* root) {
            QStringList lines;
            for (QWidget* c : root->findChildren<QWidget*>()) {
                // Qt's own parts of its scroll areas place themselves.
                if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")) || c->isWindow()) continue;
                const QRect r(c->mapTo(root, QPoint(0, 0)), c->size());
                lines << QStringLiteral("%1 %2,%3 %4x%5 %6")
                             .arg(c->objectName())
                             .arg(r.x())
                             .arg(r.y())
                             .arg(r.width())
                             .arg(r.height())
                             .arg(c->isHidden() ? "hidden" : "shown");
            }
            lines.sort();
            return lines;
        };
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(layout(later->centralWidget()), layout(w->centralWidget()));
        QCOMPARE(later->allPortPage()->EdtMaxPortTCP->text(), QStringLiteral("65535"));
    }

    // Whatever reaches a page before the first paint builds it first.
    void shownFirstBuildsOnDemand() {
        auto later = std::make_unique<MainWindow>(*fx->context, nullptr, MonitorTiming{},
                                                  MainWindow::Build::ShownFirst);
        later->tabStrip()->tabs()[3]->choose();
        QVERIFY(later->isWhole());
        QVERIFY(!later->servicePage()->isHidden());
        QVERIFY(later->pingPage()->isHidden());

        auto copied = std::make_unique<MainWindow>(*fx->context, nullptr, MonitorTiming{},
                                                   MainWindow::Build::ShownFirst);
        emit copied->hostTree()->hostChosen(QStringLiteral("127.0.0.1"));
        QVERIFY(copied->isWhole());
        QCOMPARE(copied->singlePortPage()->EdtSPortIP->text(), QStringLiteral("127.0.0.1"));
    }

    void placementFormula_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("outer");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(774, 460) << QPoint(120, 99);
        QTest::newRow("odd remainders") << QSize(1023, 767) << QSize(774, 460) << QPoint(119, 98);
        // Truncation toward zero, not flooring, on a screen smaller than the window.
        QTest::newRow("small screen") << QSize(641, 481) << QSize(774, 460) << QPoint(-71, -44);
    }
    void placementFormula() {
        QFETCH(QSize, screen);
        QFETCH(QSize, outer);
        QFETCH(QPoint, expected);
        QCOMPARE(windowPlacement(screen, outer), expected);
    }

    void windowIsPlacedByTheFormula() {
        QCOMPARE(w->pos(), windowPlacement(w->screen()->geometry().size(), w->frameGeometry().size()));
    }

    void startupLogBoundary_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("survives");
        QTest::newRow("exactly the limit") << qint64(52'428'800) << true;
        QTest::newRow("one byte more") << qint64(52'428'801) << false;
        QTest::newRow("small") << qint64(10) << true;
    }
    void startupLogBoundary() {
        QFETCH(qint64, size);
        QFETCH(bool, survives);
        w.reset();
        const std::filesystem::path log = fx->logPath().toStdString();
        { std::ofstream(log) << "x"; }
        std::filesystem::resize_file(log, static_cast<std::uintmax_t>(size));
        w = fx->makeWindow();
        QCOMPARE(std::filesystem::exists(log), survives);
        QVERIFY(fx->prompter.messages().empty());
    }

    void startupState() {
        auto* ping = w->pingPage();
        QCOMPARE(w->allPortPage()->EdtMaxPortTCP->text(), QStringLiteral("65535"));
        QCOMPARE(w->allPortPage()->EdtMaxPortUDP->text(), QStringLiteral("65535"));
        QVERIFY(!ping->CboSound->isEnabled());
        auto* tree = w->hostTree();
        QCOMPARE(tree->nodeCount(), 1);
        QCOMPARE(tree->nodeAt(0)->text(0), QStringLiteral("IP"));
        // The hidden page control with its six sheets.
        QVERIFY(w->netStatSheets()->isHidden());
        QStringList sheets;
        for (int i = 0; i < w->netStatSheets()->count(); ++i) sheets << w->netStatSheets()->tabText(i);
        QCOMPARE(sheets, QStringList({"Ping", "All Port Scan", "Single Port Scan", "Service Scan", "Tcp NetStat",
                                      "Udp NetStat"}));
    }

    void everyComponentIsThere() {
        const char* names[] = {
            "Panel2", "Panel3", "Edit1", "ImgAdd", "ImgAddEnter", "ImgAddClick", "TreeView1", "PanelTotal",
            "PanelTab", "PanelPing", "PanelAllPortScan", "PanelSinglePortScan", "PanelServiceScan",
            "ImgTabPing", "ImgTabPingEnter", "ImgTabPingClick", "ImgTabServiceScanClick",
            // Ping page
            "GroupBox4", "edtHost", "ImgPing", "ImgPingEnter", "ImgPingClick", "ImgStop", "ImgStopEnter",
            "ImgStopClick", "ImgPingAll", "ImgPingAllEnter", "ImgPingAllClick", "ImgStopAll", "ImgStopAllEnter",
            "ImgStopAllClick", "AniPing", "LabelSystem", "GroupBox2", "SpeedButton2", "StatListView", "GroupBox1",
            "SpeedButton1", "ListBox2", "GroupBox8", "ChkTime", "EdtTime", "UpDown2", "EdtMsec", "UpDown3",
            "EdtDegree", "UpDown1", "ChkSound", "CboSound",
            // All Port Scan page
            "GroupBox6", "EdtPortIP", "ImgAllPortScan", "ImgAllPortScanEnter", "ImgAllPortScanClick",
            "ImgAllPortScanStop", "ImgAllPortScanStopEnter", "ImgAllPortScanStopClick", "ImgSaveToFile",
            "ImgSaveToFile_enter", "ImgSaveToFile_click", "AniScanPort", "ChkTcpPort", "ChkUdpPort",
            "ChkOpenPort", "ChkClosePort", "EdtOfTCP", "EdtMaxPortTCP", "EdtOfUDP", "EdtMaxPortUDP",
            "TcpListView", "UdpListView",
            // Single Port Scan page
            "GroupBox5", "EdtSPortIP", "EdtSPort", "ImgConnect", "ImgConnectEnter", "ImgConnectClick", "MemoSPort",
            // Service Scan page
            "GroupBox7", "EdtFromA", "EdtFromB", "EdtFromC", "EdtFromD", "EdtToA", "EdtToB", "EdtToC", "EdtToD",
            "ImgServiceScan", "ImgServiceScanEnter", "ImgServiceScanClick", "ImgServiceScanStop",
            "ImgServiceScanStopEnter", "ImgServiceScanStopClick", "ImgServiceScanOption",
            "ImgServiceScanOptionEnter", "ImgServiceScanOptionClick", "AniScanService", "sgrid",
            // Hidden sheets
            "tab1", "TabSheet1", "TabSheet2", "TCPGrid", "UDPGrid", "BtnTcpNetStat", "Button2"};
        for (const char* name : names) {
            const QList<QWidget*> found = w->findChildren<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(found.size() == 1, name);
        }
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox4"))->title(), QStringLiteral("Ping"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox2"))->title(), QStringLiteral("Monitor"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox1"))->title(), QStringLiteral("Time out"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox8"))->title(), QStringLiteral("Option"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox6"))->title(), QStringLiteral("All Port"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox5"))->title(), QStringLiteral("Single Port"));
        QCOMPARE(qobject_cast<QGroupBox*>(find(w.get(), "GroupBox7"))->title(), QStringLiteral("Service"));
        // A DNS name of 253 characters (the box once took 30, too few for IPv6).
        QCOMPARE(qobject_cast<QLineEdit*>(find(w.get(), "Edit1"))->maxLength(), 253);
        QCOMPARE(find(w.get(), "Edit1")->toolTip(), QStringLiteral("IP Address and Http address"));
    }

    void listColumns() {
        auto headers = [](QTreeWidget* list) {
            QStringList texts;
            QList<int> widths;
            for (int c = 0; c < list->columnCount(); ++c) {
                texts << list->headerItem()->text(c);
                widths << list->columnWidth(c);
            }
            return std::make_pair(texts, widths);
        };
        auto [stat, statWidths] = headers(w->pingPage()->StatListView);
        QCOMPARE(stat, QStringList({"IP Address", "Reserved", "RRT", "TTL", "Time", "Date"}));
        QCOMPARE(statWidths, QList<int>({140, 100, 80, 60, 80, 80}));
        auto [tcp, tcpWidths] = headers(w->allPortPage()->TcpListView);
        QCOMPARE(tcp, QStringList({"TcpPort", "Desc", "Service (Default )"}));
        QCOMPARE(tcpWidths[0], 60);
        QCOMPARE(tcpWidths[2], 300);
        auto [udp, udpWidths] = headers(w->allPortPage()->UdpListView);
        QCOMPARE(udp[0], QStringLiteral("UdpPort"));
        QCOMPARE(w->servicePage()->sgrid->rowCount(), 1);
        QCOMPARE(w->servicePage()->sgrid->columnCount(), 1);
        QCOMPARE(w->netStatSheets()->TCPGrid->columnCount(), 5);
        QCOMPARE(w->netStatSheets()->UDPGrid->columnCount(), 2);
    }

    void optionDefaultsAndArrows_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("arrows");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("step");
        QTest::newRow("Minutes") << "EdtTime" << "UpDown2" << "    1" << 1 << 1000 << 5;
        QTest::newRow("Msec") << "EdtMsec" << "UpDown3" << " 2000" << 0 << 9999 << 100;
        QTest::newRow("Times") << "EdtDegree" << "UpDown1" << "    1" << 1 << 100 << 1;
    }
    void optionDefaultsAndArrows() {
        QFETCH(QString, edit);
        QFETCH(QString, arrows);
        QFETCH(QString, initial);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, step);
        auto* box = w->findChild<MaskedNumberEdit*>(edit);
        auto* ud = w->findChild<UpDown*>(arrows);
        QCOMPARE(box->text(), initial);
        const int start = *box->number();
        ud->stepUp();
        QCOMPARE(*box->number(), std::min(start + step, maximum));
        QCOMPARE(box->text().size(), 5);
        // The arrows stop at the ends of the range.
        box->setNumber(maximum);
        ud->stepUp();
        QCOMPARE(*box->number(), maximum);
        box->setNumber(minimum);
        ud->stepDown();
        QCOMPARE(*box->number(), minimum);
        // Typing may go beyond the range, up to five digits.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("999999"));
        QCOMPARE(box->text(), QStringLiteral("99999"));
        QCOMPARE(*box->number(), 99999);
        // An arrow from there comes back into the range.
        ud->stepDown();
        QCOMPARE(*box->number(), maximum);
        // Only digits go in.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("4x-2 "));
        QCOMPARE(*box->number(), 42);
    }

    void otherDefaults() {
        auto* ping = w->pingPage();
        QVERIFY(!ping->ChkTime->isChecked());
        QVERIFY(!ping->ChkSound->isChecked());
        QCOMPARE(ping->ChkSound->text(), QStringLiteral("Beep:"));
        QCOMPARE(ping->CboSound->currentText(), QStringLiteral("not available"));
        QCOMPARE(ping->CboSound->count(), 2);
        QVERIFY(!ping->CboSound->isEditable());
        QCOMPARE(ping->EdtTime->toolTip(), QStringLiteral("Ping group time"));
        QCOMPARE(ping->EdtMsec->toolTip(), QStringLiteral("Speed"));
        QCOMPARE(ping->EdtDegree->toolTip(), QStringLiteral("Ping times"));
        QCOMPARE(ping->SpeedButton1->toolTip(), QStringLiteral("Clear"));
        QCOMPARE(ping->SpeedButton2->height(), 9);
        showWindow();
        QTest::mouseClick(ping->ChkSound, Qt::LeftButton);
        QVERIFY(ping->CboSound->isEnabled());
        QTest::mouseClick(ping->ChkSound, Qt::LeftButton);
        QVERIFY(!ping->CboSound->isEnabled());

        auto* all = w->allPortPage();
        const QList<std::tuple<QCheckBox*, QString, bool, bool>> checks = {
            {all->ChkTcpPort, "Tcp Port", true, true},
            {all->ChkUdpPort, "Udp Port", true, true},
            {all->ChkOpenPort, "Open Port", true, false},
            {all->ChkClosePort, "Close Port", false, false}};
        for (const auto& [box, text, checked, enabled] : checks) {
            QCOMPARE(box->text(), text);
            QCOMPARE(box->isChecked(), checked);
            QCOMPARE(box->isEnabled(), enabled);
        }
        QVERIFY(all->EdtOfTCP->text().isEmpty());
        QVERIFY(all->EdtMaxPortTCP->isReadOnly());

        auto* single = w->singlePortPage();
        QCOMPARE(single->EdtSPort->text(), QStringLiteral("0"));
        single->EdtSPort->setText(QStringLiteral("32767"));
        single->UpDownSPort->stepUp();
        QCOMPARE(single->EdtSPort->text(), QStringLiteral("32767"));

        auto* service = w->servicePage();
        const QList<std::tuple<QSpinBox*, int, int, bool>> octets = {
            {service->EdtFromA, 0, 255, true}, {service->EdtFromB, 0, 255, true},
            {service->EdtFromC, 0, 255, true}, {service->EdtFromD, 1, 254, true},
            {service->EdtToA, 0, 255, false},  {service->EdtToB, 0, 255, false},
            {service->EdtToC, 0, 255, false},  {service->EdtToD, 254, 254, true}};
        for (const auto& [box, value, maximum, enabled] : octets) {
            QCOMPARE(box->value(), value);
            QCOMPARE(box->maximum(), maximum);
            QCOMPARE(box->isEnabled(), enabled);
        }
        service->EdtFromB->setValue(168);
        QCOMPARE(service->EdtToB->value(), 168);
    }

    void imageButtonRule() {
        showWindow();
        auto* ping = w->pingPage();
        QWidget* root = w.get();
        // Hover on Stop All first, then on Ping: Stop All shows normal again.
        moveOver(ping->ImgStopAll);
        QVERIFY(!shown(root, "ImgStopAll"));
        moveOver(ping->ImgPing);
        QVERIFY(!shown(root, "ImgPing"));
        QVERIFY(shown(root, "ImgPingEnter"));
        for (const char* other : {"ImgStop", "ImgPingAll", "ImgStopAll"}) QVERIFY2(shown(root, other), other);
        // The group box "Ping" is the row's background: all normal again.
        moveOver(ping->GroupBox4, bareSpot(ping->GroupBox4));
        for (const char* name : {"ImgPing", "ImgStop", "ImgPingAll", "ImgStopAll"}) QVERIFY2(shown(root, name), name);
        // So is the group box "Monitor".
        moveOver(ping->ImgStop);
        QVERIFY(!shown(root, "ImgStop"));
        moveOver(ping->GroupBox2, bareSpot(ping->GroupBox2));
        QVERIFY(shown(root, "ImgStop"));

        // Press hides the hover picture, revealing the pressed one; release shows it again.
        QSignalSpy clicks(ping->ImgPing, &ImageButton::clicked);
        moveOver(ping->ImgPing);
        QTest::mousePress(ping->ImgPing, Qt::LeftButton, {}, ping->ImgPing->rect().center());
        QVERIFY(!shown(root, "ImgPingEnter"));
        QVERIFY(shown(root, "ImgPingClick"));
        QCOMPARE(clicks.count(), 0);
        QTest::mouseRelease(ping->ImgPing, Qt::LeftButton, {}, ping->ImgPing->rect().center());
        QVERIFY(shown(root, "ImgPingEnter"));
        QCOMPARE(clicks.count(), 1);
        // The pressed picture sits one pixel lower.
        QCOMPARE(find(root, "ImgPingClick")->y(), find(root, "ImgPingEnter")->y() + 1);

        // Released away from the button: no command.
        QTest::mousePress(ping->ImgPing, Qt::LeftButton, {}, ping->ImgPing->rect().center());
        QTest::mouseRelease(ping->ImgPing, Qt::LeftButton, {}, QPoint(-30, -30));
        QCOMPARE(clicks.count(), 1);
        QVERIFY(shown(root, "ImgPingEnter"));

        // A press on the normal picture (no hover yet) does nothing.
        moveOver(ping->GroupBox4, bareSpot(ping->GroupBox4));
        QTest::mousePress(ping->ImgStop, Qt::LeftButton, {}, ping->ImgStop->rect().center());
        QVERIFY(shown(root, "ImgStop"));
        QVERIFY(shown(root, "ImgStopEnter"));
        QTest::mouseRelease(ping->ImgStop, Qt::LeftButton, {}, ping->ImgStop->rect().center());

        // Pointing at the host box gives it the keyboard focus.
        w->activateWindow();
        moveOver(ping->edtHost);
        QVERIFY(ping->edtHost->hasFocus());
    }

    void tabRule() {
        showWindow();
        QWidget* root = w.get();
        TabStrip* strip = w->tabStrip();
        const char* normals[] = {"ImgTabPing", "ImgTabAllPortScan", "ImgTabSinglePortScan", "ImgTabServiceScan"};
        // At start: no tab selected, every normal picture showing, the Ping page on top.
        for (const char* name : normals) QVERIFY2(shown(root, name), name);
        for (SkinTab* tab : strip->tabs()) QVERIFY(!tab->isSelected());
        QWidget* centre = w->childAt(w->centralWidget()->mapTo(w.get(), find(root, "PanelTotal")->geometry().center()));
        QVERIFY(centre && (centre == w->pingPage() || w->pingPage()->isAncestorOf(centre)));

        SkinTab* ping = strip->tabs()[0];
        SkinTab* allPort = strip->tabs()[1];
        // Hover and leave over the background: the normal picture returns.
        moveOver(ping);
        QVERIFY(!shown(root, "ImgTabPing"));
        moveOver(allPort);
        QVERIFY(shown(root, "ImgTabPing"));
        QVERIFY(!shown(root, "ImgTabAllPortScan"));
        moveOver(w->centralWidget(), QPoint(3, 200));
        QVERIFY(shown(root, "ImgTabAllPortScan"));

        // Press on the Ping tab's hover picture: Ping selected, the others not.
        moveOver(ping);
        QTest::mousePress(ping, Qt::LeftButton, {}, ping->rect().center());
        QVERIFY(ping->isSelected());
        QVERIFY(shown(root, "ImgTabPingClick"));
        for (SkinTab* other : strip->tabs())
            if (other != ping) QVERIFY(!other->isSelected());
        QTest::mouseRelease(ping, Qt::LeftButton, {}, ping->rect().center());
        QVERIFY(ping->isSelected());
        QVERIFY(w->pingPage()->isVisible());
        for (QWidget* page : {static_cast<QWidget*>(w->allPortPage()), static_cast<QWidget*>(w->singlePortPage()),
                              static_cast<QWidget*>(w->servicePage())})
            QVERIFY(page->isHidden());
        // The background does not bring back the selected tab's normal picture.
        moveOver(w->centralWidget(), QPoint(3, 200));
        QVERIFY(!shown(root, "ImgTabPing"));
        QVERIFY(ping->isSelected());

        // Selecting All Port Scan deselects Ping and switches the page.
        moveOver(allPort);
        QTest::mouseClick(allPort, Qt::LeftButton, {}, allPort->rect().center());
        QVERIFY(allPort->isSelected());
        QVERIFY(!ping->isSelected());
        QVERIFY(shown(root, "ImgTabPing"));
        QVERIFY(w->allPortPage()->isVisible());
        QVERIFY(w->pingPage()->isHidden());
    }

    void hostClickFillsEveryHostBox() {
        fx->settings->writeValue(hostListKey(), "10.0.0.5", "");
        fx->settings->writeValue(hostListKey(), "10.0.0.6", "S:80");
        w->hostTree()->LoadHostTree();
        showWindow();
        auto* view = w->hostTree()->TreeView1;
        auto clickNode = [&](int position) {
            QTreeWidgetItem* item = w->hostTree()->nodeAt(position);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
        };
        clickNode(2); // 10.0.0.6
        const QString boxes[] = {w->hostTree()->Edit1->text(), w->pingPage()->edtHost->text(),
                                 w->allPortPage()->EdtPortIP->text(), w->singlePortPage()->EdtSPortIP->text()};
        for (const QString& box : boxes) QCOMPARE(box, QStringLiteral("10.0.0.6"));
        // A mode node or the root changes nothing.
        clickNode(3);
        clickNode(0);
        QCOMPARE(w->pingPage()->edtHost->text(), QStringLiteral("10.0.0.6"));
    }

    void menus() {
        QCOMPARE(w->menuBar()->actions().size(), 3); // File, View (the endpoint sheets), Help
        // "File" and "Help", each opened by Alt and its first letter.
        QCOMPARE(w->File1->title(), QStringLiteral("&File"));
        QCOMPARE(w->Help1->title(), QStringLiteral("&Help"));
        QCOMPARE(menuTexts(w->File1), QStringList({"Clear Log", "Open Log", "Clear Monitor List", "Clear Time Out List",
                                                   "Monitor Settings...", "Exit"}));
        QCOMPARE(menuTexts(w->View1), QStringList({"Network Statistics", "History"}));
        // The keyboard's routes to the clear strips and the history.
        QCOMPARE(w->ClearMonitorList1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+M")));
        QCOMPARE(w->ClearTimeOut1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
        QCOMPARE(w->History2->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));
        QCOMPARE(menuTexts(w->Help1), QStringList({"Help  Topics", "Home Page", "About"}));
    }

    void clearLog() {
        const std::filesystem::path log = fx->logPath().toStdString();
        { std::ofstream(log) << " line\r\n"; }
        fx->prompter.setAnswer(false);
        w->ClearLog1->trigger();
        QVERIFY(std::filesystem::exists(log));
        // The question names the log it clears.
        QCOMPARE(fx->prompter.questions(),
                 std::vector<std::string>({"Clear log file " + std::filesystem::absolute(log).string() + " (Yes/No)!"}));
        fx->prompter.setAnswer(true);
        w->ClearLog1->trigger();
        QVERIFY(!std::filesystem::exists(log));
        // Yes with no log: nothing happens, no message.
        w->ClearLog1->trigger();
        QVERIFY(fx->prompter.messages().empty());
    }

    void openersAndAbout() {
        w->OpenLog1->trigger();
        w->help2->trigger();
        w->HomePage1->trigger();
        showWindow();
        QTest::mousePress(find(w.get(), "Label6"), Qt::LeftButton);
        const auto opened = fx->opener.opened();
        QCOMPARE(opened.size(), size_t(4));
        QCOMPARE(QString::fromStdString(opened[0]), fx->logPath());
        QCOMPARE(QString::fromStdString(opened[1]), fx->context->helpDir + "/index.html");
        QCOMPARE(QString::fromStdString(opened[2]), fx->context->helpDir + "/home.html");
        QCOMPARE(opened[3], opened[2]);

        // "About" opens a new modal about box each time; its Exit closes it.
        QStringList seen;
        for (int round = 0; round < 2; ++round) {
            QTimer::singleShot(0, [&] {
                auto* about = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
                if (!about) return;
                const auto labels = about->findChildren<QLabel*>();
                for (QLabel* l : labels) seen << l->text();
                about->BtnExit->click();
            });
            w->about1->trigger();
        }
        QCOMPARE(seen.filter(QStringLiteral("Corvane Ver 2.6")).size(), 2);
        QCOMPARE(w->findChildren<AboutDialog*>().size(), 0);
    }

    void exitClosesTheWindow() {
        showWindow();
        w->Exit1->trigger();
        QVERIFY(!w->isVisible());
    }

    // Pictures of every page for a person to look at. Written to
    // $CORVANE_SCREENSHOT_DIR when set, else to a temporary folder.
    void screenshots() {
        showWindow();
        QString out = qEnvironmentVariable("CORVANE_SCREENSHOT_DIR");
        if (out.isEmpty()) out = fx->dir.filePath(QStringLiteral("shots"));
        QDir().mkpath(out);
        fx->settings->writeValue(hostListKey(), "127.0.0.1", "");
        fx->settings->writeValue(hostListKey(), "localhost", "S:80");
        fx->settings->writeValue(hostListKey(), "192.0.2.10", "A:25");
        w->hostTree()->LoadHostTree();
        HostTree::setNodeIcon(w->hostTree()->nodeAt(4), 1);
        HostTree::setNodeIcon(w->hostTree()->nodeAt(5), 2);
        w->pingPage()->edtHost->setText(QStringLiteral("127.0.0.1"));
        w->pingPage()->LabelSystem->setText(QStringLiteral("(Linux/Unix)"));
        auto* row = new QTreeWidgetItem(w->pingPage()->StatListView,
                                        {"127.0.0.1", "32Bytes", "0ms", "64", "21:14:36", "12/12/26"});
        row->setIcon(0, ballIcon(0));
        w->pingPage()->ListBox2->addItem(QStringLiteral("12/12/26 21:14:40 [192.0.2.10] ping timeout..."));
        w->pingPage()->AniPing->start();

        QCOMPARE(w->grab().deviceIndependentSize().toSize(), w->size());
        QVERIFY(w->grab().save(out + "/corvane-start.png"));
        const char* names[] = {"ping", "all-port-scan", "single-port-scan", "service-scan"};
        for (int i = 0; i < 4; ++i) {
            SkinTab* tab = w->tabStrip()->tabs()[size_t(i)];
            moveOver(tab);
            QTest::mouseClick(tab, Qt::LeftButton, {}, tab->rect().center());
            // Hover the first button of the page so that look is in the picture too.
            if (i == 1) moveOver(w->allPortPage()->ImgAllPortScan);
            if (i == 0) {
                // Stop pressed beside buttons in their normal look.
                auto* stop = w->pingPage()->ImgStop;
                moveOver(stop);
                QTest::mousePress(stop, Qt::LeftButton, {}, stop->rect().center());
                QVERIFY(w->pingPage()->GroupBox4->grab().save(out + "/corvane-button-looks.png"));
                QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(-50, -50));
            }
            QVERIFY(w->grab().save(out + QStringLiteral("/corvane-%1.png").arg(QLatin1String(names[i]))));
        }
        // The hidden sheets, shown for the picture only.
        w->netStatSheets()->setCurrentIndex(4);
        w->netStatSheets()->show();
        QVERIFY(w->netStatSheets()->grab().save(out + "/corvane-tcp-netstat-sheet.png"));
        w->netStatSheets()->hide();
        AboutDialog about(w.get());
        about.show();
        QVERIFY(about.grab().save(out + "/corvane-about.png"));
        qInfo("screenshots in %s", qPrintable(out));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
