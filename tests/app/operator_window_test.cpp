// The operator's window as a newcomer uses it, on the real window: deletes
// that ask and remove only what they name, the tree's keys, a failing host
// opened from "Time out", lists that sort, and the boxes' icons and words.
#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QScreen>
#include <QDir>
#include <fstream>
#include <QTreeWidget>

#include "all_port_page.h"
#include "gui_fixture.h"
#include "history_view.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "ping_page.h"
#include "gui_prompter.h"
#include "loopback_peers.h"
#include "masked_number_edit.h"
#include "monitor/monitor_sink.h"
#include "netstat_sheets.h"
#include "netstat/endpoint_tables.h"
#include "service_page.h"
#include "single_port_page.h"
#include "status_line.h"
#include "file_viewer.h"
#include "history/history_writer.h"
#include "tab_strip.h"
#include "skin_tab.h"
#include "find_computer_animation.h"
#include "host_options_dialog.h"

using namespace corvane;
using namespace corvane::test;

namespace {
using Values = std::vector<std::pair<std::string, std::string>>;

QStringList column(QTreeWidget* list, int c) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts << list->topLevelItem(i)->text(c);
    return texts;
}

QStringList column(QTableWidget* grid, int c) {
    QStringList texts;
    for (int r = 0; r < grid->rowCount(); ++r) texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    return texts;
}

