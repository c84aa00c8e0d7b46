// The host list on the real settings store (in a temporary folder): load,
// add with its checks, the popup and its items, selection rules.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

#include "gui_fixture.h"
#include "monitor/alert_settings.h"
#include "platform/password_vault.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "skin_picture.h"

using namespace corvane;
using namespace corvane::test;

namespace {
using Values = std::vector<std::pair<std::string, std::string>>;

// The tree as "text/level/icon" by position.
QStringList shape(HostTree& tree) {
    QStringList rows;
    for (int p = 0; p < tree.nodeCount(); ++p) {
        QTreeWidgetItem* item = tree.nodeAt(p);
        rows << QStringLiteral("%1/%2/%3").arg(item->text(0)).arg(HostTree::nodeLevel(item)).arg(HostTree::nodeIcon(item));
    }
    return rows;
}
} // namespace

class HostTreeTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<GuiFixture> fx;
    std::unique_ptr<HostTree> tree;

    void reload() { tree->LoadHostTree(); }
    void add(const QString& text) {
        tree->Edit1->setText(text);
        tree->AddHost();
    }
    void select(std::initializer_list<int> positions) {
        tree->TreeView1->clearSelection();
        for (int p : positions) {
            tree->TreeView1->setCurrentItem(tree->nodeAt(p), 0, QItemSelectionModel::Select);
        }
    }
    void showTree() {
        tree->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.get()));
    }
    QPoint centreOf(int position) {
        return tree->TreeView1->visualItemRect(tree->nodeAt(position)).center();
    }

