// The window with IPv6 hosts, in a network namespace of the test's own
// (unique-local and link-local addresses on a veth link): the add box and
// the Ping box take IPv6 literals, every host box takes a full IPv6
// literal with its zone and a DNS name of 253 characters, the single-host
// ping and a monitor pass over IPv6 hosts, the tree's and the Monitor
// list's columns as wide as their IPv6 texts, and the family setting.
// CORVANE_SHOTS_DIR=DIR keeps a picture of the window with IPv6 hosts.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <fstream>

#include "all_port_page.h"
#include "gui_fixture.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "masked_number_edit.h"
#include "monitor_settings_dialog.h"
#include "ping_page.h"
#include "probes/name_lookup.h"
#include "single_port_page.h"
#include "support/ipv6_link.h"
#include "support/netns.h"
#include "support/run_command.h"

using namespace corvane;
using namespace corvane::test;

namespace {

bool g_isolated = false;
bool g_linked = false;

// A link-local address of the veth link written out in full, with its
// zone: 45 characters before the "%".
const QString kLongLiteral = QStringLiteral("fe80:0000:0000:0000:0202:ffff:255.255.255.254%cv6a");

// A DNS name of 253 characters: labels of 63 and the rest.
QString longestName() {
    const QString label(63, QLatin1Char('a'));
    QString name = label + QLatin1Char('.') + label + QLatin1Char('.') + label + QLatin1Char('.');
    name += QString(253 - name.size() - 5, QLatin1Char('b')) + QStringLiteral(".test");
    return name;
}

void press(ImageButton* button) {
    const QPoint centre = button->rect().center();
    QTest::mouseMove(button, centre);
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

int logLineCount(const QString& path) {
    std::ifstream in(path.toStdString());
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Every text of the column is shown whole: the column is at least as wide
// as the widest text needs.
bool columnShowsItsTexts(QTreeWidget* view) {
    return view->columnWidth(0) >= static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0);
}

} // namespace

class Ipv6HostsTest : public QObject {
    Q_OBJECT

private slots:
    void addBoxTakesIPv6Literals() {
        GuiFixture f;
        auto w = f.makeWindow();
        HostTree* tree = w->hostTree();
        for (const QString& text : {QStringLiteral("::1"), QStringLiteral("[fd00::1]"), kLongLiteral}) {
            if (text == kLongLiteral && !g_linked) continue; // its zone names the test's link
            f.prompter.clear();
            tree->Edit1->setText(text);
            tree->AddHost();
            QTRY_COMPARE(tree->nodeAt(tree->nodeCount() - 1)->text(0), text);
            QCOMPARE(f.prompter.messages(), std::vector<std::string>{});
        }
        // Digits alone stay refused as they were.
        tree->Edit1->setText(QStringLiteral("12345"));
        tree->AddHost();
        QTRY_COMPARE(int(f.prompter.messages().size()), 2);
        QCOMPARE(f.prompter.messages().front(), std::string("IP Error!"));
    }

    void hostBoxesTakeAZoneLiteralAndTheLongestName() {
        GuiFixture f;
        auto w = f.makeWindow();
        const QString name = longestName();
        QCOMPARE(name.size(), 253);
        QLineEdit* boxes[] = {w->hostTree()->Edit1, w->pingPage()->edtHost, w->allPortPage()->EdtPortIP,
                              w->singlePortPage()->EdtSPortIP};
        for (QLineEdit* box : boxes) {
            for (const QString& text : {kLongLiteral, name}) {
                box->clear();
                box->setFocus();
                QTest::keyClicks(box, text); // typed, as the operator does
                QCOMPARE(box->text(), text);
            }
        }
    }

    void pingBoxStartsOnIPv6Literals() {
        if (!g_linked) QSKIP("needs a network namespace with a veth link");
        GuiFixture f;
        QDir::setCurrent(f.dir.path());
        auto w = f.makeWindow();
        w->show();
        PingPage* page = w->pingPage();
        struct Case { QString box, shown; };
        for (const Case& c : {Case{QStringLiteral("::1"), QStringLiteral("::1")},
                              Case{QStringLiteral("[fd00:202::1]"), QStringLiteral("fd00:202::1")}}) {
            f.prompter.clear();
            page->edtHost->setText(c.box);
            press(page->ImgPing);
            QTRY_COMPARE(page->edtHost->text(), c.shown);
            // The rows of the ping before stay until this one starts.
            QTRY_VERIFY_WITH_TIMEOUT(page->StatListView->topLevelItemCount() >= 1 &&
                                         page->StatListView->topLevelItem(0)->text(0) == c.shown,
                                     10000);
            QTreeWidgetItem* row = page->StatListView->topLevelItem(0);
            QCOMPARE(row->text(0), c.shown);
            QCOMPARE(row->text(1), QStringLiteral("17Bytes"));
            QCOMPARE(row->text(3), QStringLiteral("64")); // the hop limit where the TTL stands
            press(page->ImgStop);
            QVERIFY(f.prompter.messages().empty());
        }
    }

