#pragma once
// The host options dialog's group of alert channels beside the mail: a
// webhook with its body format, a program to run and the desktop
// notification, and the host's parent. It sits above the OK and Exit row and grows the dialog by
// its own height, so nothing else is covered or clipped. Loads and stores
// through monitor/alert_channels.h.
#include <string>

#include <QCoreApplication>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;

namespace corvane {

struct AlertGroupValues;
struct HostOptionsLayout;
class Prompter;
class SettingsStore;

class HostChannelsGroup {
    Q_DECLARE_TR_FUNCTIONS(HostChannelsGroup)
public:
    // Builds the group on `dialog` below the alert groups and moves the
    // rows below it (and the frame's lower edge) down by its height.
    void build(QDialog* dialog, HostOptionsLayout& layout);
    void load(SettingsStore& store, const std::string& host);
    // The webhook and the program as they would be stored; a blank box is
    // off.
    AlertGroupValues values() const;
    // The one alert check's answer on them: the box it names gets the
    // focus and the reason shows.
    bool check(Prompter& prompter);
    // Writes the channels; a host with channels but no mail still gets
    // its choices (`recovery`, `minInterval`) stored with them.
    void save(SettingsStore& store, const std::string& host, bool recovery, const std::string& minInterval);

    QGroupBox* box = nullptr;          // "GroupChannels"
    QLineEdit* EdtWebhook = nullptr;
    QComboBox* CboWebhookFormat = nullptr; // json, ntfy, slack (item data: the stored name)
    QLineEdit* EdtCommand = nullptr;   // the program and its arguments, quoted where they hold blanks
    QCheckBox* ChkNotify = nullptr;
    QComboBox* CboParent = nullptr;    // "(none)", then the other hosts of the list

    // The parent chosen; empty for none.
    std::string parent() const;
    // Whether it may be stored (a host of the list, no cycle); the reason shows otherwise.
    bool checkParent(SettingsStore& store, const std::string& host, Prompter& prompter);

private:
    std::string commandProblem_;
};

} // namespace corvane
