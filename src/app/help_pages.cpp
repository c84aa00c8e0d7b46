#include "help_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace corvane {

QString findHelpDir() {
    const QString app = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {app + QStringLiteral("/help"),
                                     app + QStringLiteral("/../share/corvane/help")}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/index.html")))
            return QDir(candidate).canonicalPath();
    }
    return {};
}

} // namespace corvane
