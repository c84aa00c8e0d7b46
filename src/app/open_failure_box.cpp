#include "open_failure_box.h"

#include <filesystem>

#include <QMetaObject>
#include <QObject>

#include "platform/desktop.h"
#include "platform/prompter.h"

namespace corvane {

std::string openFailureText(const std::string& target) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(target, ec);
    return "The desktop could not open this file:\n" + (ec ? target : full.string());
}

void reportOpenFailures(DesktopOpener& opener, Prompter& prompter, QObject* uiObject) {
    opener.onFailure([&prompter, uiObject](const std::string& target) {
        // Posted, never waited for: the reporting thread only reaps a child.
        QMetaObject::invokeMethod(
            uiObject, [&prompter, text = openFailureText(target)] { prompter.showMessage(text); },
            Qt::QueuedConnection);
    });
}

} // namespace corvane
