#pragma once
// The Service Scan page: a range of addresses sharing their first three
// octets (or, IPv6, all but their last group), probed for the chosen services, results in the grid sgrid and in
// "service.log". The scan runs on its own thread; its reports reach the
// grid through a UI channel, and only those of the current run are shown.
#include <chrono>
#include <memory>

#include "page_panel.h"
#include "scan/connect_timeout.h"
#include "scan/service_grid.h"
#include "scan/service_table.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;

namespace corvane {

class FindComputerAnimation;
class ImageButton;
class ImageButtonRow;
class KeyRoutes;
class ServiceScanRunner;
class ServiceChoiceDialog;
struct Report;

class ServicePage : public PagePanel {
    Q_OBJECT
public:
    explicit ServicePage(AppContext& context, QWidget* parent = nullptr);
    ~ServicePage() override;

    QGroupBox* GroupBox7;
    QSpinBox* EdtFromA;
    QSpinBox* EdtFromB;
    QSpinBox* EdtFromC;
    QSpinBox* EdtFromD;
    QSpinBox* EdtToA;
    QSpinBox* EdtToB;
    QSpinBox* EdtToC;
    QSpinBox* EdtToD;
    // IPv6 ends: checked, an address box per end stands in for its octets.
    QCheckBox* ChkIPv6;
    QLineEdit* EdtFromIPv6;
    QLineEdit* EdtToIPv6;
    ImageButton* ImgServiceScan;
    ImageButton* ImgServiceScanStop;
    ImageButton* ImgServiceScanOption;
    ImageButtonRow* serviceButtons;
    FindComputerAnimation* AniScanService;
    QTableWidget* sgrid;

    // Start-up: creates the empty lists of chosen services and the service
    // options dialog, hidden, which lives as long as the page.
    void CreateServiceLists();

    // ServiceNames and ServicePorts: what the options dialog's OK wrote last.
    const ServiceLists& serviceLists() const { return serviceLists_; }
    ServiceChoiceDialog* serviceFrm() const { return ServiceFrm.get(); }
    // What sgrid shows.
    const ServiceGrid& grid() const { return grid_; }
    bool scanRunning() const;
    // How long a silent service holds the scan: the scan's own rule
    // (kAdaptiveTimeout) unless set; a test holds it with a fixed time.
    void setConnectTimeout(std::chrono::milliseconds timeout) { connectTimeout_ = timeout; }

    // The jobs' reports of one turn: the page applies the scan's.
    void applyReports(const std::vector<Report>& reports);

    void requestStop() override;
    void stopJobs() override;

public slots:
    void onServiceScanPressed();
    void onServiceScanStopPressed();
    void onServiceOptionPressed();
    // The first three octets of "To:" always follow "From:".
    // "." in an address box moves on to the next part, as in a typed address.
    void routeKeys(KeyRoutes& routes);

    void EdtFromAChange();
    void EdtFromBChange();
    void EdtFromCChange();

private:
    std::chrono::milliseconds connectTimeout_ = kAdaptiveTimeout;
    // The octets or the IPv6 boxes, as ChkIPv6 says.
    void showFamily();
    // Column 0 as wide as its widest address (an IPv6 one), never narrower than built.
    void fitAddressColumn();
    std::vector<QWidget*> octetParts_; // the spin boxes and the dots between them
    QSpinBox* makeOctet(const char* name, int maximum, int value, int x, int y);
    // sgrid takes the model's shape and texts.
    void showGrid();
    void showCell(int row, int column);
    void showServiceNames();
    void applyRowCount(int rows);
    void applyCell(int row, int column, const std::string& text);
    // A click on a column's header: the address rows in that column's
    // order, a second click the other way. The scan writes by address row,
    // so only what the grid shows moves; grid() keeps the scan's order.
    void sortBy(int column);
    void showSorted();

    ServiceLists serviceLists_;
    ServiceGrid grid_;
    std::vector<int> shownAt_; // the grid row each address row is shown in; row 0 stays
    int sortColumn_ = -1;      // none yet: the scan's order
    bool descending_ = false;
    // A window of its own, outside the main window's widget tree, so its
    // component names (Image1, Label1, ...) stay apart from the window's.
    std::unique_ptr<ServiceChoiceDialog> ServiceFrm;
    int probesNotMade_ = 0; // of the current run
};

} // namespace corvane
