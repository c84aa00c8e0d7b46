#include "netstat_sheets.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "column_fit.h"
#include "contrast.h"
#include "core_texts.h"
#include "cut_cell_tips.h"
#include "skin.h"
#include "sortable_list.h"

namespace corvane {

namespace {

constexpr int kRowHeight = 18;
constexpr int kCellPadding = 10; // the item's text margins and the grid line
constexpr int kEndpointSheetCount = 2; // the last two sheets; the four before them stay empty

// The sheets' stylesheet for one grid, from its colours.
QString gridStyle(const EndpointGridColours& c) {
    return QStringLiteral(
               "QTableWidget { background: %1; color: %2; gridline-color: %3;"
               " selection-background-color: %4; selection-color: %5; }"
               "QHeaderView { background: %6; }"
               "QHeaderView::section { background: %6; color: %7; border: none;"
               " border-right: 1px solid %3; border-bottom: 1px solid %3; padding-left: 3px; }")
        .arg(c.base.name(), c.text.name(), c.gridLine.name(), c.selectedBase.name(), c.selectedText.name(),
             c.headerBase.name(), c.headerText.name());
}

QString text(const std::string& s) { return QString::fromStdString(s); }

// The grids' address columns: local address first, the TCP grid's remote
// address third.
bool isAddressColumn(int column, int columns) { return column == 0 || (columns == 5 && column == 2); }

// Rewrites a grid from parallel lists: the header row, then one row per
// entry. A row with nothing beside its first cell is a message ("no
// entries." or the system's error text); it spans the whole width so the
// text reads in full. Address cells carry the key a header click sorts
// them by, IPv4 and IPv6 alike.
void fillGrid(QTableWidget* grid, const std::vector<std::string>& header,
              const std::vector<const StringList*>& columns) {
    grid->setUpdatesEnabled(false);
    // Filled in the tables' order; sorted again afterwards when the operator chose a column.
    const bool sorted = grid->isSortingEnabled();
    grid->setSortingEnabled(false);
    grid->clearSpans();
    QStringList labels;
    for (const std::string& h : header) labels << shownText(h);
    grid->setHorizontalHeaderLabels(labels);
    const int rows = int(columns.front()->size());
    grid->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        bool message = columns.size() > 1;
        for (size_t c = 0; c < columns.size(); ++c) {
            const std::string& cell = (*columns[c])[size_t(r)];
            auto* item = new SortableCell(text(cell));
            if (isAddressColumn(int(c), int(columns.size())))
                if (const std::string key = AddressSortKey(cell); !key.empty())
                    item->setData(SortableCell::kSortKeyRole, text(key));
            grid->setItem(r, int(c), item);
            if (c > 0 && !cell.empty()) message = false;
        }
        if (message) {
            grid->item(r, 0)->setText(shownText((*columns[0])[size_t(r)]));
            grid->setSpan(r, 0, 1, int(columns.size()));
        }
    }
    grid->setSortingEnabled(sorted);
    grid->setUpdatesEnabled(true);
}

} // namespace

NetStatSheets::NetStatSheets(QWidget* parent) : QTabWidget(parent) {
    setObjectName(QStringLiteral("tab1"));
    setFont(uiFont());
    for (const char* caption :
         {QT_TR_NOOP("Ping"), QT_TR_NOOP("All Port Scan"), QT_TR_NOOP("Single Port Scan"), QT_TR_NOOP("Service Scan")})
        addTab(new QWidget(this), tr(caption));

    auto sheet = [this](const char* name, const char* caption, QTableWidget*& grid, QPushButton*& button,
                        const char* gridName, const char* buttonName, int columns, int width) {
        auto* page = new QWidget(this);
        page->setObjectName(QString::fromLatin1(name));
        grid = makeGrid(QString::fromLatin1(gridName), columns, width, page);
        button = new QPushButton(tr("Check"), page);
        button->setObjectName(QString::fromLatin1(buttonName));
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(button);
        buttons->addStretch();
        auto* row = new QHBoxLayout(page);
        row->addWidget(grid, 1);
        row->addLayout(buttons);
        addTab(page, tr(caption));
        return page;
    };
    TabSheet1 = sheet("TabSheet1", QT_TR_NOOP("Tcp NetStat"), TCPGrid, BtnTcpNetStat, "TCPGrid", "BtnTcpNetStat", 5, 85);
    TabSheet2 = sheet("TabSheet2", QT_TR_NOOP("Udp NetStat"), UDPGrid, Button2, "UDPGrid", "Button2", 2, 200);
    // The headers show before the first Check; each Check writes them again.
    for (auto [grid, header] : {std::pair{TCPGrid, &kTcpGridHeader}, std::pair{UDPGrid, &kUdpGridHeader}}) {
        QStringList labels;
        for (const std::string& h : *header) labels << shownText(h);
        grid->setHorizontalHeaderLabels(labels);
    }
    // Columns widen to their content; a cut cell shows its text as a tooltip.
    for (QTableWidget* grid : {TCPGrid, UDPGrid}) {
        new ColumnFit(grid, grid->horizontalHeader(), grid->columnCount() - 1);
        new CutCellTips(grid);
    }
    applyColours();
    connect(BtnTcpNetStat, &QPushButton::clicked, this, &NetStatSheets::onShowSheetsPressed);
    connect(Button2, &QPushButton::clicked, this, &NetStatSheets::onSheetsClosePressed);

    setTableReaders(
        [](StringList* la, StringList* lp, StringList* ra, StringList* rp, StringList* st) {
            ReadTcpTable(la, lp, ra, rp, st);
        },
        [](StringList* la, StringList* lp) { ReadUdpTable(la, lp); });
}

