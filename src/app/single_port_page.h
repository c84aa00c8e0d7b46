#pragma once
// The Single Port Scan page: one TCP connection to one port, its course
// and the peer's first data in MemoSPort. The client engine owns the
// socket; the page watches its descriptor and deadline in the event loop
// and lets the engine move on when either is due.
#include <memory>

#include "page_panel.h"
#include "scan/single_port_client.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSocketNotifier;
class QTimer;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class UpDown;

class SinglePortPage : public PagePanel, public SinglePortView {
    Q_OBJECT
public:
    explicit SinglePortPage(AppContext& context, QWidget* parent = nullptr);
    ~SinglePortPage() override;

    QGroupBox* GroupBox5;
    QLineEdit* EdtSPortIP;
    QLineEdit* EdtSPort;
    UpDown* UpDownSPort;
    ImageButton* ImgConnect;
    ImageButtonRow* connectButtons;
    QPlainTextEdit* MemoSPort;

    // SinglePortView: the memo's newest entry is its top one.
    void insertLine(const std::string& text) override;
    std::string portText() const override;
    void setPortText(const std::string& text) override;

    const SinglePortClient& client() const { return *client_; }
    // The memo's entries, newest first, as inserted (line breaks of received data kept).
    const std::vector<QString>& entries() const { return entries_; }

    void stopJobs() override;

signals:
    // The client moved on from an event of its socket or its deadline.
    void clientStepped();

public slots:
    void ImgConnectEnterClick();

private:
    void step();
    // Watches what the client waits for now: its descriptor, its deadline.
    void watchClient();
    void dropNotifier();

    std::unique_ptr<SinglePortClient> client_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* deadlineTimer_;
    std::vector<QString> entries_;
};

} // namespace corvane
