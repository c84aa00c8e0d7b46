// Keys that behave and failures that speak: Enter in the add box adds once
// and the Enter that dismisses a message box adds nothing; message boxes
// are wide enough for their caption; a file the desktop cannot open is
// named in a box; a Ping host name that does not resolve gets a message.
#include <filesystem>
#include <fstream>
#include <memory>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include "gui_fixture.h"
#include "gui_prompter.h"
#include "host_tree.h"
#include "image_button.h"
#include "skin_tab.h"
#include "tab_strip.h"
#include "all_port_page.h"
#include "file_viewer.h"
#include "open_failure_box.h"
#include "ping_page.h"
#include "support/netns.h"

using namespace corvane;
using namespace corvane::test;

namespace {

bool g_isolated = false;

// Real message boxes, counted; each is answered by `answer` once it shows.
class CountingBoxes : public GuiPrompter {
public:
    void showMessage(const std::string& text, const std::string& caption) override {
        texts.push_back(text);
        GuiPrompter::showMessage(text, caption);
    }
    std::vector<std::string> texts;
};

void key(QWidget* to, QEvent::Type type, bool autoRepeat = false) {
    QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(to, &event);
}

// The box on screen, answered with Enter going down; where Enter comes up
// is the caller's business, as it is the window system's. A refusal's box
// shows once the batch that brought it is applied, so this looks for it
// on every turn of the event loop for a while.
void dismissWithEnterWhenShown(QSize* seenSize, QString* seenCaption) {
    auto* look = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(look, &QTimer::timeout, [look, tries, seenSize, seenCaption] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box && ++*tries < 500) return;
        look->stop();
        look->deleteLater();
        if (!box) return;
        *seenSize = box->size();
        *seenCaption = box->windowTitle();
        key(box, QEvent::KeyPress);
    });
    look->start(10);
}

// An xdg-open of our own on PATH, ending with `exitCode`, for the test's life.
class FakeOpener {
public:
    FakeOpener(const QString& dir, int exitCode) : oldPath_(qgetenv("PATH")) {
        const std::string script = (dir + QStringLiteral("/xdg-open")).toStdString();
        std::ofstream(script) << "#!/bin/sh\nexit " << exitCode << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        qputenv("PATH", dir.toUtf8() + ":" + oldPath_);
    }
    ~FakeOpener() { qputenv("PATH", oldPath_); }

private:
    QByteArray oldPath_;
};

} // namespace

class OperatorFeedbackTest : public QObject {
    Q_OBJECT

private slots:
    void enterThatDismissesABoxAddsNothing() {
        GuiFixture fx;
        CountingBoxes boxes;
        AppContext context = *fx.context;
        AppContext withBoxes{boxes, context.opener, context.tone, context.settings, context.log, context.askText,
                             context.helpDir};
        fx.settings->writeValue(hostListKey(), "10.0.0.5", "");
        MainWindow w(withBoxes);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLineEdit* edit = w.hostTree()->Edit1;
        edit->setFocus();
        edit->setText(QStringLiteral("10.0.0.5"));

        QSize boxSize;
        QString caption;
        dismissWithEnterWhenShown(&boxSize, &caption);
        key(edit, QEvent::KeyPress);
        key(edit, QEvent::KeyRelease); // the add: "Error Record.", answered with Enter down
        // The box shows and goes; its Enter comes up in the add box.
        QTRY_COMPARE(boxes.texts, std::vector<std::string>({"Error Record."}));
        key(edit, QEvent::KeyRelease);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.texts, std::vector<std::string>({"Error Record."}));
        QCOMPARE(edit->text(), QStringLiteral("10.0.0.5"));

        // The box was wide enough for its caption, and kept its text.
        QCOMPARE(caption, QStringLiteral("Corvane"));
        QVERIFY(boxSize.width() >= GuiPrompter::captionWidth(caption));

