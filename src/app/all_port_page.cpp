#include "all_port_page.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "text_fit.h"
#include "find_computer_animation.h"
#include "image_button.h"
#include "image_button_row.h"
#include "coordinator/coordinator.h"
#include "scan/port_report.h"
#include "scan/port_tables.h"
#include "skin.h"
#include "sortable_list.h"

namespace corvane {

namespace {
// The port column is 60 px wide; with the style's margins around both the
// ball and the text, five digits of the desktop font came out as "44...".
// Drawn with tight margins they fit.
class PortColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        const QIcon icon = o.icon;
        const QString text = o.text;
        o.icon = QIcon();
        o.text.clear();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget); // background, selection, hover
        const QRect r = o.rect;
        icon.paint(painter, QRect(r.left() + 1, r.top() + (r.height() - 16) / 2, 16, 16));
        const bool selected = o.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(o.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(o.font);
        painter->drawText(r.adjusted(19, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }
};
} // namespace

AllPortPage::AllPortPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelAllPortScan"), parent) {
    GroupBox6 = makeGroup(QStringLiteral("GroupBox6"), tr("All Port"), {4, 2, 526, 80}, this);
    makeCaptionBox(QStringLiteral("PortIPCaption"), tr("IP:"), {8, 22, 24, 22}, GroupBox6);
    EdtPortIP = makeEdit(QStringLiteral("EdtPortIP"), {32, 22, 126, 22}, GroupBox6);

    scanButtons = new ImageButtonRow(this);
    struct ButtonSpec { ImageButton** slot; const char* name; const char* enter; const char* click;
                  const char* caption; void (AllPortPage::*handler)(); };
    const ButtonSpec buttons[] = {
        {&ImgAllPortScan, "ImgAllPortScan", "ImgAllPortScanEnter", "ImgAllPortScanClick", QT_TR_NOOP("Start"),
         &AllPortPage::onAllPortScanPressed},
        {&ImgAllPortScanStop, "ImgAllPortScanStop", "ImgAllPortScanStopEnter", "ImgAllPortScanStopClick",
         QT_TR_NOOP("Stop"), &AllPortPage::onAllPortScanStopPressed},
        {&ImgSaveToFile, "ImgSaveToFile", "ImgSaveToFile_enter", "ImgSaveToFile_click", QT_TR_NOOP("Save"),
         &AllPortPage::onSaveToFilePressed},
    };
    int x = 166;
    for (const ButtonSpec& s : buttons) {
        auto* button = new ImageButton(QString::fromLatin1(s.name), QString::fromLatin1(s.enter),
                                       QString::fromLatin1(s.click), tr(s.caption), GroupBox6);
        button->move(x, 22);
        x += ImageButton::kWidth + 4;
        connect(button, &ImageButton::clicked, this, s.handler);
        scanButtons->addButton(button);
        *s.slot = button;
    }
    AniScanPort = new FindComputerAnimation(GroupBox6);
    AniScanPort->setObjectName(QStringLiteral("AniScanPort"));
    AniScanPort->setGeometry(352, 25, 16, 16);
    AniScanPort->setRunningTip(tr("All Port Scan running"));

    auto check = [this](const char* name, const char* text, bool checked, bool enabled, QRect geometry) {
        auto* box = new QCheckBox(tr(text), GroupBox6);
        box->setObjectName(QString::fromLatin1(name));
        box->setChecked(checked);
        box->setEnabled(enabled);
        box->setGeometry(geometry);
        return box;
    };
    auto progress = [this](const char* name, QRect geometry) {
        QLineEdit* box = makeEdit(QString::fromLatin1(name), geometry, GroupBox6);
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return box;
    };
    ChkOpenPort = check("ChkOpenPort", QT_TR_NOOP("Open Port"), true, false, {420, 22, 100, 22});
    ChkClosePort = check("ChkClosePort", QT_TR_NOOP("Close Port"), false, false, {420, 50, 100, 22});

    ChkTcpPort = check("ChkTcpPort", QT_TR_NOOP("Tcp Port"), true, true, {8, 50, 76, 22});
    EdtOfTCP = progress("EdtOfTCP", {84, 50, 46, 22});
    makeCaptionBox(QStringLiteral("OfTCPCaption"), tr("of"), {130, 50, 22, 22}, GroupBox6);
    EdtMaxPortTCP = progress("EdtMaxPortTCP", {152, 50, 46, 22});

