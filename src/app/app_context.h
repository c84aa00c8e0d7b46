#pragma once
// The services the window and its pages use, handed in from outside so
// tests can put fakes in their place. Everything here outlives the window.
#include <functional>

#include <QString>

#include "platform/activity_log.h"
#include "platform/desktop.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

#include "history/history_recorder.h"

namespace corvane {

// A one-line input box: returns the answer, or `initial` when cancelled.
using TextAsker = std::function<QString(const QString& title, const QString& prompt,
                                        const QString& initial)>;

struct AppContext {
    Prompter& prompter;
    Opener& opener;
    Tone& tone;
    SettingsStore& settings;
    ActivityLog& log;
    TextAsker askText;
    // Folder holding index.html and home.html of the help pages.
    QString helpDir;
    // Takes every check of the ping and monitor jobs; none: nothing is recorded.
    HistoryRecorder* history = nullptr;
};

} // namespace corvane
