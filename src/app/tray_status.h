#pragma once
// The tray icon: the worst state of all hosts (green while every checked
// host answers, magenta while one does not), a tooltip naming the hosts
// that do not answer, and a menu: show the window, Ping All, Stop All,
// close to the tray (a choice kept in the settings store), quit. Where the
// desktop has no tray nothing of this exists and the window behaves as
// it always did.
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>

#include "monitor/monitor_tree.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace corvane {

class SettingsStore;
class MainWindow;

class TrayStatus : public QObject {
    Q_OBJECT
public:
    // What the icon shows for the host list's nodes: the host entries
    // whose icon says "not available", in list order, once each.
    struct State {
        QStringList failing;
        bool worst() const { return !failing.isEmpty(); }
    };
    static State stateOf(const std::vector<TreeNode>& nodes);
    static QString toolTipOf(const State& state);

    TrayStatus(MainWindow& window, SettingsStore& settings);
    ~TrayStatus() override;

    bool active() const { return icon_ != nullptr; }
    // The window's close goes to the tray (only where there is one).
    bool closeToTray() const;
    // The quit of the menu (and File > Exit) ends the program for real.
    bool quitting() const { return quitting_; }
    void setQuitting() { quitting_ = true; }

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }

public slots:
    // Reads the host list and updates the icon and the tooltip.
    void refresh();

private:
    MainWindow& window_;
    SettingsStore& settings_;
    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* closeToTray_ = nullptr;
    QTimer* timer_ = nullptr;
    bool quitting_ = false;
    int shown_ = -1; // the state the icon shows: -1 none yet, 0 good, 1 failing
};

} // namespace corvane
