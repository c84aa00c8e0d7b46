#include "service_page.h"

#include <algorithm>
#include <numeric>

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QWindow>

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "text_fit.h"
#include "find_computer_animation.h"
#include "key_routes.h"
#include "image_button.h"
#include "image_button_row.h"
#include "scan/service_range.h"
#include "scan/service_scan.h"
#include "service_choice_dialog.h"
#include "sortable_list.h"
#include "coordinator/coordinator.h"

namespace corvane {

ServicePage::ServicePage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelServiceScan"), parent) {
    GroupBox7 = makeGroup(QStringLiteral("GroupBox7"), tr("Service"), {4, 2, 526, 80}, this);
    auto label = [this](const char* name, const char* text, QRect geometry) {
        auto* l = new QLabel(tr(text), GroupBox7);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        return l;
    };
    QLabel* from = label("LabelFrom", QT_TR_NOOP("From:"), {8, 22, 36, 22});
    QLabel* to = label("LabelTo", QT_TR_NOOP("To:"), {8, 50, 36, 22});
    const int xs[] = {44, 98, 152, 206};
    EdtFromA = makeOctet("EdtFromA", 255, 0, xs[0], 22);
    EdtFromB = makeOctet("EdtFromB", 255, 0, xs[1], 22);
    EdtFromC = makeOctet("EdtFromC", 255, 0, xs[2], 22);
    EdtFromD = makeOctet("EdtFromD", 254, 1, xs[3], 22);
    EdtToA = makeOctet("EdtToA", 255, 0, xs[0], 50);
    EdtToB = makeOctet("EdtToB", 255, 0, xs[1], 50);
    EdtToC = makeOctet("EdtToC", 255, 0, xs[2], 50);
    EdtToD = makeOctet("EdtToD", 254, 254, xs[3], 50);
    for (QSpinBox* follower : {EdtToA, EdtToB, EdtToC}) follower->setEnabled(false);
    // Each caption labels its row; a reader names every part of the address.
    from->setBuddy(EdtFromA);
    to->setBuddy(EdtToA);
    QSpinBox* const octets[2][4] = {{EdtFromA, EdtFromB, EdtFromC, EdtFromD}, {EdtToA, EdtToB, EdtToC, EdtToD}};
    for (int row = 0; row < 2; ++row)
        for (int part = 0; part < 4; ++part)
            octets[row][part]->setAccessibleName(
                (row ? tr("To, part %1") : tr("From, part %1")).arg(part + 1));
    // The dots between the octets.
    for (int i = 0; i < 3; ++i)
        for (int y : {22, 50}) {
            auto* dot = new QLabel(QStringLiteral("."), GroupBox7);
            dot->setAlignment(Qt::AlignCenter);
            dot->setGeometry(xs[i] + 48, y, 6, 22);
            octetParts_.push_back(dot);
        }
    for (QSpinBox* box : {EdtFromA, EdtFromB, EdtFromC, EdtFromD, EdtToA, EdtToB, EdtToC, EdtToD})
        octetParts_.push_back(box);
    // IPv6 ends take the octets' place, in one box per end.
    auto addressBox = [this, &xs](const char* name, const char* accessible, const char* example, int y) {
        auto* box = new QLineEdit(GroupBox7);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(tr(accessible));
        box->setPlaceholderText(QString::fromLatin1(example));
        box->setGeometry(xs[0], y, xs[3] + 48 - xs[0], 22);
        box->hide();
        return box;
    };
    EdtFromIPv6 = addressBox("EdtFromIPv6", QT_TR_NOOP("From, IPv6 address"), "fd00::1", 22);
    EdtToIPv6 = addressBox("EdtToIPv6", QT_TR_NOOP("To, IPv6 address"), "fd00::fe", 50);
    ChkIPv6 = new QCheckBox(tr("IPv6"), GroupBox7);
    ChkIPv6->setObjectName(QStringLiteral("ChkIPv6"));
    ChkIPv6->setToolTip(tr("IPv6 ends that differ in their last group alone, at most 254 addresses"));
    ChkIPv6->setGeometry(276, 50, 64, 22);
    connect(ChkIPv6, &QCheckBox::toggled, this, &ServicePage::showFamily);
    connect(EdtFromA, &QSpinBox::textChanged, this, &ServicePage::EdtFromAChange);
    connect(EdtFromB, &QSpinBox::textChanged, this, &ServicePage::EdtFromBChange);
    connect(EdtFromC, &QSpinBox::textChanged, this, &ServicePage::EdtFromCChange);

