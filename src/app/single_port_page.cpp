#include "single_port_page.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "image_button.h"
#include "image_button_row.h"
#include "up_down.h"

namespace corvane {

SinglePortPage::SinglePortPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelSinglePortScan"), parent) {
    GroupBox5 = makeGroup(QStringLiteral("GroupBox5"), QStringLiteral("Single Port"), {4, 2, 526, 56}, this);
    makeCaptionBox(QStringLiteral("SPortIPCaption"), QStringLiteral("IP:"), {8, 22, 24, 22}, GroupBox5);
    EdtSPortIP = makeEdit(QStringLiteral("EdtSPortIP"), {32, 22, 150, 22}, GroupBox5);
    makeCaptionBox(QStringLiteral("SPortCaption"), QStringLiteral("Port:"), {192, 22, 36, 22}, GroupBox5);
    EdtSPort = makeEdit(QStringLiteral("EdtSPort"), {228, 22, 56, 22}, GroupBox5);
    EdtSPort->setText(QStringLiteral("0"));
    UpDownSPort = new UpDown(EdtSPort, 0, 32767, 1, 0, GroupBox5);
    UpDownSPort->setObjectName(QStringLiteral("UpDownSPort"));
    UpDownSPort->setGeometry(284, 22, 14, 22);

    ImgConnect = new ImageButton(QStringLiteral("ImgConnect"), QStringLiteral("ImgConnectEnter"),
                                 QStringLiteral("ImgConnectClick"), QStringLiteral("Connect"), GroupBox5);
    ImgConnect->move(310, 22);
    connect(ImgConnect, &ImageButton::clicked, this, &SinglePortPage::ImgConnectEnterClick);
    connectButtons = new ImageButtonRow(this);
    connectButtons->addButton(ImgConnect);
    connectButtons->addBackground(GroupBox5);
    connectButtons->addBackground(EdtSPortIP);

    MemoSPort = new QPlainTextEdit(this);
    MemoSPort->setObjectName(QStringLiteral("MemoSPort"));
    MemoSPort->setReadOnly(true);
    MemoSPort->setGeometry(4, 62, 526, 272);
}

void SinglePortPage::ImgConnectEnterClick() {}

} // namespace corvane