    ChkUdpPort = check("ChkUdpPort", QT_TR_NOOP("Udp Port"), true, true, {214, 50, 76, 22});
    EdtOfUDP = progress("EdtOfUDP", {290, 50, 46, 22});
    makeCaptionBox(QStringLiteral("OfUDPCaption"), tr("of"), {336, 50, 22, 22}, GroupBox6);
    EdtMaxPortUDP = progress("EdtMaxPortUDP", {358, 50, 46, 22});

    TcpListView = makeResultList(QStringLiteral("TcpListView"), tr("TcpPort"), {4, 86, 262, 248});
    TcpListView->setAccessibleName(tr("TCP ports"));
    UdpListView = makeResultList(QStringLiteral("UdpListView"), tr("UdpPort"), {268, 86, 262, 248});
    UdpListView->setAccessibleName(tr("UDP ports"));
    connect(TcpListView, &QTreeWidget::itemClicked, this, &AllPortPage::onPortRowClicked);

    scanButtons->addBackground(GroupBox6);
    scanButtons->addBackground(EdtPortIP, true);
    fitAllRowsToTexts(this);

    connect(ChkTcpPort, &QCheckBox::toggled, this, [flag = tcpProbeEnabled_](bool on) { flag->store(on); });
}

AllPortPage::~AllPortPage() = default;

QTreeWidget* AllPortPage::makeResultList(const QString& name, const QString& portHeader,
                                         const QRect& geometry) {
    auto* list = new QTreeWidget(this);
    list->setObjectName(name);
    list->setGeometry(geometry);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setIconSize(QSize(16, 16));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true); // hot tracking
    list->setHeaderLabels({portHeader, tr("Desc"), tr("Service (Default )")});
    list->setColumnWidth(0, 60);
    list->setItemDelegateForColumn(0, new PortColumnDelegate(list));
    list->setColumnWidth(1, 50);
    list->setColumnWidth(2, 300);
    list->header()->setStretchLastSection(false);
    // In port order, whatever order the probes end in; a header click sorts
    // by another column.
    sortOnHeaderClick(list, true);
    return list;
}

void AllPortPage::FillPortTables() { corvane::FillPortTables(); }

void AllPortPage::onAllPortScanPressed() {
    AllPortScanRequest request;
    request.hostText = EdtPortIP->text().toStdString();
    request.tcp = ChkTcpPort->isChecked();
    request.udp = ChkUdpPort->isChecked();
    tcpProbeEnabled_->store(request.tcp);
    request.tcpOptions.probeEnabled = [flag = tcpProbeEnabled_] { return flag->load(std::memory_order_relaxed); };

    if (!coordinator_) return;
    // Cancels an earlier scan first; its queued reports are stale from here
    // on. A start also ends the ping and the monitor run.
    if (coordinator_->startAllPortScan(request) == 0) {
        // "Input error!" has been shown; the lists keep their contents.
        tcpActive_ = coordinator_->tcpScanRunning();
        udpActive_ = coordinator_->udpScanRunning();
        return;
    }
    // The lists were cleared by the run's start report, before any result.
}

void AllPortPage::onAllPortScanStopPressed() {
    if (coordinator_) coordinator_->stopAllPortScan();
}

void AllPortPage::cancel() {
    if (coordinator_) coordinator_->cancelAllPortScan();
}