        // Held down, Enter repeats: still one add.
        edit->setText(QStringLiteral("10.0.0.6"));
        key(edit, QEvent::KeyPress);
        for (int i = 0; i < 3; ++i) {
            key(edit, QEvent::KeyRelease, true);
            key(edit, QEvent::KeyPress, true);
        }
        key(edit, QEvent::KeyRelease);
        key(edit, QEvent::KeyRelease);
        QCOMPARE(fx.hosts().size(), size_t(2));
        QCOMPARE(boxes.texts.size(), size_t(1));
    }

    void buttonsAndPagesAnswerTheKeyboard() {
        GuiFixture fx;
        auto w = fx.makeWindow();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        ImageButton* stop = w->pingPage()->ImgStop;
        QCOMPARE(stop->focusPolicy(), Qt::TabFocus);
        QSignalSpy clicks(stop, &ImageButton::clicked);
        stop->setFocus(Qt::TabFocusReason);
        QVERIFY(stop->findChild<QWidget*>(QStringLiteral("ImgStopFocus"))->isVisible());
        QTest::keyClick(stop, Qt::Key_Space);
        QCOMPARE(clicks.count(), 1);
        // Enter held down: one command; its release (or that of a box's Enter) none.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        for (QKeyEvent* e : {&press, &repeat, &repeat, &release}) QCoreApplication::sendEvent(stop, e);
        QCOMPARE(clicks.count(), 2);

        // Ctrl+2 chooses the All Port Scan page, as a click on its tab does.
        w->activateWindow();
        QTest::keyClick(w.get(), Qt::Key_2, Qt::ControlModifier);
        QTRY_VERIFY(w->allPortPage()->isVisible());
        QVERIFY(w->pingPage()->isHidden());
        QVERIFY(w->tabStrip()->tabs()[1]->isSelected());
    }

    void yesNoBoxIsWideEnoughForItsCaption() {
        GuiPrompter prompter;
        QSize size;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            size = box->size();
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!prompter.askYesNo("Clear log file (Yes/No)!", "Clear Log"));
        QVERIFY(size.width() >= GuiPrompter::captionWidth(QStringLiteral("Clear Log")));
    }

    // The desktop cannot open the log: it shows in the program's own
    // read-only viewer, over the window. A file that is not there is named
    // in a box instead.
    void fileTheDesktopCannotOpenShowsInTheProgram_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("logThere");
        QTest::newRow("no program for it") << 3 << true;
        QTest::newRow("file missing") << 2 << false;
        QTest::newRow("opened") << 0 << true;
    }
    void fileTheDesktopCannotOpenShowsInTheProgram() {
        QFETCH(int, exitCode);
        QFETCH(bool, logThere);
        GuiFixture fx;
        FakeOpener fake(fx.dir.path(), exitCode);
        DesktopOpener opener;
        AppContext& c = *fx.context;
        AppContext context{c.prompter, opener, c.tone, c.settings, c.log, c.askText, c.helpDir};
        MainWindow w(context);
        reportOpenFailures(opener, fx.prompter, &w);
        if (logThere) std::ofstream(fx.logPath().toStdString()) << " 12/13/26 10:00:00 127.0.0.1 32Bytes 0ms 64\r\n";

        w.OpenLog1->trigger();
        if (exitCode == 0) {
            QTest::qWait(300);
            QVERIFY(fx.prompter.messages().empty());
            QVERIFY(w.findChildren<FileViewer*>().isEmpty());
        } else if (logThere) {
            QTRY_COMPARE(w.findChildren<FileViewer*>().size(), 1);
            FileViewer* viewer = w.findChildren<FileViewer*>().front();
            QCOMPARE(viewer->path(), fx.logPath());
            QVERIFY(viewer->isWindow());
            QVERIFY(viewer->shownText().contains(QStringLiteral("127.0.0.1 32Bytes 0ms 64")));
            QVERIFY(viewer->findChild<QPlainTextEdit*>()->isReadOnly());
            QVERIFY(fx.prompter.messages().empty());
            // Opened again: the same window, read again.
            { std::ofstream(fx.logPath().toStdString(), std::ios::app) << "*later line\r\n"; }
            w.OpenLog1->trigger();
            QTRY_VERIFY(viewer->shownText().contains(QStringLiteral("*later line")));
            QCOMPARE(w.findChildren<FileViewer*>().size(), 1);
        } else {
            const std::string expected = "The desktop could not open this file:\n" + fx.logPath().toStdString();
            QTRY_COMPARE(fx.prompter.messages(), std::vector<std::string>({expected}));
        }
    }

    void pathInTheBoxIsTheFullOne() {
        const std::string text = openFailureText("service.log");
        const std::string full = (std::filesystem::current_path() / "service.log").string();
        QCOMPARE(text, "The desktop could not open this file:\n" + full);
    }

    void unresolvedNameInThePingBoxIsTold() {
        if (!g_isolated) QSKIP("needs a private network namespace, so the look-up cannot leave the machine");
        GuiFixture fx;
        auto w = fx.makeWindow();
        PingPage* page = w->pingPage();
        page->edtHost->setText(QStringLiteral("no-such-host.invalid"));
        page->onPingPressed();
        QTRY_COMPARE_WITH_TIMEOUT(fx.prompter.messages(), std::vector<std::string>({"Input error!"}), 20000);
        QCOMPARE(page->edtHost->text(), QStringLiteral("no-such-host.invalid"));
    }
};

int main(int argc, char** argv) {
    // Before any thread exists: name look-ups then stay on this machine.
    g_isolated = enterPrivateNetwork();
    QApplication app(argc, argv);
    OperatorFeedbackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "operator_feedback_test.moc"
