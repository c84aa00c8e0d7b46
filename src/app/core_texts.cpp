#include "core_texts.h"

#include <QCoreApplication>

namespace corvane {

namespace {
// The fixed texts of the core the window shows, listed here for lupdate;
// each must read exactly as the core writes it.
[[maybe_unused]] const char* const kCoreTexts[] = {
    // Refusals of an operator's input (probes/address.h, coordinator).
    QT_TRANSLATE_NOOP("corvane", "IP Error!"),
    QT_TRANSLATE_NOOP("corvane", "Input error!"),
    QT_TRANSLATE_NOOP("corvane", "Error Record."),
    // The system a reply's TTL suggests (monitor/monitor_lines.cpp).
    QT_TRANSLATE_NOOP("corvane", "(MsWindows)"),
    QT_TRANSLATE_NOOP("corvane", "(Linux/Unix)"),
    // The Network Statistics grids' headers (netstat/endpoint_tables.h).
    QT_TRANSLATE_NOOP("corvane", "LOCAL IP"),
    QT_TRANSLATE_NOOP("corvane", "PORT"),
    QT_TRANSLATE_NOOP("corvane", "REMOTE  IP"),
    QT_TRANSLATE_NOOP("corvane", "STATE"),
    QT_TRANSLATE_NOOP("corvane", "no entries."),
    // The alert boxes as messages name them (monitor/alert_validation.cpp).
    QT_TRANSLATE_NOOP("corvane", "Failure"),
    QT_TRANSLATE_NOOP("corvane", "Smtp Host"),
    QT_TRANSLATE_NOOP("corvane", "Smtp Port"),
    QT_TRANSLATE_NOOP("corvane", "UserID"),
    QT_TRANSLATE_NOOP("corvane", "Send To"),
    QT_TRANSLATE_NOOP("corvane", "Subject"),
    QT_TRANSLATE_NOOP("corvane", "Message"),
    QT_TRANSLATE_NOOP("corvane", "Security"),
    QT_TRANSLATE_NOOP("corvane", "Webhook"),
    QT_TRANSLATE_NOOP("corvane", "Program"),
};
} // namespace

QString shownText(const char* coreText) { return QCoreApplication::translate("corvane", coreText); }

QString shownText(const std::string& coreText) { return shownText(coreText.c_str()); }

} // namespace corvane