    serviceButtons = new ImageButtonRow(this);
    struct ButtonSpec { ImageButton** slot; const char* name; const char* caption; void (ServicePage::*handler)(); };
    const ButtonSpec buttons[] = {
        {&ImgServiceScan, "ImgServiceScan", QT_TR_NOOP("Start"), &ServicePage::onServiceScanPressed},
        {&ImgServiceScanStop, "ImgServiceScanStop", QT_TR_NOOP("Stop"), &ServicePage::onServiceScanStopPressed},
        {&ImgServiceScanOption, "ImgServiceScanOption", QT_TR_NOOP("Option"), &ServicePage::onServiceOptionPressed},
    };
    int x = 276;
    for (const ButtonSpec& s : buttons) {
        const QString name = QString::fromLatin1(s.name);
        auto* button = new ImageButton(name, name + QStringLiteral("Enter"), name + QStringLiteral("Click"),
                                       tr(s.caption), GroupBox7);
        button->move(x, 22);
        x += ImageButton::kWidth + 4;
        connect(button, &ImageButton::clicked, this, s.handler);
        serviceButtons->addButton(button);
        *s.slot = button;
    }
    serviceButtons->addBackground(GroupBox7);
    AniScanService = new FindComputerAnimation(GroupBox7);
    AniScanService->setRunningTip(tr("Service Scan running"));
    AniScanService->setObjectName(QStringLiteral("AniScanService"));
    AniScanService->setGeometry(462, 25, 16, 16);
    fitRowsToTexts(GroupBox7);

    sgrid = new QTableWidget(1, 1, this);
    sgrid->setAccessibleName(tr("Services"));
    sgrid->setObjectName(QStringLiteral("sgrid"));
    sgrid->setGeometry(4, 86, 526, 248);
    sgrid->horizontalHeader()->hide();
    sgrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sgrid->horizontalHeader()->setHighlightSections(false);
    sgrid->horizontalHeader()->setSectionsClickable(true);
    // No sort arrow: its room would widen the 50 px service columns.
    sgrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(sgrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ServicePage::sortBy);
    sgrid->verticalHeader()->hide();
    sgrid->horizontalHeader()->setDefaultSectionSize(50);
    sgrid->verticalHeader()->setDefaultSectionSize(20);
    sgrid->verticalHeader()->setMinimumSectionSize(20);
    sgrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    showGrid();
}

ServicePage::~ServicePage() {
    // The dialog writes into serviceLists_, so it goes first.
    ServiceFrm.reset();
}

QSpinBox* ServicePage::makeOctet(const char* name, int maximum, int value, int x, int y) {
    auto* box = new QSpinBox(GroupBox7);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setValue(value);
    if (auto* edit = box->findChild<QLineEdit*>()) edit->setMaxLength(3);
    box->setGeometry(x, y, 48, 22);
    return box;
}

void ServicePage::CreateServiceLists() {
    serviceLists_ = {};
    if (!ServiceFrm) ServiceFrm = std::make_unique<ServiceChoiceDialog>(serviceLists_);
}

bool ServicePage::scanRunning() const { return coordinator_ && coordinator_->serviceScanRunning(); }

void ServicePage::showFamily() {
    const bool ipv6 = ChkIPv6->isChecked();
    for (QWidget* part : octetParts_) part->setVisible(!ipv6);
    EdtFromIPv6->setVisible(ipv6);
    EdtToIPv6->setVisible(ipv6);
    if (auto* from = GroupBox7->findChild<QLabel*>(QStringLiteral("LabelFrom"))) from->setBuddy(ipv6 ? static_cast<QWidget*>(EdtFromIPv6) : EdtFromA);
    if (auto* to = GroupBox7->findChild<QLabel*>(QStringLiteral("LabelTo"))) to->setBuddy(ipv6 ? static_cast<QWidget*>(EdtToIPv6) : EdtToA);
}

