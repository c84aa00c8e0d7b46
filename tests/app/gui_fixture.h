#pragma once
// The window's services for a test: recording prompter and opener, a
// counting tone, scripted answers for the input box, and the settings
// store and activity log in a temporary folder.
#include <memory>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "app_context.h"
#include "main_window.h"
#include "support/test_doubles.h"

namespace corvane::test {

struct GuiFixture {
    QTemporaryDir dir;
    RecordingPrompter prompter;
    RecordingOpener opener;
    CountingTone tone;
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<ActivityLog> log;
    // Answers the input box gives in turn; when none is left it is cancelled.
    QStringList answers;
    QStringList asked;
    std::unique_ptr<AppContext> context;

    GuiFixture() {
        qputenv("CORVANE_HOME", dir.path().toUtf8());
        settings = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.db")).toStdString());
        log = std::make_unique<ActivityLog>(logPath().toStdString());
        context.reset(new AppContext{prompter, opener, tone, *settings, *log,
                                     [this](const QString& title, const QString& prompt, const QString& initial) {
                                         asked << title + QLatin1Char('|') + prompt + QLatin1Char('|') + initial;
                                         return answers.isEmpty() ? initial : answers.takeFirst();
                                     },
                                     dir.filePath(QStringLiteral("help"))});
    }

    QString logPath() const { return dir.filePath(QStringLiteral("ping.log")); }

    std::unique_ptr<MainWindow> makeWindow() { return std::make_unique<MainWindow>(*context); }

    std::vector<std::pair<std::string, std::string>> hosts() { return settings->values(hostListKey()); }
};

} // namespace corvane::test
