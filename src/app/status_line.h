#pragma once
// The window's status bar: whether the monitor runs, how many hosts this
// pass has checked and how many are failing, and what a scan did ("scan
// finished: 4 open"), so the operator need not read the small animations.
#include <map>
#include <set>
#include <string>

#include <QStatusBar>

class QLabel;

namespace corvane {

class StatusLine : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    QLabel* StatusMonitor; // "Monitor running" / "Monitor stopped" / "Ping running"
    QLabel* StatusPass;    // "3 hosts checked in this pass, 1 failing"
    QLabel* StatusScan;    // "All Port Scan running" / "scan finished: 4 open"

    enum class Pinging { Nothing, Ping, Monitor };
    void pingingChanged(Pinging now);
    // A pass of the monitor begins: its count starts again.
    void passStarted();
    void hostChecked(const std::string& host, bool succeeded);
    void scanRunning(const QString& what);
    // "scan finished: 4 open", or what a scan found in its own words.
    void scanFinished(const QString& text);

private:
    void showPass();

    Pinging pinging_ = Pinging::Nothing;
    std::set<std::string> checkedThisPass_;
    std::map<std::string, bool> lastResult_;
};

} // namespace corvane