    void monitorListAndTreeShowIPv6HostsWhole() {
        if (!g_linked) QSKIP("needs a network namespace with a veth link");
        GuiFixture f;
        QDir::setCurrent(f.dir.path());
        f.settings->writeValues(hostListKey(), {{"fd00:202::1", ""}, {"fe80::202:1%cv6a", ""},
                                                {kLongLiteral.toStdString(), ""}});
        auto w = f.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        PingPage* page = w->pingPage();
        // One pass, then a minute's wait: the pass's rows stay to be seen.
        page->EdtMsec->setText(QStringLiteral("  100"));
        page->ChkTime->setChecked(true);
        page->EdtTime->setText(QStringLiteral("1"));
        press(page->ImgPingAll);
        QTRY_VERIFY_WITH_TIMEOUT(logLineCount(f.logPath()) >= 3 && page->StatListView->topLevelItemCount() >= 3,
                                 30000);
        QStringList shown;
        for (int i = 0; i < page->StatListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = page->StatListView->topLevelItem(i);
            shown << row->text(0) + QLatin1Char(' ') + row->text(3);
        }
        QCOMPARE(shown, QStringList({"fd00:202::1 64", "fe80::202:1%cv6a 64", kLongLiteral + " 64"}));
        QTest::qWait(200); // the columns follow their content once per event-loop turn
        QVERIFY(columnShowsItsTexts(page->StatListView));
        QVERIFY(columnShowsItsTexts(w->hostTree()->TreeView1));
        const QByteArray shots = qgetenv("CORVANE_SHOTS_DIR");
        if (!shots.isEmpty()) {
            // As built, then grown: the longest text then fits without scrolling.
            const QDir dir(QString::fromLocal8Bit(shots));
            QVERIFY(w->grab().save(dir.filePath(QStringLiteral("ipv6-hosts.png"))));
            w->resize(1400, 700);
            QTest::qWait(200);
            QVERIFY(columnShowsItsTexts(page->StatListView));
            QVERIFY(columnShowsItsTexts(w->hostTree()->TreeView1));
            QVERIFY(w->grab().save(dir.filePath(QStringLiteral("ipv6-hosts-grown.png"))));
        }
        press(page->ImgStopAll);
    }

    void familySettingIsStoredAndApplied() {
        GuiFixture f;
        auto w = f.makeWindow();
        QCOMPARE(preferredFamily(), FamilyPreference::System);
        QTimer::singleShot(0, [] {
            auto* d = qobject_cast<MonitorSettingsDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->CboAddressFamily->count(), 3);
            d->CboAddressFamily->setCurrentIndex(2); // IPv6
            d->accept();
        });
        w->pingPage()->BtnMonitorSettings->click();
        QCOMPARE(preferredFamily(), FamilyPreference::IPv6);
        QCOMPARE(f.settings->readString({"monitor", "settings"}, "AddressFamily"), std::string("IPv6"));
        // The next start reads it back.
        setPreferredFamily(FamilyPreference::System);
        w.reset();
        w = f.makeWindow();
        QCOMPARE(preferredFamily(), FamilyPreference::IPv6);
        setPreferredFamily(FamilyPreference::System);
    }
};

int main(int argc, char** argv) {
    // Before any thread exists, so every thread of the test shares it.
    g_isolated = enterPrivateNetwork();
    g_linked = g_isolated && addIpv6Link() &&
               runCommand({"ip", "addr", "add", "fe80::202:ffff:ffff:fffe/64", "dev", "cv6a", "nodad"});
    if (!g_linked) qWarning("no private network namespace with a veth link: the echo cases are skipped");
    QApplication app(argc, argv);
    Ipv6HostsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ipv6_hosts_test.moc"
