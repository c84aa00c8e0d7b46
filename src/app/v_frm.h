#pragma once
// The host options dialog: one host's monitor mode (ping, scan port, or
// ping and scan port, with the port) and its two alert configurations,
// each with a test mail. OK writes the alert key and the mode text, then
// rebuilds the host tree. A monitor run active at opening is stopped while
// the dialog is open and started again when it closes.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include <QDialog>
#include <QTreeWidgetItem>

#include "app_context.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QSpinBox;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class SkinPicture;
class TMoxMsg;
class TMoxSMTP;
class TPingFrm;

// What the dialog needs of the main window.
struct HostOptionsLinks {
    std::function<bool()> monitorRunning; // a monitor run is active
    std::function<void()> stopAll;        // Stop All
    std::function<void()> pingAll;        // Ping All
    std::function<void()> loadHostTree;   // rebuild the tree from the store
};

class TVFrm : public QDialog {
    Q_OBJECT
public:
    // Builds the dialog for `host` and runs FormCreate: placement, the
    // monitor stop, the alert settings loaded into the groups.
    TVFrm(AppContext& context, const QString& host, HostOptionsLinks links, QWidget* parent = nullptr);
    ~TVFrm() override;

    // Opening step: the mode buttons and port from the host's mode node
    // (its text, or nothing for a plain ping host).
    void prepareMode(const std::optional<QString>& modeText);

    // Opens the dialog modally for a host entry of the main window's tree
    // and destroys it when it closes.
    static void open(TPingFrm& form, QTreeWidgetItem* hostEntry);

    const QString& host() const { return host_; }
    bool RestartMonitorOnClose = false;
    // A test mail is being sent.
    bool testUnderWay() const { return testGroup_ != 0; }

    static constexpr int kClientWidth = 652;
    static constexpr int kClientHeight = 246;

    SkinPicture* Image1;
    SkinPicture* Image2;
    SkinPicture* Image3;
    SkinPicture* Image4;
    QLabel* Label1;

    QRadioButton* RdoPing;
    QRadioButton* RdoScanPort;
    QRadioButton* RdoPingScanPort;
    QSpinBox* EdtPort;
    QListWidget* ListBox1;
    QListWidget* ListBox2;

    // One alert group; index 0 is configuration 1.
    struct Group {
        QWidget* box;
        QCheckBox* ChkEmail;
        ImageButton* ImgTestemail;
        ImageButtonRow* testRow;
        QLabel* LblSending;
        QLineEdit* EdtFailure;
        QLineEdit* EdtSmtpHost;
        QLineEdit* EdtSmtpPort;
        QLineEdit* EdtUserID;
        QLineEdit* EdtPassword;
        QLineEdit* EdtSendTo;
        QLineEdit* EdtSubject;
        QLineEdit* EdtMessage;
        QComboBox* CboSecurity; // none, STARTTLS, TLS (item data: the stored name)
        std::unique_ptr<TMoxSMTP> smtp;
        std::unique_ptr<TMoxMsg> msg;
    };
    std::array<Group, 2> groups;

    // The host's own alert choices, stored with its alert configurations.
    QCheckBox* ChkRecovery;     // a mail when the host answers again after an alert
    QLineEdit* EdtMinInterval;  // minutes between two alert mails; blank: no minimum

    ImageButton* ImgOK;
    ImageButton* ImgExit;
    ImageButtonRow* okRow;

public slots:
    void RdoPingClick();
    void RdoScanPortClick();
    void RdoPingScanPortClick();
    void ListBox1Click();
    void ChkEmail_1Click();
    void ChkEmail_2Click();
    void EdtFailure_1Change();
    void EdtFailure_2Change();
    void EdtUserID_1Change();
    void EdtUserID_2Change();
    void ImgTestemail_1_enterClick();
    void ImgTestemail_2_EnterClick();
    void ImgOKEnterClick();
    void ImgExitEnterClick();

    // Every close ends here; a test mail under way is stopped first and the
    // close completes once its session has unwound.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void buildModeColumn();
    void buildGroup(int index, int x);
    void buildButtons();
    void buildHostChoices(int y);
    void FormCreate();
    void FormClose();
    void switchGroup(int index, bool on);
    void mirrorFailure(int from);
    // The first blank required box gets the focus and "Input error" shows.
    bool checkGroup(int index);
    void sendTestMail(int index);
    void showTestUnderWay(int index, bool underWay);
    std::string modeText() const;

    AppContext& context_;
    QString host_;
    HostOptionsLinks links_;
    bool closed_ = false;
    int testGroup_ = 0;                 // 1 or 2 while a test mail runs
    std::optional<int> pendingResult_;  // a close asked for during a test
    std::stop_source testStop_;
    QPoint dragOffset_;                 // pointer to window corner while dragged
    bool dragging_ = false;
};

} // namespace corvane
