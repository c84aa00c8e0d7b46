#include "window_growth.h"

#include <algorithm>
#include <cmath>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTreeWidget>

#include "all_port_page.h"
#include "clear_strip.h"
#include "column_fit.h"
#include "cut_cell_tips.h"
#include "grow_layout.h"
#include "host_tree.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "netstat_sheets.h"
#include "main_window.h"
#include "ping_page.h"
#include "service_page.h"
#include "single_port_page.h"
#include "skin_picture.h"
#include "tab_strip.h"
#include "text_fit.h"

namespace corvane {

namespace {
// The host tree takes this share of the extra width, the pages the rest.
constexpr double kHostShare = 0.2;
// On the Ping page the Monitor list takes this share of the extra height,
// the "Time out" band below it the rest.
constexpr double kMonitorShare = 0.65;

void fitColumns(QTreeWidget* list, int spareColumn) {
    new ColumnFit(list, list->header(), spareColumn);
    new CutCellTips(list);
}

void growPingPage(PingPage& page) {
    auto* layout = new GrowLayout(&page);
    layout->add(page.GroupBox4, kFillWidth);
    layout->add(page.GroupBox2, {0, 1, 0, kMonitorShare});
    layout->add(page.GroupBox1, {0, 1, kMonitorShare, 1 - kMonitorShare});
    layout->add(page.GroupBox8, {1, 0, kMonitorShare, 1 - kMonitorShare});

    auto* monitor = new GrowLayout(page.GroupBox2);
    monitor->add(page.SpeedButton2, kFillWidth);
    monitor->add(page.StatListView, kFill);
    fitColumns(page.StatListView, 5);

    auto* timeOut = new GrowLayout(page.GroupBox1);
    timeOut->add(page.SpeedButton1, kFillWidth);
    timeOut->add(page.ListBox2, kFill);
    new CutCellTips(page.ListBox2);
}

void growAllPortPage(AllPortPage& page) {
    auto* layout = new GrowLayout(&page);
    layout->add(page.GroupBox6, kFillWidth);
    // The two lists share the extra width.
    layout->add(page.TcpListView, {0, 0.5, 0, 1});
    layout->add(page.UdpListView, {0.5, 0.5, 0, 1});
    fitColumns(page.TcpListView, 2);
    fitColumns(page.UdpListView, 2);
}

void growSinglePortPage(SinglePortPage& page) {
    auto* layout = new GrowLayout(&page);
    layout->add(page.GroupBox5, kFillWidth);
    layout->add(page.MemoSPort, kFill);
}

void growServicePage(ServicePage& page) {
    auto* layout = new GrowLayout(&page);
    layout->add(page.GroupBox7, kFillWidth);
    layout->add(page.sgrid, kFill);
    new ColumnFit(page.sgrid, page.sgrid->horizontalHeader(), ColumnFit::kNoSpare);
    new CutCellTips(page.sgrid);
}

// Pages whose texts need more width than the design: their groups keep
// their built widths (keepInside, before the page's layout takes them)
// and the window becomes at least wide enough that the pages' share of
// the extra width makes up for it (once the window's layout is there).
void widenForTexts(MainWindow& w, int more) {
    if (more == 0) return;
    QWidget* client = w.centralWidget();
    const int least = MainWindow::kClientWidth + static_cast<int>(std::ceil(more / (1 - kHostShare)));
    if (least <= client->minimumWidth()) return;
    client->setMinimumWidth(least);
    w.setMinimumWidth(least);
    if (w.width() < least) w.resize(least, w.height());
    GrowLayout::of(client)->apply();
}

void growHostTree(HostTree& tree) {
    auto* layout = new GrowLayout(&tree);
    layout->add(tree.Panel3, kFillWidth);
    layout->add(tree.TreeView1, kFill);
    auto* bar = new GrowLayout(tree.Panel3);
    bar->add(tree.Edit1, kFillWidth);
    bar->add(tree.ImgAdd, kFollowRight);
    // Host texts as wide as a full IPv6 address with its zone scroll
    // sideways rather than being cut.
    tree.TreeView1->header()->setStretchLastSection(false);
    new ColumnFit(tree.TreeView1, tree.TreeView1->header(), 0);
    new CutCellTips(tree.TreeView1);
}
} // namespace

void letWindowGrow(MainWindow& w) {
    const int more = keepInside(w.pingPage());
    QWidget* client = w.centralWidget();
    auto* layout = new GrowLayout(client);
    // The title and the frame strips run along the edges.
    layout->add(w.titleStrip, kFillWidth);
    layout->add(w.Label6, kFollowRight);
    layout->add(w.bottomStrip, {0, 1, 1, 0});
    layout->add(w.leftSide, kFillHeight);
    for (QWidget* strip : client->findChildren<SkinPicture*>(QStringLiteral("Image4"), Qt::FindDirectChildrenOnly))
        layout->add(strip, {1, 0, 0, 1});
    layout->add(w.hostTree(), {0, kHostShare, 0, 1});
    layout->add(w.PanelTotal, {kHostShare, 1 - kHostShare, 0, 1});

    auto* pages = new GrowLayout(w.PanelTotal);
    pages->add(w.tabStrip(), kFillWidth);
    pages->add(w.pingPage(), kFill);

    growHostTree(*w.hostTree());
    growPingPage(*w.pingPage());
    widenForTexts(w, more);
}

void letPagesGrow(MainWindow& w) {
    int more = 0;
    for (QWidget* page : std::initializer_list<QWidget*>{w.allPortPage(), w.singlePortPage(), w.servicePage()})
        more = std::max(more, keepInside(page));
    GrowLayout* window = GrowLayout::of(w.centralWidget());
    // The hidden page control stands where the pages are, until it becomes a window.
    window->add(w.netStatSheets(), {kHostShare, 1 - kHostShare, 0, 1});
    GrowLayout* pages = GrowLayout::of(w.PanelTotal);
    for (QWidget* page : std::initializer_list<QWidget*>{w.allPortPage(), w.singlePortPage(), w.servicePage()})
        pages->add(page, kFill);
    growAllPortPage(*w.allPortPage());
    growSinglePortPage(*w.singlePortPage());
    growServicePage(*w.servicePage());
    window->apply();
    widenForTexts(w, more);
}

} // namespace corvane
