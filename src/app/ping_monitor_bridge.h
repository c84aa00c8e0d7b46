#pragma once
// Ties the ping and monitor engines to the Ping page. The engines read the
// option controls and the host tree through this object, which answers on
// the UI thread, and report through it; reports are carried to the UI
// thread in order and applied only while their run is current (RunGate).
// One bridge lives as long as the page: it owns the engines, the gate, the
// alert mailer and the failure tally inside MonitorControl.
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QObject>

#include "app_context.h"
#include "history/check_history_hook.h"
#include "monitor/monitor_control.h"
#include "monitor/smtp_alert_mailer.h"
#include "ui_dispatch.h"

namespace corvane {

class HostTree;
class PingPage;

class PingMonitorBridge : public QObject,
                          private MonitorOptions,
                          private MonitorTree,
                          private MonitorSink,
                          private Prompter {
    Q_OBJECT
public:
    // Create on the UI thread, once the page and the tree exist.
    PingMonitorBridge(PingPage& page, HostTree& tree, AppContext& context,
                      MonitorTiming timing = {});
    // Stops every job and waits for it to end (see close()).
    ~PingMonitorBridge() override;

    MonitorControl& control() { return *control_; }
    RunGate& gate() { return gate_; }

    // The window is closing: reads still waiting for the UI thread give up
    // (the job's unit of work ends), and every job is asked to stop.
    void requestClose();
    // Stops every job and joins it. Nothing of theirs runs afterwards.
    void close();

private:
    // MonitorOptions
    std::string hostText() override;
    std::string msecText() override;
    std::string degreeText() override;
    bool timeChecked() override;
    std::string timeText() override;
    bool soundChecked() override;
    std::string soundText() override;
    // MonitorTree
    int nodeCount() override;
    std::optional<TreeNode> node(int position) override;
    std::optional<std::string> modeText(int position) override;
    void setIcon(Epoch epoch, int position, int icon) override;
    // MonitorSink
    void clearRows(Epoch epoch) override;
    void addRow(Epoch epoch, const MonitorRow& row) override;
    void setSystemLabel(Epoch epoch, const std::string& text) override;
    void insertTimeOutLine(Epoch epoch, const std::string& line, bool trim) override;
    void setAnimation(Epoch epoch, bool running) override;
    void setDeleteEnabled(Epoch epoch, bool enabled) override;
    // Prompter: "IP Error!" raised by a job's address check
    void showMessage(const std::string& text, const std::string& caption) override;
    bool askYesNo(const std::string& text, const std::string& caption) override;

    // Runs `get` on the UI thread and returns its value. Throws when the
    // window closes first, which ends the asking job's unit of work.
    template <class T>
    T read(std::function<T()> get);
    // Applies `change` on the UI thread, later when called from a job,
    // and only while `epoch` is current.
    void report(Epoch epoch, std::function<void()> change);

    PingPage& page_;
    HostTree& tree_;
    AppContext& context_;
    RunGate gate_;
    SmtpAlertMailer mailer_;
    UiChannel reads_;
    std::stop_source closing_;
    std::unique_ptr<CheckHistoryHook> historyHook_; // before the jobs that report to it
    std::unique_ptr<MonitorControl> control_;
};

} // namespace corvane
