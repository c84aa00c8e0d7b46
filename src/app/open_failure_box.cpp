#include "open_failure_box.h"

#include <filesystem>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>
#include <QObject>

#include "file_viewer.h"
#include "platform/desktop.h"
#include "platform/prompter.h"

namespace corvane {

std::string openFailureText(const std::string& target) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(target, ec);
    return QCoreApplication::translate("corvane::MainWindow", "The desktop could not open this file:\n%1")
        .arg(QString::fromStdString(ec ? target : full.string()))
        .toStdString();
}

void reportOpenFailures(DesktopOpener& opener, Prompter& prompter, QObject* uiObject) {
    opener.onFailure([&prompter, uiObject](const std::string& target) {
        // Posted, never waited for: the reporting thread only reaps a child.
        QMetaObject::invokeMethod(
            uiObject,
            [&prompter, uiObject, target] {
                // A file there to read is shown in the program's own viewer.
                const QFileInfo file(QString::fromStdString(target));
                if (file.isFile() && file.isReadable()) {
                    auto* widget = qobject_cast<QWidget*>(uiObject);
                    FileViewer::showFile(file.absoluteFilePath(), widget ? widget->window() : nullptr);
                    return;
                }
                prompter.showMessage(openFailureText(target));
            },
            Qt::QueuedConnection);
    });
}

} // namespace corvane
