// Program entry: answer --help/--version, keep to one instance, then run
// the main window until it closes.
#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>
#include <QInputDialog>

#include "about_dialog.h"
#include "app_context.h"
#include "app_info.h"
#include "app_style.h"
#include "command_line.h"
#include "font_config_warmup.h"
#include "gui_prompter.h"
#include "help_pages.h"
#include "history/history_db.h"
#include "open_failure_box.h"
#include "main_window.h"
#include "platform/activity_log.h"
#include "platform/desktop.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "skin.h"
#include "translation_loader.h"

using namespace corvane;

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    if (auto answer = answerCommandLine(args)) {
        std::fputs(answer->text.c_str(), answer->toStderr ? stderr : stdout);
        return answer->exitCode;
    }

    // A second start ends at once, without a window or a message; the
    // running instance is not touched.
    // A lock that cannot be taken safely is said, never passed over.
    std::unique_ptr<SingleInstanceLock> instance;
    try {
        instance = SingleInstanceLock::acquire(kInstanceName);
    } catch (const InstanceLockError& e) {
        std::fprintf(stderr, "corvane: %s\n", e.what());
        return 1;
    }
    if (!instance) return 0;
    const FontConfigWarmup fonts;

    try {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QString::fromLatin1(kProductName));
        QApplication::setApplicationVersion(QString::fromLatin1(kProductVersion));
        QApplication::setStyle(new AppStyle);
        installTranslations();
        QGuiApplication::setDesktopFileName(QStringLiteral("corvane"));

        GuiPrompter prompter;
        DesktopOpener opener;
        SoundTone tone([] { QApplication::beep(); });
        SettingsStore settings;
        ActivityLog log("ping.log");
        AppContext context{prompter, opener, tone, settings, log,
                           [](const QString& title, const QString& prompt, const QString& initial) {
                               bool ok = false;
                               const QString answer = QInputDialog::getText(
                                   QApplication::activeWindow(), title, prompt, QLineEdit::Normal, initial, &ok);
                               return ok ? answer : initial;
                           },
                           findHelpDir()};

        // Every check is recorded off the UI thread; a failure streak is
        // told once (the window hooks the recorder to its outlet), and
        // neither stops the monitor.
        HistoryRecorder history(HistoryDb::defaultPath(), {});
        context.history = &history;

        MainWindow window(context, nullptr, {}, MainWindow::Build::ShownFirst);
        // Files the desktop cannot open show in the program, over the window.
        reportOpenFailures(opener, prompter, &window);
        // Created hidden like the other dialogs once the window is whole,
        // alive until the end; the program icon for every window then too.
        QObject::connect(&window, &MainWindow::wholeBuilt, &window, [&window] {
            QApplication::setWindowIcon(programIcon());
            new AboutDialog(&window);
        });
        window.show();
        const int status = app.exec();
        opener.onFailure({}); // the window goes before the opener
        return status;
    } catch (const std::exception& e) {
        // Nothing to show a message with any more; the process ends.
        std::fprintf(stderr, "corvane: %s\n", e.what());
        return 1;
    }
}
