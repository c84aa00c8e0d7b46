#pragma once
// The Single Port Scan page: one TCP connection to one port, its course
// and the peer's first data in MemoSPort. Connect is the coordinator's
// command; the connection is its job, and the page shows what the job
// reports through the outlet.
#include <string>
#include <vector>

#include "page_panel.h"
#include "scan/single_port_client.h"

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

namespace corvane {

class ImageButton;
class ImageButtonRow;
class UpDown;
struct Report;

class SinglePortPage : public PagePanel {
    Q_OBJECT
public:
    explicit SinglePortPage(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* GroupBox5;
    QLineEdit* EdtSPortIP;
    QLineEdit* EdtSPort;
    UpDown* UpDownSPort;
    ImageButton* ImgConnect;
    ImageButtonRow* connectButtons;
    QPlainTextEdit* MemoSPort;

    // The memo's entries, newest first, as inserted (line breaks of received data kept).
    const std::vector<QString>& entries() const { return entries_; }
    // The connection as the job's reports shown so far leave it.
    SinglePortClient::State connectionState() const { return connection_; }
    // Active until the next Connect, failed or closed by the peer included.
    bool connectionActive() const { return connection_ != SinglePortClient::State::Inactive; }

    // The outlet's reports of the single-port connection.
    void applyReports(const std::vector<Report>& reports);

public slots:
    void onConnectPressed();

private:
    // A new entry on top of the memo (the newest entry is its top one).
    void insertLine(const std::string& text);

    std::vector<QString> entries_;
    SinglePortClient::State connection_ = SinglePortClient::State::Inactive;
};

} // namespace corvane
