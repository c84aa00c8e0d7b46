#include "main_window.h"
#include "core_texts.h"
#include "text_fit.h"
#include "tray_status.h"

#include <filesystem>

#include <QCloseEvent>
#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include "about_dialog.h"
#include "all_port_page.h"
#include "app_info.h"
#include "coordinator/coordinator.h"
#include "coordinator/history_subscription.h"
#include "history_failure_notice.h"
#include "monitor/smtp_alert_mailer.h"
#include "platform/clock.h"
#include "report_pump.h"
#include "history_view.h"
#include "font_scale.h"
#include "key_routes.h"
#include "host_tree.h"
#include "netstat_sheets.h"
#include "ping_page.h"
#include "service_page.h"
#include "single_port_page.h"
#include "skin.h"
#include "skin_picture.h"
#include "skin_tab.h"
#include "status_line.h"
#include "find_computer_animation.h"
#include "tab_strip.h"
#include "host_options_dialog.h"
#include "window_growth.h"
#include "window_placement.h"
#include "window_size_memory.h"
#include "monitor_settings_dialog.h"
#include "coordinator/metrics_subscription.h"
#include "corvane/version.h"

namespace corvane {

namespace {
constexpr int kTitleHeight = 33;
constexpr int kBottomStrip = 10;
constexpr int kSideStrip = 9;
constexpr int kHostPanelWidth = 208;
constexpr int kTabStripHeight = 25;
// Where the sizes of the window and of the Network Statistics window are kept.
constexpr const char* kSizeKey = "PingFrm";
constexpr const char* kNetStatSizeKey = "NetworkStatistics";

void setTextColour(QWidget* label, QColor colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}
} // namespace

MainWindow::MainWindow(AppContext& context, QWidget* parent, MonitorTiming timing, Build build)
    : QMainWindow(parent), context_(context), metrics_(std::make_unique<MetricsRegistry>(CORVANE_VERSION)),
      mailer_(std::make_unique<SmtpAlertMailer>()),
      coordinator_(std::make_unique<Coordinator>(CoordinatorServices{
          RealClock::instance(), context.tone, context.log, &context.settings, mailer_.get(),
          vaultPasswords(context.settings), timing, &context.opener})) {
    pump_ = new ReportPump(coordinator_->outlet(), [this](const std::vector<Report>& reports) { applyReports(reports); },
                           this);
    feedMetrics(coordinator_->outlet(), *metrics_, &context.settings);
    if (context.history) {
        recordChecks(coordinator_->outlet(), *context.history);
        reportHistoryFailures(*context.history, coordinator_->outlet());
    }
    setObjectName(QStringLiteral("PingFrm"));
    setWindowTitle(tr("%1 V%2 (K)").arg(QLatin1String(kProductName), QLatin1String(kProductVersion)));
    // A window that grows and maximises; it never gets smaller than it was built.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // The group boxes and caption boxes get their look from AppStyle.
    // The controls take the desktop font; the captions that need their own size set it.

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->resize(kClientWidth, kClientHeight);
    client->setMinimumSize(kClientWidth, kClientHeight);
    setCentralWidget(client);
    buildFrame(client);
    buildPages(client);
    buildMenus();
    // Larger fonts: every placed control grows with the text, before the
    // growth layouts take the built geometry.
    scaleBuiltGeometry(client, true);
    statusLine_ = new StatusLine(this);
    setStatusBar(statusLine_);
    letWindowGrow(*this);
    // Wider than built where translated texts need it (window_growth.h), and
    // larger with larger fonts (font_scale.h).
    setMinimumSize(client->minimumWidth(),
                   client->minimumHeight() + menuBar()->sizeHint().height() + statusLine_->sizeHint().height());
    resize(minimumSize());

    FormCreate();
    // Where an operator starts: the box that adds a host.
    Panel2->Edit1->setFocus(Qt::OtherFocusReason);
    if (build == Build::Whole) {
        finishBuilding();
    }
}

void MainWindow::finishBuilding() {
    if (whole_) return;
    whole_ = true;
    if (windowHandle()) windowHandle()->removeEventFilter(this);
    buildHiddenParts();
    // The endpoint's library is opened only now, after the first picture.
    applyMetrics(PanelPing->monitorSettings());
    // Drawn from its SVG at five sizes: after the first picture, not before.
    setWindowIcon(programIcon());
    emit wholeBuilt();
}

AllPortPage* MainWindow::allPortPage() {
    finishBuilding();
    return PanelAllPortScan;
}

SinglePortPage* MainWindow::singlePortPage() {
    finishBuilding();
    return PanelSinglePortScan;
}

ServicePage* MainWindow::servicePage() {
    finishBuilding();
    return PanelServiceScan;
}

NetStatSheets* MainWindow::netStatSheets() {
    finishBuilding();
    return tab1;
}

MainWindow::~MainWindow() {
    // The recorder outlives the window; its failures are not told any more.
    if (context_.history) context_.history->setHealthReport({});
    FormClose();
    delete pump_; // detaches from the outlet while the coordinator still exists
    pump_ = nullptr;
}

void MainWindow::buildFrame(QWidget* client) {
    const SkinFrame frame = buildSkinFrame(client, kClientWidth, kClientHeight, kTitleHeight, kBottomStrip, kSideStrip);
    titleStrip = frame.title;
    bottomStrip = frame.bottom;
    leftSide = frame.left;
    rightSide = frame.right;

    Label5 = new QLabel(tr("%1 Ver %2").arg(QLatin1String(kProductName), QLatin1String(kProductVersion)), client);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont title = uiBoldFont();
    title.setPointSizeF(11.25); // 15 pixels at 96 dpi
    Label5->setFont(title);
    setTextColour(Label5, QColor(0x1b, 0x2a, 0x59));
    Label5->setGeometry(14, 4, 240, 24);

    Label6 = new QLabel(tr("WWW.CORVANE.EXAMPLE"), client);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setCursor(Qt::PointingHandCursor);
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColour(Label6, QColor(0x2f, 0x4f, 0x86));
    Label6->setToolTip(tr("Home Page"));
    Label6->setGeometry(kClientWidth - 14 - 220, 6, 220, 20);

    for (QWidget* w : {static_cast<QWidget*>(titleStrip), static_cast<QWidget*>(Label5),
                       static_cast<QWidget*>(Label6)})
        w->installEventFilter(this);
}

QRect MainWindow::pageAreaBuiltRect() {
    return {kSideStrip + kHostPanelWidth, kTitleHeight, kClientWidth - 2 * kSideStrip - kHostPanelWidth,
            kClientHeight - kTitleHeight - kBottomStrip};
}

void MainWindow::buildPages(QWidget* client) {
    const int innerHeight = kClientHeight - kTitleHeight - kBottomStrip;
    keyRoutes_ = new KeyRoutes(this);
    Panel2 = new HostTree(context_, client, coordinator_.get());
    Panel2->routeKeys(*keyRoutes_);
    Panel2->setGeometry(kSideStrip, kTitleHeight, kHostPanelWidth, innerHeight);
    connect(Panel2, &HostTree::hostChosen, this, &MainWindow::copyHostToPages);
    connect(Panel2, &HostTree::hostOptionsRequested, this,
            [this](QTreeWidgetItem* host) { HostOptionsDialog::open(*this, host); });
    connect(Panel2, &HostTree::hostHistoryRequested, this,
            [this](const QString& host) { HistoryView::showFor(this, context_, host); });

    PanelTotal = new QWidget(client);
    PanelTotal->setObjectName(QStringLiteral("PanelTotal"));
    PanelTotal->setGeometry(pageAreaBuiltRect());
    PanelTab = new TabStrip(PanelTotal, PanelTotal);
    PanelTab->setAccessibleName(tr("Pages"));
    PanelTab->setGeometry(0, 0, PanelTotal->width(), kTabStripHeight);

    PanelPing = new PingPage(context_, PanelTotal);
    connect(PanelPing, &PingPage::monitorSettingsRequested, this, &MainWindow::onMonitorSettingsChosen);
    connect(PanelPing, &PingPage::historyRequested, this,
            [this](const QString& host) { HistoryView::showFor(this, context_, host); });
    PanelPing->move(0, kTabStripHeight);
    PanelPing->attach(*coordinator_);
    PanelTab->watchBackground(PanelPing);
    PanelPing->pushOptions();

    // The other tabs lead to their pages once those are built; a press on
    // one builds them first.
    PanelTab->addTab(QStringLiteral("ImgTabPing"), tr("Ping"), 1, 82, PanelPing);
    PanelTab->addTab(QStringLiteral("ImgTabAllPortScan"), tr("All Port Scan"), 83, 122, nullptr);
    PanelTab->addTab(QStringLiteral("ImgTabSinglePortScan"), tr("Single Port Scan"), 205, 122,
                     nullptr);
    PanelTab->addTab(QStringLiteral("ImgTabServiceScan"), tr("Service Scan"), 327, 122, nullptr);
    fitRowsToTexts(PanelTab);
    for (SkinTab* tab : PanelTab->tabs()) connect(tab, &SkinTab::pressedOn, this, &MainWindow::finishBuilding);
    // Ctrl+1 to Ctrl+4 choose the pages from the keyboard, and the focus
    // goes into the page chosen.
    for (int i = 0; i < 4; ++i) {
        auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(key, &QShortcut::activated, this, [this, i] { choosePage(i); });
    }
    // Ctrl+Tab and Ctrl+PgDown the next page, Ctrl+Shift+Tab and Ctrl+PgUp
    // the one before, round the four.
    const std::pair<QKeyCombination, int> steps[] = {{Qt::CTRL | Qt::Key_Tab, 1},
                                                     {Qt::CTRL | Qt::Key_PageDown, 1},
                                                     {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1},
                                                     {Qt::CTRL | Qt::Key_PageUp, -1}};
    for (const auto& [keys, step] : steps) {
        auto* key = new QShortcut(QKeySequence(keys), this);
        connect(key, &QShortcut::activated, this, [this, step = step] {
            const auto& tabs = PanelTab->tabs();
            int current = 0;
            for (size_t i = 0; i < tabs.size(); ++i)
                if (tabs[i]->isSelected()) current = static_cast<int>(i);
            choosePage((current + step + 4) % 4);
        });
    }
    for (QWidget* background : {client, static_cast<QWidget*>(titleStrip), static_cast<QWidget*>(bottomStrip),
                                static_cast<QWidget*>(leftSide), static_cast<QWidget*>(rightSide)})
        PanelTab->watchBackground(background);
}

void MainWindow::buildHiddenParts() {
    PanelAllPortScan = new AllPortPage(context_, PanelTotal);
    PanelSinglePortScan = new SinglePortPage(context_, PanelTotal);
    PanelServiceScan = new ServicePage(context_, PanelTotal);
    PanelServiceScan->routeKeys(*keyRoutes_);
    const std::vector<PagePanel*> later{PanelAllPortScan, PanelSinglePortScan, PanelServiceScan};
    for (size_t i = 0; i < later.size(); ++i) {
        PagePanel* page = later[i];
        page->move(0, kTabStripHeight);
        page->attach(*coordinator_);
        PanelTab->watchBackground(page);
        PanelTab->setPanel(i + 1, page);
        // At start the Ping page shows and no tab is selected. The pages
        // under it stay hidden, so Tab and typing never reach a page the
        // operator cannot see.
        page->hide();
    }
    PanelPing->raise();
    connect(PanelAllPortScan, &AllPortPage::portChosen, PanelSinglePortScan->EdtSPort, &QLineEdit::setText);
    connect(PanelAllPortScan, &AllPortPage::scanSettled, this, [this] {
        int open = 0;
        for (const auto* rows : {&PanelAllPortScan->lists().tcpRows(), &PanelAllPortScan->lists().udpRows()})
            for (const PortRow& r : *rows) open += r.open ? 1 : 0;
        statusLine_->scanFinished(tr("scan finished: %1 open").arg(open));
    });

    tab1 = new NetStatSheets(centralWidget());
    tab1->setGeometry(pageAreaBuiltRect());
    tab1->hide();
    scaleBuiltGeometry(centralWidget());
    letPagesGrow(*this);

    PanelAllPortScan->EdtMaxPortTCP->setText(QStringLiteral("65535"));
    PanelAllPortScan->EdtMaxPortUDP->setText(QStringLiteral("65535"));
    PanelAllPortScan->FillPortTables();
    PanelServiceScan->CreateServiceLists();
    // After the pages: its menu drives their Ping All and Stop All.
    tray_ = new TrayStatus(*this, context_.settings);
}

void MainWindow::buildMenus() {
    // Alt with the underlined letter opens a menu from the keyboard; the
    // captions read "File", "View" and "Help" as before.
    File1 = menuBar()->addMenu(tr("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    View1 = menuBar()->addMenu(tr("&View"));
    View1->setObjectName(QStringLiteral("View1"));
    Help1 = menuBar()->addMenu(tr("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    auto item = [this](QMenu* menu, const char* name, const char* text, void (MainWindow::*handler)()) {
        QAction* action = menu->addAction(tr(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ClearLog1 = item(File1, "ClearLog1", QT_TR_NOOP("Clear Log"), &MainWindow::onClearLogChosen);
    OpenLog1 = item(File1, "OpenLog1", QT_TR_NOOP("Open Log"), &MainWindow::onOpenLogChosen);
    // The two lists' clear strips and the host's history, for the keyboard.
    ClearMonitorList1 =
        item(File1, "ClearMonitorList1", QT_TR_NOOP("Clear Monitor List"), &MainWindow::onClearMonitorListChosen);
    ClearMonitorList1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    ClearTimeOut1 = item(File1, "ClearTimeOut1", QT_TR_NOOP("Clear Time Out List"), &MainWindow::onClearTimeOutChosen);
    ClearTimeOut1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    MonitorSettings1 =
        item(File1, "MonitorSettings1", QT_TR_NOOP("Monitor Settings..."), &MainWindow::onMonitorSettingsChosen);
    Exit1 = item(File1, "Exit1", QT_TR_NOOP("Exit"), &MainWindow::onExitChosen);
    NetworkStatistics1 =
        item(View1, "NetworkStatistics1", QT_TR_NOOP("Network Statistics"), &MainWindow::onNetworkStatisticsChosen);
    History2 = item(View1, "History2", QT_TR_NOOP("History"), &MainWindow::onHistoryChosen);
    History2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    help2 = item(Help1, "help2", QT_TR_NOOP("Help  Topics"), &MainWindow::onHelpChosen);
    HomePage1 = item(Help1, "HomePage1", QT_TR_NOOP("Home Page"), &MainWindow::onHomePageChosen);
    about1 = item(Help1, "about1", QT_TR_NOOP("About"), &MainWindow::onAboutChosen);
}

std::vector<PagePanel*> MainWindow::pages() const {
    std::vector<PagePanel*> built;
    for (PagePanel* page : std::initializer_list<PagePanel*>{PanelPing, PanelAllPortScan, PanelSinglePortScan,
                                                              PanelServiceScan})
        if (page) built.push_back(page);
    return built;
}

void MainWindow::FormCreate() {
    // Double buffering is Qt's own. The socket library needs no start here,
    // and the log lock is the process-wide one of the activity log.
    // The size the operator chose last time; the first start opens wide
    // enough for every column and a whole "Time out" line.
    if (!recallWindowSize(context_.settings, kSizeKey))
        resize(firstStartSize(screen() ? screen()->availableGeometry().size() : QSize(1024, 768)));
    const bool maximised = restoreWindowSize(context_.settings, kSizeKey, *this);
    if (QScreen* s = screen()) move(windowPlacement(s->geometry().size(), frameGeometry().size()));
    // After the move, which would end it.
    if (maximised) setWindowState(windowState() | Qt::WindowMaximized);

    Panel2->LoadHostTree();
    PanelPing->onSoundToggled();

    try {
        removeOversizedLog(context_.log.file());
    } catch (const std::exception& e) {
        // The log stays; the window opens all the same.
        context_.prompter.showMessage(e.what());
    }
}

QSize MainWindow::firstStartSize(QSize room) const {
    const QFontMetrics text(PanelPing->ListBox2->font());
    // A time-out line of a host with a long address, and the Monitor list's columns.
    const int line = text.horizontalAdvance(QStringLiteral("12/13/26 10:10:12 [192.168.100.100] ping timeout...")) + 16;
    const int columns = PanelPing->StatListView->header()->length() + 24;
    // The pages take this share of the extra width (the host tree the rest).
    constexpr double kPageShare = 0.8;
    const int pageExtra = std::max({0, line - PanelPing->ListBox2->width(), columns - PanelPing->StatListView->width()});
    QSize size = minimumSize() + QSize(static_cast<int>(pageExtra / kPageShare) + 1, 150);
    return size.boundedTo(room).expandedTo(minimumSize());
}

void MainWindow::FormClose() {
    if (closed_) return;
    closed_ = true;
    rememberWindowSize(context_.settings, kSizeKey, *this);
    if (tab1 && tab1->isWindow()) rememberWindowSize(context_.settings, kNetStatSizeKey, *tab1);
    // First every stop request, so all jobs wind down together; then wait
    // for each. Only then may what the workers share go away.
    for (PagePanel* page : pages()) {
        try {
            page->requestStop();
        } catch (...) {
        }
    }
    coordinator_->requestClose();
    for (PagePanel* page : pages()) {
        try {
            page->stopJobs();
        } catch (...) {
        }
    }
    coordinator_->shutdown();
}

void MainWindow::applyReports(const std::vector<Report>& reports) {
    Panel2->applyReports(reports);
    PanelPing->applyReports(reports);
    // Pages not built yet have no jobs to hear of.
    if (whole_) {
        PanelAllPortScan->applyReports(reports);
        PanelSinglePortScan->applyReports(reports);
        PanelServiceScan->applyReports(reports);
    }
    showStatus(reports);
    // The boxes these bring show once this batch is applied, so they do
    // not hold up the reports behind them.
    for (const Report& r : reports) {
        if (auto* mail = std::get_if<event::TestMailDone>(&r.event)) {
            QMetaObject::invokeMethod(
                this, [this, result = mail->result] { emit testMailDone(result); }, Qt::QueuedConnection);
        } else if (auto* history = std::get_if<event::HistoryNotWritten>(&r.event)) {
            QMetaObject::invokeMethod(
                this,
                [this, text = historyFailureMessage(history->error)] {
                    context_.prompter.showMessage(text, tr("History").toStdString());
                },
                Qt::QueuedConnection);
        } else if (auto* refused = std::get_if<event::InputRefused>(&r.event)) {
            QMetaObject::invokeMethod(
                this, [this, text = shownText(refused->message).toStdString()] { context_.prompter.showMessage(text); },
                Qt::QueuedConnection);
        }
    }
}

void MainWindow::showStatus(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
        if (auto* ani = std::get_if<event::PingAnimation>(&r.event)) {
            // The single-host ping and the monitor share the animation.
            const bool monitor = coordinator_->monitorActive();
            statusLine_->pingingChanged(!ani->running ? StatusLine::Pinging::Nothing
                                        : monitor     ? StatusLine::Pinging::Monitor
                                                      : StatusLine::Pinging::Ping);
            PanelPing->AniPing->setRunningTip(monitor ? tr("Monitor running") : tr("Ping running"));
        } else if (std::holds_alternative<event::RowsCleared>(r.event)) {
            if (coordinator_->monitorActive()) statusLine_->passStarted(); // each pass clears the list
        } else if (auto* done = std::get_if<event::CheckDone>(&r.event)) {
            if (done->check.source == CheckResult::Monitor)
                statusLine_->hostChecked(done->check.host, done->check.succeeded);
        } else if (std::holds_alternative<event::ScanStarted>(r.event)) {
            statusLine_->scanRunning(tr("All Port Scan"));
        } else if (std::holds_alternative<event::ServiceRows>(r.event)) {
            serviceFound_ = 0;
            statusLine_->scanRunning(tr("Service Scan"));
        } else if (auto* cell = std::get_if<event::ServiceCell>(&r.event)) {
            if (cell->row > 0 && cell->column > 0 && cell->text != "-") ++serviceFound_;
        } else if (std::holds_alternative<event::ServiceCompleted>(r.event)) {
            statusLine_->scanFinished(tr("service scan finished: %1 found").arg(serviceFound_));
        }
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!whole_ && windowHandle()) windowHandle()->installEventFilter(this);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closed to the tray: the window goes, the jobs go on.
    if (tray_ && tray_->closeToTray() && !tray_->quitting()) {
        hide();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void MainWindow::copyHostToPages(const QString& host) {
    finishBuilding();
    Panel2->Edit1->setText(host);
    PanelPing->edtHost->setText(host);
    PanelAllPortScan->EdtPortIP->setText(host);
    PanelSinglePortScan->EdtSPortIP->setText(host);
}

void MainWindow::onExitChosen() {
    if (tray_) tray_->setQuitting(); // File > Exit ends the program, tray or not
    close();
}

QString MainWindow::clearLogQuestion() const {
    std::error_code ec;
    const auto file = std::filesystem::absolute(context_.log.file(), ec);
    return tr("Clear log file %1 (Yes/No)!")
        .arg(QString::fromStdString((ec ? context_.log.file() : file).string()));
}

void MainWindow::onClearLogChosen() {
    // Which log goes: the program writes it in its working folder.
    if (!context_.prompter.askYesNo(clearLogQuestion().toStdString(), tr("Clear Log").toStdString())) return;
    std::error_code ignored;
    std::filesystem::remove(context_.log.file(), ignored);
}

void MainWindow::onOpenLogChosen() {
    std::error_code ec;
    const auto file = std::filesystem::absolute(context_.log.file(), ec);
    context_.opener.open((ec ? context_.log.file() : file).string());
}

// The endpoint sheets live on the hidden page control; this is the
// operator's way to them.
void MainWindow::onNetworkStatisticsChosen() {
    finishBuilding();
    const std::optional<RememberedSize> size = recallWindowSize(context_.settings, kNetStatSizeKey);
    tab1->showAsWindow(size ? size->size : QSize(), size && size->maximised);
}

void MainWindow::onHistoryChosen() { Panel2->onHistoryChosen(); }

void MainWindow::onClearMonitorListChosen() { PanelPing->onClearMonitorListPressed(); }

void MainWindow::onClearTimeOutChosen() { PanelPing->onClearTracePressed(); }

void MainWindow::onHelpChosen() {
    if (context_.helpDir.isEmpty()) return; // an installation without its help pages
    context_.opener.open((context_.helpDir + QStringLiteral("/index.html")).toStdString());
}

void MainWindow::onHomePageChosen() {
    if (context_.helpDir.isEmpty()) return;
    context_.opener.open((context_.helpDir + QStringLiteral("/home.html")).toStdString());
}

void MainWindow::onAboutChosen() {
    AboutDialog about(this);
    about.exec();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The rest once the first picture is on the screen: the window paints
    // while it handles its first exposure, and the timer runs after that.
    if (!whole_ && watched == windowHandle() && event->type() == QEvent::Expose) {
        QTimer::singleShot(0, this, &MainWindow::finishBuilding);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Label6) {
            onHomePageChosen();
            return true;
        }
        // Dragging the title moves the window, as its caption bar does.
        if ((watched == Label5 || watched == titleStrip) && windowHandle()) {
            windowHandle()->startSystemMove();
            return true;
        }
    }
    return false;
}

void MainWindow::onMonitorSettingsChosen() {
    MonitorSettingsDialog dialog(PanelPing->monitorSettings(), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const MonitorSettings chosen = dialog.chosen();
    try {
        saveMonitorSettings(context_.settings, chosen);
    } catch (const std::exception& e) {
        context_.prompter.showMessage(
            tr("The settings could not be saved: %1").arg(QString::fromStdString(e.what())).toStdString());
    }
    PanelPing->setMonitorSettings(chosen);
    applyMetrics(chosen);
}

void MainWindow::applyMetrics(const MonitorSettings& settings) {
    const std::string wanted = settings.metricsOn ? settings.metricsAddress : std::string();
    if (wanted == metricsServedAt_ && (metricsServer_ || wanted.empty())) return;
    metricsServer_.reset(); // the old address is free before the new one is taken
    metricsServedAt_.clear();
    if (wanted.empty()) return;
    try {
        MetricsRegistry* registry = metrics_.get();
        metricsServer_ = std::make_unique<MetricsServer>(MetricsEndpoint{wanted, {}, {}, {}},
                                                         [registry] { return registry->render(); });
        metricsServedAt_ = wanted;
    } catch (const std::exception& e) {
        context_.prompter.showMessage(
            tr("The metrics endpoint could not start: %1").arg(QString::fromStdString(e.what())).toStdString());
    }
}

void MainWindow::choosePage(int index) {
    SkinTab* tab = PanelTab->tabs()[size_t(index)];
    tab->choose();
    if (QWidget* page = PanelTab->panelOf(tab)) focusFirstIn(page);
}

void MainWindow::focusFirstIn(QWidget* page) {
    // The first control of the page in the Tab order that takes the focus.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

} // namespace corvane
