#pragma once
// The All Port Scan page: the TCP and UDP scans of every port of one host,
// their progress boxes and result lists, and the scan report. The scans are
// jobs of the coordinator; their reports reach the page through its outlet,
// one batch per event-loop turn, only those of the current run.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "page_panel.h"
#include "scan/port_scan_lists.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTreeWidget;

namespace corvane {

class FindComputerAnimation;
class ImageButton;
class ImageButtonRow;

struct Report;

class AllPortPage : public PagePanel {
    Q_OBJECT
public:
    explicit AllPortPage(AppContext& context, QWidget* parent = nullptr);
    ~AllPortPage() override;

    QGroupBox* GroupBox6;
    QLineEdit* EdtPortIP;
    ImageButton* ImgAllPortScan;
    ImageButton* ImgAllPortScanStop;
    ImageButton* ImgSaveToFile;
    ImageButtonRow* scanButtons;
    FindComputerAnimation* AniScanPort;
    QCheckBox* ChkTcpPort;
    QCheckBox* ChkUdpPort;
    QCheckBox* ChkOpenPort;
    QCheckBox* ChkClosePort;
    QLineEdit* EdtOfTCP;
    QLineEdit* EdtMaxPortTCP;
    QLineEdit* EdtOfUDP;
    QLineEdit* EdtMaxPortUDP;
    QTreeWidget* TcpListView;
    QTreeWidget* UdpListView;

    // Start-up: fills the TCP and UDP port description tables.
    void FillPortTables();

    // Ends a running all-port scan (TCP and UDP), leaving the animation;
    // returns once its workers have ended.
    void cancel();
    // Closing: the scans are cancelled while the page still hears of it.
    void stopJobs() override { cancel(); }

    // Where Save writes; empty: cancelled. Tests answer without a dialog.
    void setSaveAsker(std::function<QString(const QString& suggested)> ask);

    // The jobs' reports of one turn: the page applies the scans'.
    void applyReports(const std::vector<Report>& reports);

    // What the two lists and progress boxes hold; the widgets mirror it.
    const PortScanLists& lists() const { return lists_; }
    // True from a Start that began a scan until the last report of every
    // scan it began has been applied, or until the scan was cancelled.
    bool scanActive() const { return tcpActive_ || udpActive_; }

signals:
    // Every scan the last Start began has ended and its last row is shown.
    void scanSettled();
    // A click on a TCP row: its port, for the Single Port Scan page.
    void portChosen(const QString& port);

public slots:
    void onAllPortScanPressed();
    void onAllPortScanStopPressed();
    void onSaveToFilePressed();
    void onPortRowClicked();

private:
    QTreeWidget* makeResultList(const QString& name, const QString& portHeader, const QRect& geometry);
    static void addRows(QTreeWidget* list, const std::vector<PortRow>& rows);

    PortScanLists lists_;
    std::function<QString(const QString&)> askSave_;
    bool tcpActive_ = false;
    bool udpActive_ = false;
    // "Tcp Port" as the TCP scan reads it before each port, from its threads.
    std::shared_ptr<std::atomic<bool>> tcpProbeEnabled_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace corvane