private slots:
    void init() {
        fx = std::make_unique<GuiFixture>();
        tree = std::make_unique<HostTree>(*fx->context);
        reload();
    }
    void cleanup() {
        tree.reset();
        fx.reset();
    }

    void emptyStoreGivesTheRootOnly() {
        QCOMPARE(shape(*tree), QStringList({"IP/0/0"}));
    }

    void loadKeepsStoreOrderAndModeNodes() {
        fx->settings->writeValue(hostListKey(), "10.0.0.9", "S:80");
        fx->settings->writeValue(hostListKey(), "alpha", "");
        fx->settings->writeValue(hostListKey(), "10.0.0.1", "A:25");
        reload();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.9/1/0", "S:80/2/0", "alpha/1/0", "10.0.0.1/1/0",
                                            "A:25/2/0"}));
        for (int p = 0; p < tree->nodeCount(); ++p)
            if (tree->nodeAt(p)->childCount()) QVERIFY(tree->nodeAt(p)->isExpanded());
        QCOMPARE(tree->nodeAt(6), nullptr);
    }

    void addStoresTheHostAsTyped() {
        add(QStringLiteral("10.0.0.5"));
        QCOMPARE(fx->hosts(), Values({{"10.0.0.5", ""}}));
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.5/1/0"}));
        QVERIFY(tree->Edit1->text().isEmpty());
        QVERIFY(fx->prompter.messages().empty());

        // Blanks around the text are kept in the name.
        add(QStringLiteral(" 10.0.0.7 "));
        QCOMPARE(fx->hosts(), Values({{"10.0.0.5", ""}, {" 10.0.0.7 ", ""}}));
        QCOMPARE(tree->nodeAt(2)->text(0), QStringLiteral(" 10.0.0.7 "));
    }

    void addRefusals_data() {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("same text twice") << "10.0.0.5" << "10.0.0.5" << QStringList{"Error Record."};
        QTest::newRow("blank-padded one exists") << " 10.0.0.7 " << "10.0.0.7" << QStringList{"Error Record."};
        QTest::newRow("padded copy of an existing one") << "10.0.0.8" << "  10.0.0.8" << QStringList{"Error Record."};
        QTest::newRow("not an address") << "" << "12345" << QStringList{"IP Error!", "Input error!"};
    }
    void addRefusals() {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(QStringList, messages);
        if (!existing.isEmpty()) add(existing);
        const Values before = fx->hosts();
        const QStringList treeBefore = shape(*tree);
        fx->prompter.clear();
        add(typed);
        QStringList shownMessages;
        for (const auto& m : fx->prompter.messages()) shownMessages << QString::fromStdString(m);
        QCOMPARE(shownMessages, messages);
        QCOMPARE(fx->hosts(), before);
        QCOMPARE(shape(*tree), treeBefore);
        QCOMPARE(tree->Edit1->text(), typed);
    }

    void duplicateOfAModeNodeIsRefused() {
        fx->settings->writeValue(hostListKey(), "10.0.0.9", "10.0.0.3");
        reload();
        add(QStringLiteral("10.0.0.3"));
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>({"Error Record."}));
    }

    void enterReleaseAndAddButtonAdd() {
        showTree();
        tree->Edit1->setText(QStringLiteral("10.0.0.11"));
        // The host is added when Enter comes up, not when it goes down.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->Edit1, &press);
        QVERIFY(fx->hosts().empty());
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->Edit1, &release);
        QCOMPARE(fx->hosts(), Values({{"10.0.0.11", ""}}));

        // ImgAdd acts when the button comes up, even away from the button.
        tree->Edit1->setText(QStringLiteral("10.0.0.12"));
        QTest::mouseMove(tree->ImgAdd, tree->ImgAdd->rect().center());
        QTest::mousePress(tree->ImgAdd, Qt::LeftButton, {}, tree->ImgAdd->rect().center());
        QCOMPARE(fx->hosts().size(), size_t(1));
        QVERIFY(tree->ImgAdd->isPressed());
        QTest::mouseRelease(tree->ImgAdd, Qt::LeftButton, {}, QPoint(-20, 80));
        QCOMPARE(fx->hosts().size(), size_t(2));
        QVERIFY(tree->ImgAdd->isHovered());
        // Moving over the tree ends the hover.
        QTest::mouseMove(tree->TreeView1->viewport(), QPoint(100, 150));
        QVERIFY(!tree->ImgAdd->normalPicture()->isHidden());
    }

    void disabledStateSurvivesRebuildsAndRestarts() {
        add(QStringLiteral("10.0.0.1"));
        add(QStringLiteral("10.0.0.2"));
        add(QStringLiteral("10.0.0.3"));
        select({1});
        tree->Diesable1->trigger();
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(1)), 2);
        // The state is in words too, not only in the ball's colour.
        QCOMPARE(tree->nodeAt(1)->toolTip(0), QStringLiteral("disabled"));
        QCOMPARE(tree->nodeAt(1)->data(0, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("disabled"));
        QCOMPARE(tree->nodeAt(2)->data(0, Qt::AccessibleDescriptionRole).toString(), QStringLiteral("available"));
        // A rebuild (here by Delete) keeps it disabled.
        select({2});
        tree->Delete1->trigger();
        QCOMPARE(fx->hosts(), Values({{"10.0.0.1", ""}, {"10.0.0.3", ""}}));
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.1/1/2", "10.0.0.3/1/0"}));
        // So does a restart: a new tree on the same store.
        tree = std::make_unique<HostTree>(*fx->context);
        reload();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.1/1/2", "10.0.0.3/1/0"}));
        // The host list itself is as it always was; the state is a key of its own.
        QCOMPARE(fx->settings->values(hostStateKey()), Values({{"10.0.0.1", "disabled"}}));

        // A rename takes the state along (the renamed value goes last); enabling forgets it.
        fx->answers << QStringLiteral("10.0.0.4");
        select({1});
        tree->Edit7->trigger();
        reload();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.3/1/0", "10.0.0.4/1/2"}));
        select({2});
        tree->Enable1->trigger();
        QVERIFY(fx->settings->values(hostStateKey()).empty());
        reload();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.3/1/0", "10.0.0.4/1/0"}));

        // A deleted host leaves no state behind for a later host of its name.
        select({1});
        tree->Diesable1->trigger();
        tree->Delete1->trigger();
        QVERIFY(fx->settings->values(hostStateKey()).empty());
        add(QStringLiteral("10.0.0.3"));
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.4/1/0", "10.0.0.3/1/0"}));
    }

    void storeWithoutStatesReadsAsAllEnabled() {
        // Settings written before the state key existed.
        fx->settings->writeValue(hostListKey(), "10.0.0.9", "S:80");
        fx->settings->writeValue(hostListKey(), "alpha", "");
        reload();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.9/1/0", "S:80/2/0", "alpha/1/0"}));
        // Disabling a mode node marks the node; only hosts are stored.
        select({2});
        tree->Diesable1->trigger();
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(2)), 2);
        QVERIFY(fx->settings->values(hostStateKey()).empty());
    }

    void disableEnableActOnTheWholeSelection() {
        add(QStringLiteral("10.0.0.1"));
        add(QStringLiteral("10.0.0.2"));
        add(QStringLiteral("10.0.0.3"));
        select({1, 3});
        tree->Diesable1->trigger();
        QCOMPARE(shape(*tree), QStringList({"IP/0/0", "10.0.0.1/1/2", "10.0.0.2/1/0", "10.0.0.3/1/2"}));
        select({3});
        tree->Enable1->trigger();
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(3)), 0);
        QCOMPARE(HostTree::nodeIcon(tree->nodeAt(1)), 2);
    }

    void deleteRemovesSelectedHostsOnly() {
        fx->settings->writeValue(hostListKey(), "a.example", "");
        fx->settings->writeValue(hostListKey(), "b.example", "S:22");
        fx->settings->writeValue(hostListKey(), "c.example", "");
        reload();
        tree->Edit1->setText(QStringLiteral("left over"));
        // Hosts, a mode node and the root selected: only the hosts go.
        tree->TreeView1->setCurrentItem(nullptr);
        tree->TreeView1->clearSelection();
        for (int p : {0, 2, 3, 4}) tree->nodeAt(p)->setSelected(true);
        QCOMPARE(tree->TreeView1->selectedItems().size(), 4);
        tree->Delete1->trigger();
        QCOMPARE(fx->hosts(), Values({{"a.example", ""}}));
        QVERIFY(tree->Edit1->text().isEmpty());
    }

    void rightButtonOpensThePopupOverHostsOnly() {
        fx->settings->writeValue(hostListKey(), "10.0.0.9", "S:80");
        reload();
        showTree();
        auto* view = tree->TreeView1;
        const QList<QPair<int, bool>> cases = {{0, false}, {2, false}, {1, true}};
        for (const auto& [position, opens] : cases) {
            QTest::mousePress(view->viewport(), Qt::RightButton, {}, centreOf(position));
            QCOMPARE(view->currentItem(), tree->nodeAt(position));
            QVERIFY(tree->nodeAt(position)->isSelected());
            QCOMPARE(tree->TreePopup->isVisible(), opens);
            if (opens) {
                const QPoint expected = view->viewport()->mapToGlobal(centreOf(position)) + QPoint(0, 10);
                QCOMPARE(tree->TreePopup->pos(), expected);
                tree->TreePopup->close();
            }
            QTest::mouseRelease(view->viewport(), Qt::RightButton, {}, centreOf(position));
        }
        // Over empty space: no menu.
        QTest::mousePress(view->viewport(), Qt::RightButton, {}, QPoint(10, view->viewport()->height() - 5));
        QVERIFY(!tree->TreePopup->isVisible());
        QStringList items;
        for (QAction* a : tree->TreePopup->actions()) items << a->text();
        QCOMPARE(items, QStringList({"Disable", "Enable", "Edit", "Delete", "Options", "History"}));
    }

    void editMovesTheValue() {
        fx->settings->writeValue(hostListKey(), "10.0.0.1", "S:80");
        reload();
        select({1});
        fx->answers << QStringLiteral(" host.example ");
        tree->Edit7->trigger();
        QCOMPARE(fx->asked, QStringList({"Edit|IP:|10.0.0.1"}));
        QCOMPARE(fx->hosts(), Values({{" host.example ", "S:80"}}));
        QCOMPARE(tree->nodeAt(1)->text(0), QStringLiteral(" host.example "));
    }

    // A name the list already has is refused and nothing changes: the tree
    // never shows a host the store does not have.
    void editOntoAnExistingNameIsRefused() {
        add(QStringLiteral("10.0.0.1"));
        add(QStringLiteral("10.0.0.2"));
        select({1});
        fx->prompter.clear();
        fx->answers << QStringLiteral("10.0.0.2");
        tree->Edit7->trigger();
        QCOMPARE(fx->prompter.messages(), std::vector<std::string>({"Error Record."}));
        QCOMPARE(tree->nodeAt(1)->text(0), QStringLiteral("10.0.0.1"));
        QCOMPARE(fx->hosts(), Values({{"10.0.0.1", ""}, {"10.0.0.2", ""}}));
        reload();
        QCOMPARE(tree->nodeAt(1)->text(0), QStringLiteral("10.0.0.1"));
    }

    // A renamed host keeps its alerts: the alert key and both passwords
    // (in the Secret Service when one runs, else in the settings file) move
    // to the new name. A rename that does not take place moves nothing.
    void editMovesAlertSettingsAndPasswords() {
        const bool service = !qEnvironmentVariableIsEmpty("CORVANE_EXPECT_SECRET_SERVICE");
        if (!service) qputenv("CORVANE_NO_SECRET_SERVICE", "1");
        add(QStringLiteral("10.0.0.1"));
        add(QStringLiteral("10.0.0.2"));
        HostAlertSettings old(*fx->settings, "10.0.0.1");
        old.save(1, {"3", "smtp.example.org", "587", "a@example.org", "ops@example.org", "pw-one", "down", "gone",
                     "starttls"});
        old.save(2, {"3", "mail.example.net", "465", "b@example.net", "ops@example.net", "pw-two", "down", "gone",
                     "tls"});
        old.saveChoices({true, "20"});
        const auto before = fx->settings->values(hostAlertKey("10.0.0.1"));

        select({1});
        fx->answers << QStringLiteral("mail-gw");
        tree->Edit7->trigger();
        QCOMPARE(tree->nodeAt(1)->text(0), QStringLiteral("mail-gw"));
        QVERIFY(!fx->settings->keyExists(hostAlertKey("10.0.0.1")));
        const auto after = fx->settings->values(hostAlertKey("mail-gw"));
        QCOMPARE(after.size(), before.size());
        const std::string ref = service ? "vault:secret-service" : "vault:settings";
        for (size_t i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].first, before[i].first);
            if (after[i].first.rfind("Password_", 0) == 0) QCOMPARE(after[i].second, ref);
            else QCOMPARE(after[i].second, before[i].second);
        }
        HostAlertSettings moved(*fx->settings, "mail-gw");
        AlertConfiguration c1, c2;
        QVERIFY(moved.load(1, c1) && moved.load(2, c2));
        QCOMPARE(c1.password, std::string("pw-one"));
        QCOMPARE(c2.password, std::string("pw-two"));
        QCOMPARE(c2.security, std::string("tls"));
        QVERIFY(moved.choices().recoveryMail);
        PasswordVault vault(*fx->settings);
        QCOMPARE(vault.load("10.0.0.1", 1, ref), std::string());
        QCOMPARE(vault.load("10.0.0.1", 2, ref), std::string());
        QVERIFY(!fx->settings->keyExists({"secret", "10.0.0.1"}));

        // Onto a name that is taken: the node changes, the settings stay.
        select({2});
        fx->answers << QStringLiteral("mail-gw");
        tree->Edit7->trigger();
        QVERIFY(fx->settings->keyExists(hostAlertKey("mail-gw")));
        QVERIFY(!fx->settings->keyExists(hostAlertKey("10.0.0.2")));
        QCOMPARE(vault.load("mail-gw", 1, ref), std::string("pw-one"));
        qunsetenv("CORVANE_NO_SECRET_SERVICE");
        if (service) { // leave the keyring as found
            moved.remove();
            QCOMPARE(vault.load("mail-gw", 1, ref), std::string());
        }
    }

    void editWithABlankAnswerOrCancelDoesNothing() {
        add(QStringLiteral("10.0.0.1"));
        select({1});
        fx->answers << QStringLiteral("   ");
        tree->Edit7->trigger();
        tree->Edit7->trigger(); // cancelled: the box returns the old text
        QCOMPARE(tree->nodeAt(1)->text(0), QStringLiteral("10.0.0.1"));
        QCOMPARE(fx->hosts(), Values({{"10.0.0.1", ""}}));
    }

    void selectionStaysAmongSiblings() {
        fx->settings->writeValue(hostListKey(), "10.0.0.1", "S:80");
        fx->settings->writeValue(hostListKey(), "10.0.0.2", "");
        reload();
        showTree();
        auto* view = tree->TreeView1;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(3));
        QCOMPARE(view->selectedItems().size(), 2);
        // Ctrl-clicking the mode node (another level) leaves it alone among the selection.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(2));
        for (QTreeWidgetItem* item : view->selectedItems())
            QCOMPARE(item->parent(), view->currentItem()->parent());
    }

    void doubleClickAndOptionsAskForTheHostOptions() {
        fx->settings->writeValue(hostListKey(), "10.0.0.1", "S:80");
        reload();
        QList<QTreeWidgetItem*> asked;
        connect(tree.get(), &HostTree::hostOptionsRequested, this, [&](QTreeWidgetItem* host) { asked << host; });
        select({2});
        tree->ScanPort1->trigger(); // a mode node: nothing
        QVERIFY(asked.isEmpty());
        select({1});
        tree->ScanPort1->trigger();
        QCOMPARE(asked, QList<QTreeWidgetItem*>({tree->nodeAt(1)}));
    }
};

QTEST_MAIN(HostTreeTest)
#include "host_tree_test.moc"