void AllPortPage::applyReports(const std::vector<Report>& reports) {
    lists_.listOpen = ChkOpenPort->isChecked();
    lists_.listClosed = ChkClosePort->isChecked();
    std::vector<PortRow> newTcp, newUdp;
    const bool wasActive = scanActive();
    bool tcpProgress = false, udpProgress = false;
    bool scanReports = false;
    for (const Report& r : reports) {
        if (r.run.job != Job::AllPortScan) continue;
        scanReports = true;
        if (auto* port = std::get_if<event::PortScanned>(&r.event)) {
            if (port->tcp) {
                if (const PortRow* row = lists_.showTcpResult(port->result.port, port->result.code))
                    newTcp.push_back(*row);
                tcpProgress = true;
            } else {
                if (const PortRow* row = lists_.showUdpResult(port->result.port, port->result.code))
                    newUdp.push_back(*row);
                udpProgress = true;
            }
        } else if (std::holds_alternative<event::TcpLastPortHandedOut>(r.event)) {
            lists_.showTcpLastPort();
            tcpProgress = true;
            AniScanPort->stop();
        } else if (auto* finished = std::get_if<event::ScanFinished>(&r.event)) {
            (finished->tcp ? tcpActive_ : udpActive_) = false;
        } else if (std::holds_alternative<event::UdpCompleted>(r.event)) {
            AniScanPort->stop();
        } else if (auto* started = std::get_if<event::ScanStarted>(&r.event)) {
            // Before any result of the new run.
            AniScanPort->start();
            lists_.clear();
            EdtOfTCP->clear();
            EdtOfUDP->clear();
            TcpListView->clear();
            UdpListView->clear();
            newTcp.clear();
            newUdp.clear();
            tcpActive_ = started->tcp;
            udpActive_ = started->udp;
        } else if (std::holds_alternative<event::ScanStopping>(r.event)) {
            AniScanPort->stop(); // the rows in flight still come, then each scan's end
        } else if (auto* cancelled = std::get_if<event::ScanCancelled>(&r.event)) {
            if (cancelled->animation) AniScanPort->stop();
            tcpActive_ = false;
            udpActive_ = false;
        }
    }
    if (!scanReports) return;
    // The widgets follow the model once per turn, not once per port.
    if (tcpProgress) EdtOfTCP->setText(QString::fromStdString(lists_.tcpProgress()));
    if (udpProgress) EdtOfUDP->setText(QString::fromStdString(lists_.udpProgress()));
    addRows(TcpListView, newTcp);
    addRows(UdpListView, newUdp);
    if (wasActive && !scanActive()) {
        // Probes that were never made are listed as the closed ports they
        // count as, but the scan ends saying so. Shown once this drain is
        // over, so the box does not hold up the reports.
        if (const std::string unprobed = unprobedMessage(lists_); !unprobed.empty())
            QMetaObject::invokeMethod(
                this, [this, unprobed] { context_.prompter.showMessage(unprobed); }, Qt::QueuedConnection);
        emit scanSettled();
    }
}

void AllPortPage::addRows(QTreeWidget* list, const std::vector<PortRow>& rows) {
    if (rows.empty()) return;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const PortRow& row : rows) {
        QStringList texts{QString::fromStdString(row.caption()), QString::fromLatin1(row.state())};
        if (row.open) texts << QString::fromStdString(row.desc);
        // The list sorts them into place: by port unless the operator chose
        // another column.
        auto* item = new SortableRow(texts);
        item->setIcon(0, ballIcon(row.open ? kBallGreen : kBallMagenta));
        items << item;
    }
    list->addTopLevelItems(items);
    // The newest row is the selected one and in view.
    list->setCurrentItem(items.back());
    list->scrollToItem(items.back());
}

void AllPortPage::setSaveAsker(std::function<QString(const QString& suggested)> ask) { askSave_ = std::move(ask); }

void AllPortPage::onSaveToFilePressed() {
    if (EdtPortIP->text().trimmed().isEmpty()) return; // nothing to report on
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    if (error) folder = ".";
    // Where the report goes, "port.log" in the working folder unless the operator says otherwise.
    const QString suggested = QString::fromStdString((folder / kPortReportName).string());
    const QString chosen =
        askSave_ ? askSave_(suggested)
                 : QFileDialog::getSaveFileName(this, tr("Save the scan report"), suggested,
                                                tr("Scan reports (*.log *.txt);;All files (*)"));
    if (chosen.isEmpty()) return; // cancelled
    const PortReportSaved saved = savePortReportAs(chosen.toStdString(), EdtPortIP->text().toStdString(), lists_,
                                                   std::chrono::system_clock::now(), context_.opener);
    if (!saved.error.empty()) context_.prompter.showMessage(saved.error);
}

void AllPortPage::onPortRowClicked() {
    const QList<QTreeWidgetItem*> selected = TcpListView->selectedItems();
    if (selected.isEmpty()) return;
    emit portChosen(selected.first()->text(0).trimmed());
}

} // namespace corvane