void ServicePage::onServiceScanPressed() {
    const ServiceRangeCheck check =
        ChkIPv6->isChecked()
            ? checkServiceRange6(EdtFromIPv6->text().toStdString(), EdtToIPv6->text().toStdString())
            : checkServiceRange(EdtFromA->text().toStdString(), EdtFromB->text().toStdString(),
                                EdtFromC->text().toStdString(), EdtFromD->text().toStdString(),
                                EdtToD->text().toStdString());
    if (!check.ok) {
        context_.prompter.showMessage(check.message);
        return;
    }
    if (!coordinator_) return;
    // Two scans never write the log together: a running one ends first, and
    // whatever it still had on its way to the grid is dropped.
    const bool wasRunning = coordinator_->serviceScanRunning();
    coordinator_->newServiceRun();
    if (wasRunning) AniScanService->stop();
    probesNotMade_ = 0;
    grid_.clearResults();
    showGrid();
    if (grid_.columnCount() == 1) {
        onServiceOptionPressed();
        if (grid_.columnCount() == 1) return;
    }

    ServiceScanJob job;
    job.range = check.range;
    job.services = serviceLists_;
    job.connectTimeout = connectTimeout_;
    std::error_code ec;
    const std::filesystem::path log = std::filesystem::absolute("service.log", ec);
    job.logPath = ec ? std::filesystem::path("service.log") : log;
    AniScanService->start();
    coordinator_->startServiceScan(std::move(job));
}

void ServicePage::onServiceScanStopPressed() {
    // The scan finishes the probe in flight, closes its log unfinished and opens it.
    if (coordinator_) coordinator_->stopServiceScan();
    AniScanService->stop();
}

void ServicePage::onServiceOptionPressed() {
    if (!ServiceFrm) CreateServiceLists();
    // Kept above the main window while it is shown.
    if (QWindow* main = window()->windowHandle()) {
        ServiceFrm->winId();
        ServiceFrm->windowHandle()->setTransientParent(main);
    }
    ServiceFrm->exec();
    grid_.setServices(serviceLists_);
    showGrid();
}

void ServicePage::requestStop() {
    if (coordinator_) coordinator_->stopServiceScan();
}

// The coordinator ends the scan itself and drops what it still reports.
void ServicePage::stopJobs() { AniScanService->stop(); }

void ServicePage::applyReports(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
        if (auto* rows = std::get_if<event::ServiceRows>(&r.event)) applyRowCount(rows->rows);
        else if (auto* cell = std::get_if<event::ServiceCell>(&r.event)) applyCell(cell->row, cell->column, cell->text);
        else if (std::holds_alternative<event::ServiceProbeNotMade>(r.event)) ++probesNotMade_;
        else if (std::holds_alternative<event::ServiceCompleted>(r.event)) {
            AniScanService->stop();
            // Probes never made are no closed services: the scan ends saying so.
            if (probesNotMade_ > 0) context_.prompter.showMessage(probesNotMadeMessage(probesNotMade_));
        }
    }
}

