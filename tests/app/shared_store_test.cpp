// The window and corvane-cli on one settings store at the same time: the
// window adds hosts through its add box while terminal commands add theirs;
// every host of both is stored, and neither side meets a locked store.
#include <QLineEdit>
#include <set>
#include <thread>

#include "support/cli_runner.h"
#include "gui_fixture.h"
#include "host_tree.h"

using namespace corvane;
using namespace corvane::test;

class SharedStoreTest : public QObject {
    Q_OBJECT

private slots:
    void windowAndTerminalAddAtOnceAndNothingIsLost() {
        GuiFixture fx;
        HostTree tree(*fx.context);
        tree.LoadHostTree();
        constexpr int kEach = 40;
        const std::filesystem::path home = fx.dir.path().toStdString();

        std::vector<std::string> failures;
        std::thread terminal([&] {
            for (int i = 1; i <= kEach; ++i) {
                const CliResult r = runCli({"hosts", "add", "127.0.2." + std::to_string(i)}, isolatedIn(home));
                if (r.status != 0) failures.push_back(r.err);
            }
        });
        for (int i = 1; i <= kEach; ++i) {
            tree.Edit1->setText(QStringLiteral("127.0.1.%1").arg(i));
            tree.AddHost();
            QCoreApplication::processEvents();
            QTest::qWait(5);
        }
        terminal.join();

        QVERIFY2(failures.empty(), failures.empty() ? "" : failures.front().c_str());
        QCOMPARE(fx.prompter.messages(), std::vector<std::string>{}); // no store error reached the window
        std::set<std::string> stored;
        for (auto& [name, mode] : fx.hosts()) stored.insert(name);
        QCOMPARE(static_cast<int>(stored.size()), 2 * kEach);
        for (int i = 1; i <= kEach; ++i) {
            QVERIFY(stored.count("127.0.1." + std::to_string(i)));
            QVERIFY(stored.count("127.0.2." + std::to_string(i)));
        }
        // The window sees the terminal's hosts at its next load.
        tree.LoadHostTree();
        QCOMPARE(tree.nodeCount(), 1 + 2 * kEach);
    }
};

QTEST_MAIN(SharedStoreTest)
#include "shared_store_test.moc"
