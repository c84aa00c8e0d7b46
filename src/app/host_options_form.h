#pragma once
// The host options dialog's settings form: the host's monitor mode and its
// alert settings between the widgets and the settings store, through the
// one alert schema (monitor/alert_settings.h), and the input rules of the
// boxes (required boxes, the mirrored threshold, UserID copied to Send To).
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QString>

#include "host_options_layout.h"
#include "monitor/alert_settings.h"

namespace corvane {

class Prompter;
class SettingsStore;

class HostOptionsForm {
    Q_DECLARE_TR_FUNCTIONS(HostOptionsForm)
public:
    HostOptionsForm(HostOptionsLayout& widgets, Prompter& prompter) : w_(widgets), prompter_(prompter) {}

    // The mode buttons and port from the host's mode node text, or nothing
    // for a plain ping host.
    void prepareMode(const std::optional<QString>& modeText);
    // A mode button was chosen: the port applies to the scanning modes.
    void modeChosen();
    // A service of the list was chosen: its port goes into the port box.
    void serviceChosen();
    // "S:<port>", "A:<port>", or "" for Ping.
    std::string modeText() const;

    // The groups from the host's alert key (a group that is not stored is
    // switched off) and the host's own choices.
    void load(SettingsStore& store, const std::string& host);
    // OK: every group that is on is checked and written, the others
    // cleared, then the mode. False (and a box shown) when a required box
    // is blank or the store refuses; what an earlier group wrote stays.
    bool save(SettingsStore& store, const std::string& host);

    void switchGroup(int index, bool on);
    // The two Failure boxes stay equal: alerting reads one threshold.
    void mirrorFailure(int from);
    // UserID changed: Send To follows while it is empty or still holds
    // what UserID held before.
    void copyUserToSendTo(int index);
    // The group's answer from the one alert check (monitor/alert_validation.h):
    // its box gets the focus and "Input error" shows. `requiredOnly` (the
    // test button) stops at a blank box alone; the mail's own check names
    // the rest.
    bool checkGroup(int index, bool requiredOnly = false);
    // "Input error: Smtp Host (Email alert 1) is blank."
    static QString blankBoxMessage(const QString& box, const QString& group);
    // The group's values as typed (the password as in its box).
    AlertConfiguration values(int index) const;

private:
    HostOptionsLayout& w_;
    Prompter& prompter_;
    QString userBefore_[2]; // each UserID box's text before its last change
};

} // namespace corvane
