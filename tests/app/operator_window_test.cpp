// The operator's window as a newcomer uses it, on the real window: deletes
// that ask and remove only what they name, the tree's keys, a failing host
// opened from "Time out", lists that sort, and the boxes' icons and words.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include "all_port_page.h"
#include "gui_fixture.h"
#include "history_view.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "ping_page.h"
#include "gui_prompter.h"
#include "service_page.h"
#include "single_port_page.h"
#include "v_frm.h"

using namespace corvane;
using namespace corvane::test;

namespace {
using Values = std::vector<std::pair<std::string, std::string>>;
} // namespace

class OperatorWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<TPingFrm> w;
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
            auto* d = qobject_cast<TVFrm*>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            label = d->Label1->text();
            for (const auto& g : d->groups) columns << g.ChkEmail->text();
            d->groups[1].ChkEmail->click();
            d->groups[1].EdtFailure->setText(QStringLiteral("3"));
            d->ImgOKEnterClick();
            d->reject();
        });
        tree->ScanPort1->trigger();
        QCOMPARE(title, QStringLiteral("Options - localhost"));
        QCOMPARE(label, title);
        QCOMPARE(columns, QStringList({"Email alert 1", "Email alert 2"}));
        QCOMPARE(fx->prompter.messages(),
                 std::vector<std::string>({"Input error: Smtp Host (Email alert 2) is blank."}));
    }
};

QTEST_MAIN(OperatorWindowTest)
#include "operator_window_test.moc"
