#pragma once
// The Service Scan page: a range of addresses sharing their first three
// octets, probed for the chosen services, results in the grid sgrid. The
// scan and options handlers are filled in by the service scan code.
#include "page_panel.h"

class QGroupBox;
class QSpinBox;
class QTableWidget;

namespace corvane {

class FindComputerAnimation;
class ImageButton;
class ImageButtonRow;

class ServicePage : public PagePanel {
    Q_OBJECT
public:
    explicit ServicePage(AppContext& context, QWidget* parent = nullptr);

    QGroupBox* GroupBox7;
    QSpinBox* EdtFromA;
    QSpinBox* EdtFromB;
    QSpinBox* EdtFromC;
    QSpinBox* EdtFromD;
    QSpinBox* EdtToA;
    QSpinBox* EdtToB;
    QSpinBox* EdtToC;
    QSpinBox* EdtToD;
    ImageButton* ImgServiceScan;
    ImageButton* ImgServiceScanStop;
    ImageButton* ImgServiceScanOption;
    ImageButtonRow* serviceButtons;
    FindComputerAnimation* AniScanService;
    QTableWidget* sgrid;

    // Start-up: creates the empty lists of chosen services.
    void CreateServiceLists();

public slots:
    void ImgServiceScanEnterClick();
    void ImgServiceScanStopEnterClick();
    void ImgServiceScanOptionEnterClick();
    // The first three octets of "To:" always follow "From:".
    void EdtFromAChange();
    void EdtFromBChange();
    void EdtFromCChange();

private:
    QSpinBox* makeOctet(const char* name, int maximum, int value, int x, int y);
};

} // namespace corvane
