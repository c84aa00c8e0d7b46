#pragma once
// The window's language: the program's own translation and Qt's for the
// desktop's language, or for the one CORVANE_LANGUAGE names ("pseudo" is
// the lengthened, marked pseudo-translation the tests and screenshots use).
#include <QList>
#include <QString>

class QTranslator;

namespace corvane {

inline constexpr const char* kLanguageVariable = "CORVANE_LANGUAGE";

// Installs the translations for `language` (a locale name such as "de" or
// "pt_BR", or "pseudo"); empty: CORVANE_LANGUAGE, else the desktop's
// language. An English desktop loads nothing: the texts are English.
// Returns the translators installed, owned by the application (deleting
// one uninstalls it).
QList<QTranslator*> installTranslations(const QString& language = {});

} // namespace corvane
