#pragma once
// The host options dialog: one host's monitor mode (ping, scan port, or
// ping and scan port, with the port) and its two alert configurations,
// each with a test mail. OK writes the alert key and the mode text, then
// rebuilds the host tree. A monitor run active at opening is stopped while
// the dialog is open and started again when it closes.
//
// Its parts: the widgets and their places (host_options_layout.h), the
// settings form (host_options_form.h) and the test mail, a job of the
// coordinator: the dialog starts and cancels it, and the window hands it
// the mail's result (TestMailDone) while the dialog stays responsive.
#include <functional>
#include <optional>

#include <QDialog>
#include <QTreeWidgetItem>

#include "app_context.h"
#include "host_channels_group.h"
#include "host_options_form.h"
#include "host_options_layout.h"
#include "monitor/alert_mailer.h"

namespace corvane {

class MainWindow;

// What the dialog needs of the main window.
struct HostOptionsLinks {
    std::function<bool()> monitorRunning; // a monitor run is active
    std::function<void()> stopAll;        // Stop All
    std::function<void()> pingAll;        // Ping All
    std::function<void()> loadHostTree;   // rebuild the tree from the store
    // The test mail: its one result comes back through testMailDone.
    std::function<void(AlertMail)> startTestMail;
    std::function<void()> cancelTestMail; // nothing of the mail under way comes back
};

class HostOptionsDialog : public QDialog, public HostOptionsLayout {
    Q_OBJECT
public:
    // Builds the dialog for `host` and runs FormCreate: placement, the
    // monitor stop, the alert settings loaded into the groups.
    HostOptionsDialog(AppContext& context, const QString& host, HostOptionsLinks links, QWidget* parent = nullptr);
    ~HostOptionsDialog() override;

    // Opening step: the mode buttons and port from the host's mode node
    // (its text, or nothing for a plain ping host).
    void prepareMode(const std::optional<QString>& modeText) { form_.prepareMode(modeText); }

    // Opens the dialog modally for a host entry of the main window's tree
    // and destroys it when it closes.
    static void open(MainWindow& form, QTreeWidgetItem* hostEntry);
    // What the dialog needs of `form`: its coordinator's monitor run and
    // test mail, and its host tree.
    static HostOptionsLinks linksOf(MainWindow& form);

    const QString& host() const { return host_; }
    bool RestartMonitorOnClose = false;
    // A test mail is being sent.
    bool testUnderWay() const { return testGroup_ != 0; }

public slots:
    void onPingModeChosen();
    void onPortModeChosen();
    void onPingAndPortModeChosen();
    void onServiceChosen();
    void ChkEmail_1Click();
    void ChkEmail_2Click();
    void EdtFailure_1Change();
    void EdtFailure_2Change();
    void EdtUserID_1Change();
    void EdtUserID_2Change();
    // A test mail for the group; pressed again while its mail is under
    // way, it cancels that mail.
    void ImgTestemail_1_enterClick();
    void ImgTestemail_2_EnterClick();
    void onOkPressed();
    void onExitPressed();

    // Every close ends here; a test mail under way is cancelled first and
    // shows nothing.
    void done(int result) override;

    // The test mail's result, as the window hands it over (TestMailDone).
    void testMailDone(const corvane::AlertMailResult& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectWidgets();
    void FormCreate();
    void FormClose();
    void sendTestMail(int index);
    void cancelTestMail();
    void showTestUnderWay(int index, bool underWay);

    AppContext& context_;
    QString host_;
    HostOptionsLinks links_;
    HostOptionsForm form_;

public:
    HostChannelsGroup channels; // webhook, program, desktop popup

private:
    bool closed_ = false;
    int testGroup_ = 0;                 // 1 or 2 while a test mail runs
    QPoint dragOffset_;                 // pointer to window corner while dragged
    bool dragging_ = false;
};

} // namespace corvane
