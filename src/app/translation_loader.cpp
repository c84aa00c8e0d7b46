#include "translation_loader.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane {

namespace {
// The program's translations are built into it, under :/i18n.
const QString kOwnFolder = QStringLiteral(":/i18n");

QTranslator* install(QTranslator* translator, bool loaded) {
    if (!loaded) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
} // namespace

QList<QTranslator*> installTranslations(const QString& language) {
    const QString named = language.isEmpty() ? qEnvironmentVariable(kLanguageVariable) : language;
    auto* app = QCoreApplication::instance();
    QList<QTranslator*> installed;
    if (!named.isEmpty()) {
        // Exactly the file named: no fallback to the desktop's language.
        auto* own = new QTranslator(app);
        if (auto* t = install(own, own->load(kOwnFolder + QStringLiteral("/corvane_") + named))) installed << t;
        const QLocale locale(named);
        if (locale.language() != QLocale::English && locale.language() != QLocale::C) {
            auto* qt = new QTranslator(app);
            if (auto* t = install(qt, qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                               QLibraryInfo::path(QLibraryInfo::TranslationsPath))))
                installed << t;
        }
        return installed;
    }
    // One look-up per file for the desktop's language, none for English:
    // the start stays as quick as without translations.
    const QLocale locale = QLocale::system();
    if (locale.language() == QLocale::English || locale.language() == QLocale::C) return installed;
    auto* own = new QTranslator(app);
    if (auto* t = install(own, own->load(locale, QStringLiteral("corvane"), QStringLiteral("_"), kOwnFolder)))
        installed << t;
    auto* qt = new QTranslator(app);
    if (auto* t = install(qt, qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))))
        installed << t;
    return installed;
}

} // namespace corvane