EndpointGridColours NetStatSheets::gridColours(const QPalette& palette, bool tcp) {
    // Aqua text, as the sheets always had, on the window-frame colour
    // (black) for TCP and on the desktop's own list background for UDP;
    // where aqua would not read, the same hue darker or lighter.
    const QColor aqua(0x00, 0xff, 0xff);
    EndpointGridColours c;
    if (tcp) {
        c.base = QColor(Qt::black);
        c.headerBase = QColor(0x22, 0x31, 0x3a);
        c.gridLine = QColor(0x3a, 0x3a, 0x3a);
    } else {
        c.base = palette.color(QPalette::Active, QPalette::Base);
        c.headerBase = palette.color(QPalette::Active, QPalette::Button);
        c.gridLine = palette.color(QPalette::Active, QPalette::Mid);
    }
    c.text = readableOn(aqua, c.base);
    c.headerText = readableOn(aqua, c.headerBase);
    c.selectedBase = palette.color(QPalette::Active, QPalette::Highlight);
    c.selectedText = readableOn(palette.color(QPalette::Active, QPalette::HighlightedText), c.selectedBase);
    return c;
}

void NetStatSheets::applyColours() {
    TCPGrid->setStyleSheet(gridStyle(gridColours(palette(), true)));
    UDPGrid->setStyleSheet(gridStyle(gridColours(palette(), false)));
}

void NetStatSheets::changeEvent(QEvent* event) {
    QTabWidget::changeEvent(event);
    // A desktop that switches between a light and a dark palette.
    if (event->type() == QEvent::PaletteChange && TCPGrid) applyColours();
}

void NetStatSheets::setTableReaders(TcpTableReader tcp, UdpTableReader udp) {
    readTcp_ = std::move(tcp);
    readUdp_ = std::move(udp);
}

QTableWidget* NetStatSheets::makeGrid(const QString& name, int columns, int columnWidth, QWidget* sheet) {
    // The header is the grid's one fixed row: it stays in place while the
    // entries scroll. No fixed column.
    auto* grid = new QTableWidget(0, columns, sheet);
    grid->setObjectName(name);
    grid->setAccessibleName(name == QLatin1String("TCPGrid") ? QStringLiteral("TCP endpoints")
                                                             : QStringLiteral("UDP endpoints"));
    grid->verticalHeader()->hide();
    QHeaderView* header = grid->horizontalHeader();
    header->setDefaultSectionSize(columnWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setFixedHeight(kRowHeight);
    grid->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sortOnHeaderClick(grid);
    grid->setWordWrap(false);
    // An address column is as wide as the widest address in this font: an
    // IPv6 address written in full (45 characters at the most), or a
    // link-local one with the longest interface name.
    int addressWidth = 0;
    for (const char* widest : {"255.255.255.255", "ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255",
                               "fe80::ffff:ffff:ffff:ffff%wlx00e04c36a3f8"})
        addressWidth = qMax(addressWidth, grid->fontMetrics().horizontalAdvance(QLatin1String(widest)) + kCellPadding);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const bool address = isAddressColumn(c, columns);
        grid->setColumnWidth(c, address ? qMax(columnWidth, addressWidth) : columnWidth);
        total += grid->columnWidth(c);
    }
    // Wide enough for every column beside the scroll bar, so no column
    // hides behind the button when the window is narrow.
    grid->setMinimumWidth(total + 2 * grid->frameWidth() +
                          grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) + 2);
    return grid;
}

void NetStatSheets::onShowSheetsPressed() {
    StringList localAddresses, localPorts, remoteAddresses, remotePorts, states;
    readTcp_(&localAddresses, &localPorts, &remoteAddresses, &remotePorts, &states);
    fillGrid(TCPGrid, kTcpGridHeader, {&localAddresses, &localPorts, &remoteAddresses, &remotePorts, &states});
}

void NetStatSheets::onSheetsClosePressed() {
    StringList localAddresses, localPorts;
    readUdp_(&localAddresses, &localPorts);
    fillGrid(UDPGrid, kUdpGridHeader, {&localAddresses, &localPorts});
}

void NetStatSheets::showAsWindow(QSize size, bool maximised) {
    if (!isWindow()) {
        // Keep the parent, so the window closes with the program; the empty
        // page sheets mean nothing here.
        for (int i = 0; i < count() - kEndpointSheetCount; ++i) setTabVisible(i, false);
        setWindowFlags(Qt::Window);
        setWindowTitle(tr(kWindowTitle));
        setCurrentWidget(TabSheet1);
        resize(size.isValid() ? size.expandedTo(minimumSizeHint()) : QSize(minimumSizeHint().width() + 20, 420));
        if (maximised) setWindowState(windowState() | Qt::WindowMaximized);
    }
    show();
    raise();
    activateWindow();
}

} // namespace corvane
