#pragma once
// The All Port Scan page: the TCP and UDP scans of every port of one host,
// their progress boxes and result lists, and the scan report. The scan
// handlers are filled in by the scan code.
#include "page_panel.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QTreeWidget;

namespace corvane {

class FindComputerAnimation;
class ImageButton;
class ImageButtonRow;

class AllPortPage : public PagePanel {
    Q_OBJECT
public:
    explicit AllPortPage(AppContext& context, QWidget* parent = nullptr);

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

    // The one way to stop a running all-port scan (TCP and UDP); returns once
    // its workers have ended.
    void CancelPortScan();

public slots:
    void ImgAllPortScanEnterClick();
    void ImgAllPortScanStopEnterClick();
    void ImgSaveToFile_enterClick();
    void TcpListViewClick();

private:
    QTreeWidget* makeResultList(const QString& name, const QString& portHeader, const QRect& geometry);
};

} // namespace corvane