void ServicePage::showGrid() {
    sgrid->setRowCount(grid_.rowCount());
    sgrid->setColumnCount(grid_.columnCount());
    if (sortColumn_ >= grid_.columnCount()) { // the services changed under the chosen column
        sortColumn_ = -1;
        sgrid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    showSorted();
    for (int r = 0; r < grid_.rowCount(); ++r)
        for (int c = 0; c < grid_.columnCount(); ++c) showCell(r, c);
    fitAddressColumn();
    for (int c = 1; c < grid_.columnCount(); ++c) sgrid->setColumnWidth(c, ServiceGrid::kColumnWidth);
    showServiceNames();
}

void ServicePage::showServiceNames() {
    // Row 0 names the services. It is shown in the grid's header, which
    // stays in place while the address rows scroll; the row itself keeps
    // its cells, out of sight. Before any service is chosen there is no
    // header, and no stray empty cell either.
    QStringList names;
    for (int c = 0; c < grid_.columnCount(); ++c) names << QString::fromStdString(grid_.cell(0, c));
    sgrid->setHorizontalHeaderLabels(names);
    sgrid->horizontalHeader()->setVisible(grid_.columnCount() > 1);
    sgrid->setRowHidden(0, true);
}

void ServicePage::showCell(int row, int column) {
    const std::string& text = grid_.cell(row, column);
    const int shown = row < static_cast<int>(shownAt_.size()) ? shownAt_[row] : row;
    QTableWidgetItem* item = sgrid->item(shown, column);
    if (!item) {
        if (text.empty()) return;
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sgrid->setItem(shown, column, item);
    }
    item->setText(QString::fromStdString(text));
    // A name wider than its 50 px column is shortened; the tip shows it whole.
    item->setToolTip(item->text());
}

void ServicePage::applyRowCount(int rows) {
    grid_.setRowCount(rows);
    sgrid->setRowCount(grid_.rowCount());
    showSorted(); // a new range: its rows take the chosen order as they fill
}

void ServicePage::fitAddressColumn() {
    const QFontMetrics metrics(sgrid->font());
    int width = ServiceGrid::kAddressColumnWidth;
    // The cell's own margins on both sides.
    const int margins = 2 * sgrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sgrid) + 12;
    for (int r = 1; r < grid_.rowCount(); ++r)
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(grid_.cell(r, 0))) + margins);
    if (sgrid->columnWidth(0) != width) sgrid->setColumnWidth(0, width);
}

void ServicePage::applyCell(int row, int column, const std::string& text) {
    grid_.setCell(row, column, text);
    if (column == 0 && row > 0) fitAddressColumn();
    if (row < sgrid->rowCount() && column < sgrid->columnCount()) showCell(row, column);
    if (row == 0) showServiceNames();
    else if (column == sortColumn_) showSorted();
}

void ServicePage::sortBy(int column) {
    descending_ = column == sortColumn_ && !descending_;
    sortColumn_ = column;
    sgrid->horizontalHeader()->setSortIndicator(column, descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    showSorted();
}

void ServicePage::showSorted() {
    const int rows = grid_.rowCount();
    std::vector<int> order(rows > 1 ? rows - 1 : 0);
    std::iota(order.begin(), order.end(), 1);
    if (sortColumn_ >= 0 && sortColumn_ < grid_.columnCount()) {
        const int column = sortColumn_;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareCells(QString::fromStdString(grid_.cell(a, column)),
                                       QString::fromStdString(grid_.cell(b, column)));
            return descending_ ? c > 0 : c < 0;
        });
    }
    std::vector<int> shownAt(rows, 0);
    for (size_t i = 0; i < order.size(); ++i) shownAt[order[i]] = static_cast<int>(i) + 1;
    if (shownAt == shownAt_) return;
    shownAt_ = std::move(shownAt);
    for (int r = 1; r < rows; ++r)
        for (int c = 0; c < grid_.columnCount() && c < sgrid->columnCount(); ++c) showCell(r, c);
}

void ServicePage::EdtFromAChange() { EdtToA->setValue(EdtFromA->value()); }

void ServicePage::EdtFromBChange() { EdtToB->setValue(EdtFromB->value()); }

void ServicePage::EdtFromCChange() { EdtToC->setValue(EdtFromC->value()); }

void ServicePage::routeKeys(KeyRoutes& routes) {
    const std::pair<QSpinBox*, QSpinBox*> next[] = {
        {EdtFromA, EdtFromB}, {EdtFromB, EdtFromC}, {EdtFromC, EdtFromD}, {EdtFromD, EdtToD}};
    for (const auto& [from, to] : next) {
        routes.add(from, QKeySequence(Qt::Key_Period), [to = to] {
            to->setFocus(Qt::TabFocusReason);
            to->selectAll();
        });
    }
}

} // namespace corvane