void clickHeader(QHeaderView* header, int section) {
    const QPoint at(header->sectionViewportPosition(section) + 8, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

bool ascendingNumbers(const QStringList& texts) {
    for (int i = 1; i < texts.size(); ++i)
        if (texts[i - 1].toInt() >= texts[i].toInt()) return false;
    return true;
}
} // namespace

class OperatorWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<MainWindow> w;
    HostTree* tree = nullptr;
    HostTreeView* view = nullptr;

    void showWindow() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    QPoint centreOf(int position) { return view->visualItemRect(tree->nodeAt(position)).center(); }
    // Two hosts as the operator had them: a failing one in port mode right
    // above the one to delete.
    void twoHosts() {
        fx->settings->writeValue(hostListKey(), "127.0.0.8", "S:80");
        fx->settings->writeValue(hostListKey(), "localhost", "");
        tree->LoadHostTree();
        HostTree::setNodeIcon(tree->nodeAt(1), 1);
        showWindow();
    }
    QStringList selectedTexts() {
        QStringList texts;
        for (QTreeWidgetItem* item : view->selectedItems()) texts << item->text(0);
        return texts;
    }
    void rightClick(int position) {
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, centreOf(position));
        QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, centreOf(position));
    }
    void chooseDelete() {
        QVERIFY(tree->TreePopup->isVisible());
        tree->TreePopup->close();
        tree->Delete1->trigger();
    }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        w = fx->makeWindow();
        tree = w->hostTree();
        view = tree->TreeView1;
    }
    void cleanup() {
        w.reset();
        fx.reset();
    }

    // The lead of the report: both hosts selected, the right click on the
    // lower one. The menu now acts on that one only, and says so first.
    void rightClickInASelectionMakesThatNodeTheOnlyOne() {
        twoHosts();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(3));
        QCOMPARE(selectedTexts().size(), 2);
        rightClick(3);
        QCOMPARE(selectedTexts(), QStringList({"localhost"}));
        chooseDelete();
        QCOMPARE(fx->prompter.questions(), std::vector<std::string>({"Delete 1 host: localhost?"}));
        QCOMPARE(fx->hosts(), Values({{"127.0.0.8", "S:80"}}));
    }

    // A click that slid from the host above onto the chosen one used to
    // select both, and the right click then kept both.
    void aPressThatSlidesSelectsNoRange() {
        twoHosts();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseMove(view->viewport(), centreOf(2));
        QTest::mouseMove(view->viewport(), centreOf(3));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(selectedTexts(), QStringList({"127.0.0.8"}));
        rightClick(3);
        chooseDelete();
        QCOMPARE(fx->hosts(), Values({{"127.0.0.8", "S:80"}}));
    }

    // With the mode node current, a right click on a host used to leave
    // nothing selected (the stale current node threw the new one out).
    void rightClickAfterTheModeNodeSelectsTheHost() {
        twoHosts();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(2));
        rightClick(3);
        QCOMPARE(selectedTexts(), QStringList({"localhost"}));
    }

    // Delete names every host it will remove; No removes nothing.
    void deleteAsksNamingEveryHost() {
        twoHosts();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(3));
        fx->prompter.setAnswer(false);
        tree->Delete1->trigger();
        QCOMPARE(fx->prompter.questions(),
                 std::vector<std::string>({"Delete 2 hosts: 127.0.0.8, localhost?"}));
        QCOMPARE(fx->prompter.captions().size(), size_t(0)); // a question, not a message
        QCOMPARE(fx->hosts().size(), size_t(2));
        fx->prompter.setAnswer(true);
        tree->Delete1->trigger();
        QVERIFY(fx->hosts().empty());
        // Nothing selected: no question, nothing removed.
        fx->prompter.clear();
        tree->Delete1->trigger();
        QVERIFY(fx->prompter.questions().empty());
    }

    // The tree's keys: Delete asks as the menu item does; the Menu key and
    // Shift+F10 open the popup under the current host; the arrows choose a
    // host as a click does.
    void keysInTheTree() {
        twoHosts();
        view->setFocus();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(w->pingPage()->edtHost->text(), QStringLiteral("localhost"));
        QTest::keyClick(view, Qt::Key_Up); // the mode node: nothing copied
        QCOMPARE(w->pingPage()->edtHost->text(), QStringLiteral("localhost"));
        QTest::keyClick(view, Qt::Key_Up);
        QCOMPARE(view->currentItem(), tree->nodeAt(1));
        for (QLineEdit* box : {tree->Edit1, w->pingPage()->edtHost, w->allPortPage()->EdtPortIP,
                               w->singlePortPage()->EdtSPortIP})
            QCOMPARE(box->text(), QStringLiteral("127.0.0.8"));

        for (QKeyCombination key : {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::SHIFT | Qt::Key_F10)}) {
            QTest::keyClick(view, key.key(), key.keyboardModifiers());
            QVERIFY2(tree->TreePopup->isVisible(), qPrintable(QKeySequence(key).toString()));
            const QRect r = view->visualItemRect(tree->nodeAt(1));
            QVERIFY(QRect(view->viewport()->mapToGlobal(r.topLeft()), QSize(r.width(), r.height() + 2))
                        .contains(tree->TreePopup->pos()));
            tree->TreePopup->close();
        }
        // The platform's keyboard context-menu event opens it too, once.
        int shown = 0;
        connect(tree->TreePopup, &QMenu::aboutToShow, this, [&] { ++shown; });
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(view, &menuEvent);
        QCOMPARE(shown, 1);
        tree->TreePopup->close();

        fx->prompter.setAnswer(false);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(fx->prompter.questions(), std::vector<std::string>({"Delete 1 host: 127.0.0.8?"}));
        // While a monitor run has Delete switched off, the key does nothing either.
        tree->Delete1->setEnabled(false);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(fx->prompter.questions().size(), size_t(1));
    }

    // Every action of the window without the mouse, as a table: where the
    // focus is, the key, and what the operator sees follow. (The page keys,
    // the Tab walk and the picture buttons' Space and Enter have tests of
    // their own in the main window's test.)
    void everyOperatorActionByKeys() {
        twoHosts();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        PingPage* ping = w->pingPage();
        QString modalTitle;
        auto closeModalSoon = [&] {
            QTimer::singleShot(0, this, [&] {
                if (QWidget* d = QApplication::activeModalWidget()) {
                    modalTitle = d->windowTitle();
                    d->close();
                }
            });
        };
        auto historyOpen = [&](const QString& host) {
            for (HistoryView* v : w->findChildren<HistoryView*>())
                if (v->host() == host && v->isVisible()) return true;
            return false;
        };
        struct Row {
            const char* action;
            std::function<QWidget*()> prepare; // returns the widget with the focus
            QKeyCombination key;
            std::function<bool()> done;
        };
        const std::vector<Row> rows = {
            {"add the host typed in the add box",
             [&] {
                 tree->Edit1->setText(QStringLiteral("127.0.0.9"));
                 return tree->Edit1;
             },
             QKeyCombination(Qt::Key_Return),
             [&] { return view->findItems(QStringLiteral("127.0.0.9"), Qt::MatchExactly | Qt::MatchRecursive).size() == 1; }},
            {"open a host's options",
             [&] {
                 view->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
                 closeModalSoon();
                 return view;
             },
             QKeyCombination(Qt::Key_Return), [&] { return modalTitle == QStringLiteral("Options - 127.0.0.8"); }},
            {"open the host popup", [&] { return view; }, QKeyCombination(Qt::Key_Menu),
             [&] {
                 const bool shown = tree->TreePopup->isVisible();
                 tree->TreePopup->close();
                 return shown;
             }},
            {"open the selected host's history", [&] { return view; }, QKeyCombination(Qt::CTRL | Qt::Key_H),
             [&] { return historyOpen(QStringLiteral("127.0.0.8")); }},
            {"clear the Monitor list",
             [&] {
                 new QTreeWidgetItem(ping->StatListView, QStringList{QStringLiteral("127.0.0.8")});
                 return ping->edtHost;
             },
             QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_M), [&] { return ping->StatListView->topLevelItemCount() == 0; }},
            {"clear the Time out list",
             [&] {
                 ping->ListBox2->addItem(QStringLiteral("Time out 127.0.0.8"));
                 return ping->edtHost;
             },
             QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_T), [&] { return ping->ListBox2->count() == 0; }},
        };
        for (const Row& r : rows) {
            QWidget* focus = r.prepare();
            // A dialog or popup the row before may have taken the activation.
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w.get()));
            focus->setFocus();
            QTest::keyClick(focus, r.key.key(), r.key.keyboardModifiers());
            QVERIFY2(QTest::qWaitFor(r.done, 3000), r.action);
        }
        for (HistoryView* v : w->findChildren<HistoryView*>()) v->close();
    }

    // "." in an address box of the service scan moves on to the next part.
    void dotMovesToTheNextAddressPart() {
        showWindow();
        ServicePage* page = w->servicePage();
        QSpinBox* order[] = {page->EdtFromA, page->EdtFromB, page->EdtFromC, page->EdtFromD, page->EdtToD};
        page->raise();
        order[0]->setFocus();
        QApplication::setActiveWindow(w.get());
        const char* parts[] = {"127", "0", "0", "5"};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(QTest::qWaitFor([&] { return order[i]->hasFocus(); }, 2000));
            QWidget* typing = QApplication::focusWidget();
            order[i]->selectAll();
            QTest::keyClicks(typing, QString::fromLatin1(parts[i]));
            QTest::keyClick(typing, Qt::Key_Period);
        }
        QVERIFY(order[4]->hasFocus());
        QCOMPARE(page->EdtFromA->value(), 127);
        QCOMPARE(page->EdtFromD->value(), 5);
        // The keypad's "." too.
        page->EdtFromA->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Period, Qt::KeypadModifier);
        QVERIFY(page->EdtFromB->hasFocus());
    }

    // Error boxes carry the warning icon; a report with nothing wrong the
    // information one.
    void errorBoxesWarn() {
        GuiPrompter prompter;
        QList<QMessageBox::Icon> icons;
        QStringList texts;
        auto answerNextBox = [&] {
            QTimer::singleShot(0, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box);
                icons << box->icon();
                texts << box->text();
                box->accept();
            });
        };
        answerNextBox();
        prompter.showMessage("Input error!");
        answerNextBox();
        prompter.showInformation("Reply:OK Code:250");
        QCOMPARE(icons, QList<QMessageBox::Icon>({QMessageBox::Warning, QMessageBox::Information}));
        QCOMPARE(texts, QStringList({"Input error!", "Reply:OK Code:250"}));
    }

    // The options dialog opened from the window's tree names its host, and
    // a blank box on OK is named with its column.
    void optionsNameTheHostAndTheBlankBox() {
        twoHosts();
        view->setCurrentItem(tree->nodeAt(3), 0, QItemSelectionModel::ClearAndSelect);
        QString title, label;
        QStringList columns;
        QTimer::singleShot(0, this, [&] {
            auto* d = qobject_cast<HostOptionsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            label = d->Label1->text();
            for (const auto& g : d->groups) columns << g.ChkEmail->text();
            d->groups[1].ChkEmail->click();
            d->groups[1].EdtFailure->setText(QStringLiteral("3"));
            d->onOkPressed();
            d->reject();
        });
        tree->ScanPort1->trigger();
        QCOMPARE(title, QStringLiteral("Options - localhost"));
        QCOMPARE(label, title);
        QCOMPARE(columns, QStringList({"Email alert 1", "Email alert 2"}));
        QCOMPARE(fx->prompter.messages(),
                 std::vector<std::string>({"Input error: Smtp Host (Email alert 2) is blank."}));
    }

    // All Port Scan results come in port order, whatever order the probes
    // end in; a header click sorts by that column, numbers as numbers. A
    // new scan starts with empty counters.
    void portResultsInPortOrderAndSortable() {
        std::vector<std::unique_ptr<Listener>> open;
        // A four-digit port beside the five-digit ephemeral ones: as text
        // "9xxx" would sort after "4xxxx".
        for (int port = 9990; port > 9900 && open.size() < 1; --port) {
            auto l = std::make_unique<Listener>("127.0.0.1", port);
            if (l->ok()) open.push_back(std::move(l));
        }
        for (int i = 0; i < 3; ++i) open.push_back(std::make_unique<Listener>("127.0.0.1", 0));
        showWindow();
        AllPortPage* page = w->allPortPage();
        page->raise();
        page->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
        page->ChkUdpPort->setChecked(false);
        QSignalSpy settled(page, &AllPortPage::scanSettled);
        page->onAllPortScanPressed();
        if (settled.isEmpty()) {
            QCOMPARE(page->AniScanPort->toolTip(), QStringLiteral("All Port Scan running"));
            QCOMPARE(w->statusLine()->StatusScan->text(), QStringLiteral("All Port Scan running"));
        }
        QVERIFY(!settled.isEmpty() || settled.wait(60000));
        const QStringList ports = column(page->TcpListView, 0);
        QCOMPARE(w->statusLine()->StatusScan->text(), QStringLiteral("scan finished: %1 open").arg(ports.size()));
        for (const auto& l : open) QVERIFY(ports.contains(QString::number(l->port)));
        QVERIFY2(ascendingNumbers(ports), qPrintable(ports.join(',')));
        // The report lists them in the same order.
        std::vector<int> model;
        for (const PortRow& r : page->lists().tcpRows()) model.push_back(r.port);
        QVERIFY(std::is_sorted(model.begin(), model.end()));

        clickHeader(page->TcpListView->header(), 0);
        QStringList reversed = column(page->TcpListView, 0);
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(reversed, ports);
        clickHeader(page->TcpListView->header(), 0);
        QCOMPARE(column(page->TcpListView, 0), ports);

        // The next Start: the counters of the finished scan are gone before
        // its first result.
        QVERIFY(!page->EdtOfTCP->text().isEmpty());
        page->ChkTcpPort->setChecked(false);
        page->onAllPortScanPressed();
        QVERIFY(page->EdtOfTCP->text().isEmpty());
        QVERIFY(page->EdtOfUDP->text().isEmpty());
        QCOMPARE(page->TcpListView->topLevelItemCount(), 0);
        page->onAllPortScanStopPressed();
    }

    // The Monitor list keeps the order rows came in until a header click;
    // then it sorts by value, and the oldest row still goes first.
    void monitorListSortsByValueAndDropsTheOldest() {
        showWindow();
        PingPage* ping = w->pingPage();
        const char* rtts[] = {"9ms", "10ms", "0ms", "120ms"};
        for (const char* rtt : rtts) ping->addMonitorRow({0, "127.0.0.1", "32Bytes", rtt, "64", "10:00:00", "12/13/26"});
        QCOMPARE(column(ping->StatListView, 2), QStringList({"9ms", "10ms", "0ms", "120ms"}));
        clickHeader(ping->StatListView->header(), 2);
        QCOMPARE(column(ping->StatListView, 2), QStringList({"0ms", "9ms", "10ms", "120ms"}));
        clickHeader(ping->StatListView->header(), 2);
        QCOMPARE(column(ping->StatListView, 2), QStringList({"120ms", "10ms", "9ms", "0ms"}));
        for (int i = 0; i < kMonitorRowLimit - 3; ++i)
            ping->addMonitorRow({0, "127.0.0.1", "32Bytes", "1ms", "64", "10:00:01", "12/13/26"});
        QCOMPARE(ping->StatListView->topLevelItemCount(), kMonitorRowLimit);
        QVERIFY(!column(ping->StatListView, 2).contains(QStringLiteral("9ms"))); // the first row went
        QVERIFY(column(ping->StatListView, 2).contains(QStringLiteral("120ms")));
    }

    // The endpoint sheets sort by a header click, ports and addresses as numbers.
    void endpointSheetsSortByValue() {
        NetStatSheets* sheets = w->netStatSheets();
        sheets->setTableReaders(
            [](StringList* la, StringList* lp, StringList* ra, StringList* rp, StringList* st) {
                *la = {"127.0.0.10", "127.0.0.9", "127.0.0.1"};
                *lp = {"80", "443", "9"};
                *ra = {"0.0.0.0", "0.0.0.0", "0.0.0.0"};
                *rp = {"0", "0", "0"};
                *st = {"LISTEN", "LISTEN", "LISTEN"};
            },
            [](StringList* la, StringList* lp) {
                *la = {"0.0.0.0"};
                *lp = {"53"};
            });
        w->NetworkStatistics1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(sheets));
        sheets->onShowSheetsPressed();
        QCOMPARE(column(sheets->TCPGrid, 1), QStringList({"80", "443", "9"})); // the tables' own order first
        clickHeader(sheets->TCPGrid->horizontalHeader(), 1);
        QCOMPARE(column(sheets->TCPGrid, 1), QStringList({"9", "80", "443"}));
        clickHeader(sheets->TCPGrid->horizontalHeader(), 0);
        QCOMPARE(column(sheets->TCPGrid, 0), QStringList({"127.0.0.1", "127.0.0.9", "127.0.0.10"}));
        // A refresh keeps the chosen order.
        sheets->onShowSheetsPressed();
        QCOMPARE(column(sheets->TCPGrid, 0), QStringList({"127.0.0.1", "127.0.0.9", "127.0.0.10"}));
    }

    // A failing host seen in "Time out" opens its history from there; its
    // mode node shows its failure; the failure survives a rebuild of the
    // tree (another host deleted).
    void failingHostFromTimeOut() {
        // A port held bound but not listening: every connect is refused.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = socketAddress("127.0.0.8", 0);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        const int port = ntohs(a.sin_port);
        const std::unique_ptr<int, void (*)(int*)> closeFd(new int(fd), [](int* f) { ::close(*f); delete f; });
        fx->settings->writeValue(hostListKey(), "127.0.0.8", "S:" + std::to_string(port));
        fx->settings->writeValue(hostListKey(), "localhost", "");
        tree->LoadHostTree();
        showWindow();
        PingPage* ping = w->pingPage();
        ping->EdtMsec->setText(QStringLiteral("  100"));
        ping->onPingAllPressed();
        QTRY_VERIFY_WITH_TIMEOUT(ping->ListBox2->count() >= 1, 30000);
        // The status bar says what the animation only hints at.
        StatusLine* status = w->statusLine();
        QCOMPARE(status->StatusMonitor->text(), QStringLiteral("Monitor running"));
        QCOMPARE(ping->AniPing->toolTip(), QStringLiteral("Monitor running"));
        QTRY_VERIFY_WITH_TIMEOUT(status->StatusPass->text().endsWith(QStringLiteral(", 1 failing")), 30000);
        ping->onStopAllPressed();
        QCOMPARE(status->StatusMonitor->text(), QStringLiteral("Monitor stopped"));
        QVERIFY(ping->AniPing->toolTip().isEmpty());
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(1)), 1);
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(2)), 1); // its mode node

        QListWidgetItem* line = ping->ListBox2->item(0);
        QVERIFY(line->text().contains(QStringLiteral("127.0.0.8")));
        const QRect r = ping->ListBox2->visualItemRect(line);
        QTest::mouseClick(ping->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(ping->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
        auto views = w->findChildren<HistoryView*>();
        QCOMPARE(views.size(), 1);
        QCOMPARE(views.front()->windowTitle(), QStringLiteral("History - 127.0.0.8"));
        views.front()->close();

        // Deleting the other host rebuilds the tree: the failure stays shown.
        view->setCurrentItem(tree->nodeAt(3), 0, QItemSelectionModel::ClearAndSelect);
        tree->Delete1->trigger();
        QCOMPARE(tree->nodeCount(), 3);
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(1)), 1);
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(2)), 1);
        // Enabling or disabling takes the mode node along too.
        view->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
        tree->Diesable1->trigger();
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(2)), 2);
        QCOMPARE(tree->nodeAt(1)->toolTip(0), QStringLiteral("disabled"));
        tree->Enable1->trigger();
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(2)), 0);
    }

    // Pictures for a person to look at, of the whole screen with the window
    // manager's frames: run under a window manager with
    // CORVANE_SHOTS27_DIR set (and CORVANE_SHOTS27_SIZE "built" for the
    // window at its built size, else maximised).
    void screenshots() {
        const QString out = qEnvironmentVariable("CORVANE_SHOTS27_DIR");
        if (out.isEmpty()) QSKIP("CORVANE_SHOTS27_DIR not set");
        const bool built = qEnvironmentVariable("CORVANE_SHOTS27_SIZE") == QLatin1String("built");
        const QString tag = built ? QStringLiteral("built") : QStringLiteral("1600x1000");
        QDir().mkpath(out);
        auto shoot = [&](const QString& name) {
            QTest::qWait(600);
            QCoreApplication::processEvents();
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
                out + QStringLiteral("/%1-%2.png").arg(name, tag)));
        };
        // A LAN host's history: fractions of a millisecond, some failures.
        {
            HistoryDb db(HistoryDb::defaultPath());
            HistoryWriter writer(db);
            std::vector<CheckRecord> batch;
            const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
            for (std::int64_t t = now - 50 * 60000; t < now - 1000; t += 20000) {
                CheckRecord r;
                r.atMs = t;
                r.host = "127.0.0.8";
                const std::int64_t i = (t - (now - 50 * 60000)) / 20000;
                r.success = !(i >= 60 && i < 72) && i % 17 != 5;
                if (r.success) {
                    r.rttUs = 90 + (i * 37 % 260);
                    r.ttl = 64;
                }
                batch.push_back(r);
            }
            writer.append(batch);
        }
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = socketAddress("127.0.0.8", 0);
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        const std::unique_ptr<int, void (*)(int*)> closeFd(new int(fd), [](int* f) { ::close(*f); delete f; });
        Listener open1("127.0.0.1", 0), open2("127.0.0.1", 0);
        fx->settings->writeValue(hostListKey(), "127.0.0.8", "S:" + std::to_string(ntohs(a.sin_port)));
        fx->settings->writeValue(hostListKey(), "localhost", "S:" + std::to_string(open1.port));
        fx->settings->writeValue(hostListKey(), "127.0.0.1", "");
        tree->LoadHostTree();
        if (built) {
            w->resize(w->minimumSize());
            w->show();
        } else {
            w->showMaximized();
        }
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        // The monitor running: the status bar says so.
        PingPage* ping = w->pingPage();
        ping->EdtMsec->setText(QStringLiteral("  500"));
        ping->onPingAllPressed();
        QTRY_VERIFY_WITH_TIMEOUT(ping->ListBox2->count() >= 2, 30000);
        shoot(QStringLiteral("status-monitor-running"));
        ping->onStopAllPressed();

        // The failing host opened from "Time out": its history.
        QListWidgetItem* line = ping->ListBox2->item(0);
        const QRect r = ping->ListBox2->visualItemRect(line);
        QTest::mouseClick(ping->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(ping->ListBox2->viewport(), Qt::LeftButton, {}, r.center());
        auto views = w->findChildren<HistoryView*>();
        QCOMPARE(views.size(), 1);
        views.front()->activateWindow();
        shoot(QStringLiteral("failing-host-from-time-out"));
        views.front()->showRange(HistoryView::Range::Hour);
        shoot(QStringLiteral("history-lan-host-with-failures"));
        views.front()->close();

        // The delete question, naming both hosts.
        view->setCurrentItem(tree->nodeAt(1), 0, QItemSelectionModel::ClearAndSelect);
        view->setCurrentItem(tree->nodeAt(3), 0, QItemSelectionModel::Select);
        GuiPrompter boxes;
        QTimer::singleShot(800, this, [&] {
            QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(
                out + QStringLiteral("/delete-question-%1.png").arg(tag)));
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        });
        QApplication::setActiveWindow(w.get());
        boxes.askYesNo(HostTree::deleteQuestion(tree->selectedHosts()).toStdString(), "Delete");

        // A scan: the sorted port list and the status bar after it.
        w->tabStrip()->tabs()[1]->choose();
        AllPortPage* page = w->allPortPage();
        page->EdtPortIP->setText(QStringLiteral("127.0.0.1"));
        page->ChkUdpPort->setChecked(false);
        QSignalSpy settled(page, &AllPortPage::scanSettled);
        page->onAllPortScanPressed();
        QVERIFY(!settled.isEmpty() || settled.wait(60000));
        shoot(QStringLiteral("sorted-port-list-and-status-after-scan"));

        // The log in the program's own viewer.
        {
            std::ofstream log(fx->logPath().toStdString(), std::ios::app);
            log << " 12/13/26 10:20:01 127.0.0.1 32Bytes 0ms 64\r\n*12/13/26 10:20:02 127.0.0.8 (S:1 port close)\r\n";
        }
        FileViewer::showFile(fx->logPath(), w.get());
        shoot(QStringLiteral("log-viewer"));
    }
};

QTEST_MAIN(OperatorWindowTest)
#include "operator_window_test.moc"
