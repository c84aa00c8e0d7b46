#include "all_port_page.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

#include "find_computer_animation.h"
#include "image_button.h"
#include "image_button_row.h"

namespace corvane {

AllPortPage::AllPortPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelAllPortScan"), parent) {
    GroupBox6 = makeGroup(QStringLiteral("GroupBox6"), QStringLiteral("All Port"), {4, 2, 526, 80}, this);
    makeCaptionBox(QStringLiteral("PortIPCaption"), QStringLiteral("IP:"), {8, 22, 24, 22}, GroupBox6);
    EdtPortIP = makeEdit(QStringLiteral("EdtPortIP"), {32, 22, 126, 22}, GroupBox6);

    scanButtons = new ImageButtonRow(this);
    struct Spec { ImageButton** slot; const char* name; const char* enter; const char* click;
                  const char* caption; void (AllPortPage::*handler)(); };
    const Spec specs[] = {
        {&ImgAllPortScan, "ImgAllPortScan", "ImgAllPortScanEnter", "ImgAllPortScanClick", "Start",
         &AllPortPage::ImgAllPortScanEnterClick},
        {&ImgAllPortScanStop, "ImgAllPortScanStop", "ImgAllPortScanStopEnter", "ImgAllPortScanStopClick",
         "Stop", &AllPortPage::ImgAllPortScanStopEnterClick},
        {&ImgSaveToFile, "ImgSaveToFile", "ImgSaveToFile_enter", "ImgSaveToFile_click", "Save",
         &AllPortPage::ImgSaveToFile_enterClick},
    };
    int x = 166;
    for (const Spec& s : specs) {
        auto* button = new ImageButton(QString::fromLatin1(s.name), QString::fromLatin1(s.enter),
                                       QString::fromLatin1(s.click), QString::fromLatin1(s.caption), GroupBox6);
        button->move(x, 22);
        x += ImageButton::kWidth + 4;
        connect(button, &ImageButton::clicked, this, s.handler);
        scanButtons->addButton(button);
        *s.slot = button;
    }
    AniScanPort = new FindComputerAnimation(GroupBox6);
    AniScanPort->setObjectName(QStringLiteral("AniScanPort"));
    AniScanPort->setGeometry(352, 25, 16, 16);

    auto check = [this](const char* name, const char* text, bool checked, bool enabled, QRect geometry) {
        auto* box = new QCheckBox(QString::fromLatin1(text), GroupBox6);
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
    ChkOpenPort = check("ChkOpenPort", "Open Port", true, false, {420, 22, 100, 22});
    ChkClosePort = check("ChkClosePort", "Close Port", false, false, {420, 50, 100, 22});

    ChkTcpPort = check("ChkTcpPort", "Tcp Port", true, true, {8, 50, 76, 22});
    EdtOfTCP = progress("EdtOfTCP", {84, 50, 46, 22});
    makeCaptionBox(QStringLiteral("OfTCPCaption"), QStringLiteral("of"), {130, 50, 22, 22}, GroupBox6);
    EdtMaxPortTCP = progress("EdtMaxPortTCP", {152, 50, 46, 22});

    ChkUdpPort = check("ChkUdpPort", "Udp Port", true, true, {214, 50, 76, 22});
    EdtOfUDP = progress("EdtOfUDP", {290, 50, 46, 22});
    makeCaptionBox(QStringLiteral("OfUDPCaption"), QStringLiteral("of"), {336, 50, 22, 22}, GroupBox6);
    EdtMaxPortUDP = progress("EdtMaxPortUDP", {358, 50, 46, 22});

    TcpListView = makeResultList(QStringLiteral("TcpListView"), QStringLiteral("TcpPort"), {4, 86, 262, 248});
    UdpListView = makeResultList(QStringLiteral("UdpListView"), QStringLiteral("UdpPort"), {268, 86, 262, 248});
    connect(TcpListView, &QTreeWidget::itemClicked, this, &AllPortPage::TcpListViewClick);

    scanButtons->addBackground(GroupBox6);
    scanButtons->addBackground(EdtPortIP, true);
}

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
    list->setHeaderLabels({portHeader, QStringLiteral("Desc"), QStringLiteral("Service (Default )")});
    list->setColumnWidth(0, 60);
    list->setColumnWidth(1, 50);
    list->setColumnWidth(2, 300);
    list->header()->setStretchLastSection(false);
    return list;
}

void AllPortPage::FillPortTables() {}

void AllPortPage::ImgAllPortScanEnterClick() {}

void AllPortPage::ImgAllPortScanStopEnterClick() {}

void AllPortPage::ImgSaveToFile_enterClick() {}

void AllPortPage::TcpListViewClick() {}

void AllPortPage::CancelPortScan() {}

} // namespace corvane
