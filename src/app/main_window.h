#pragma once
// The main window: title strip and frame, the host list on the left, the
// four pages behind the skinned tab strip on the right, the menus, and the
// start-up and close sequences. The jobs belong to the coordinator the
// window owns; the pages turn clicks into its commands and show its reports.
#include <memory>
#include <vector>

#include <QMainWindow>

#include "app_context.h"
#include "monitor/alert_mailer.h"
#include "metrics/metrics_registry.h"
#include "metrics/metrics_server.h"
#include "monitor/monitor_services.h"
#include "monitor/monitor_settings.h"

class QAction;
class QLabel;
class QMenu;

namespace corvane {

class AllPortPage;
class Coordinator;
class ReportPump;
class SmtpAlertMailer;
struct Report;
class HostTree;
class KeyRoutes;
class TrayStatus;
class NetStatSheets;
class PagePanel;
class PingPage;
class ServicePage;
class SinglePortPage;
class SkinPicture;
class StatusLine;
class TabStrip;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the constructor builds. Whole: every page and sheet at once.
    // ShownFirst: the frame, the host tree, the tab strip, the Ping page and
    // the menus; the other pages, the endpoint sheets and the tray icon
    // follow right after the window's first paint, or as soon as something
    // asks for them.
    enum class Build { Whole, ShownFirst };

    // Builds the window and runs the start-up sequence (FormCreate).
    // `timing` paces the monitor (tests and benchmarks shorten it).
    explicit MainWindow(AppContext& context, QWidget* parent = nullptr, MonitorTiming timing = {},
                        Build build = Build::Whole);
    ~MainWindow() override;

    AppContext& context() { return context_; }
    Coordinator& coordinator() { return *coordinator_; }
    HostTree* hostTree() const { return Panel2; }
    PingPage* pingPage() const { return PanelPing; }
    // These finish the window's building first.
    AllPortPage* allPortPage();
    SinglePortPage* singlePortPage();
    ServicePage* servicePage();
    NetStatSheets* netStatSheets();
    // Builds what a ShownFirst window left for later; once only.
    void finishBuilding();
    bool isWhole() const { return whole_; }
    TabStrip* tabStrip() const { return PanelTab; }
    // Every keyboard route of the window and its pages.
    KeyRoutes* keyRoutes() const { return keyRoutes_; }
    StatusLine* statusLine() const { return statusLine_; }
    // The tray icon's state and menu (inactive where the desktop has no tray).
    TrayStatus* trayStatus() const { return tray_; }

    // Close sequence: every job asked to stop, then stopped and joined.
    // Runs once, whichever way the window closes.
    void FormClose();

    // The size of the first start: every Monitor column and a whole "Time
    // out" line show, within `room`; never below the built size.
    QSize firstStartSize(QSize room) const;

    static constexpr int kClientWidth = 760;
    static constexpr int kClientHeight = 405;

    SkinPicture* titleStrip;
    SkinPicture* bottomStrip;
    SkinPicture* leftSide;
    SkinPicture* rightSide;
    QLabel* Label5;
    QLabel* Label6;
    QWidget* PanelTotal;
    QMenu* File1;
    QMenu* View1;
    QMenu* Help1;
    QAction* ClearLog1;
    QAction* OpenLog1;
    QAction* MonitorSettings1;
    QAction* Exit1;
    QAction* NetworkStatistics1;
    QAction* History2;
    QAction* ClearMonitorList1;
    QAction* ClearTimeOut1;
    QAction* help2;
    QAction* HomePage1;
    QAction* about1;

public slots:
    void onExitChosen();
    void onClearLogChosen();
    void onOpenLogChosen();
    void onNetworkStatisticsChosen();
    // The history of the host selected in the tree.
    void onHistoryChosen();
    void onClearMonitorListChosen();
    void onClearTimeOutChosen();
    void onHelpChosen();
    void onHomePageChosen();
    void onAboutChosen();
    // File > Monitor Settings, or "More..." in the Option group.
    void onMonitorSettingsChosen();

signals:
    // Every part of the window is built (at once, or after the first paint).
    void wholeBuilt();
    // The host options dialog's test mail has ended; the open dialog shows it.
    void testMailDone(const corvane::AlertMailResult& result);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame(QWidget* client);
    void buildPages(QWidget* client);
    // Where the pages stand at the built size.
    static QRect pageAreaBuiltRect();
    // The pages the window does not show at start, the endpoint sheets and the tray icon.
    void buildHiddenParts();
    void buildMenus();
    void FormCreate();
    void copyHostToPages(const QString& host);
    // "Clear log file /home/op/ping.log (Yes/No)!"
    QString clearLogQuestion() const;
    void applyReports(const std::vector<Report>& reports);
    // The status bar and the animations' tooltips follow the reports.
    void showStatus(const std::vector<Report>& reports);
    std::vector<PagePanel*> pages() const;
    // Starts, moves or stops the metrics endpoint as `settings` say; a
    // start that fails is told to the operator and leaves it off.
    void applyMetrics(const MonitorSettings& settings);
    // Shows page `index` (0 Ping … 3 Service Scan) and puts the focus into it.
    void choosePage(int index);
    // Gives the focus to the first control of `page` that takes it.
    void focusFirstIn(QWidget* page);

    AppContext& context_;
    // Before the coordinator: its jobs report into the registry until they end.
    std::unique_ptr<MetricsRegistry> metrics_;
    std::unique_ptr<MetricsServer> metricsServer_;
    std::string metricsServedAt_;
    TrayStatus* tray_ = nullptr;
    std::unique_ptr<SmtpAlertMailer> mailer_;
    std::unique_ptr<Coordinator> coordinator_;
    ReportPump* pump_ = nullptr;
    KeyRoutes* keyRoutes_ = nullptr;
    StatusLine* statusLine_ = nullptr;
    int serviceFound_ = 0; // services found by the running service scan
    HostTree* Panel2;
    TabStrip* PanelTab;
    PingPage* PanelPing;
    AllPortPage* PanelAllPortScan = nullptr;
    SinglePortPage* PanelSinglePortScan = nullptr;
    ServicePage* PanelServiceScan = nullptr;
    NetStatSheets* tab1 = nullptr;
    bool whole_ = false;
    bool closed_ = false;
};

} // namespace corvane
