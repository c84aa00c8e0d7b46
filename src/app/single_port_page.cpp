#include "single_port_page.h"

#include "coordinator/coordinator.h"
#include "text_fit.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "image_button.h"
#include "image_button_row.h"
#include "up_down.h"

namespace corvane {

SinglePortPage::SinglePortPage(AppContext& context, QWidget* parent)
    : PagePanel(context, QStringLiteral("PanelSinglePortScan"), parent) {
    GroupBox5 = makeGroup(QStringLiteral("GroupBox5"), tr("Single Port"), {4, 2, 526, 56}, this);
    makeCaptionBox(QStringLiteral("SPortIPCaption"), tr("IP:"), {8, 22, 24, 22}, GroupBox5);
    EdtSPortIP = makeEdit(QStringLiteral("EdtSPortIP"), {32, 22, 150, 22}, GroupBox5);
    makeCaptionBox(QStringLiteral("SPortCaption"), tr("Port:"), {192, 22, 36, 22}, GroupBox5);
    EdtSPort = makeEdit(QStringLiteral("EdtSPort"), {228, 22, 56, 22}, GroupBox5);
    EdtSPort->setText(QStringLiteral("0"));
    UpDownSPort = new UpDown(EdtSPort, 0, 32767, 1, 0, GroupBox5);
    UpDownSPort->setObjectName(QStringLiteral("UpDownSPort"));
    UpDownSPort->setGeometry(284, 22, 14, 22);

    ImgConnect = new ImageButton(QStringLiteral("ImgConnect"), QStringLiteral("ImgConnectEnter"),
                                 QStringLiteral("ImgConnectClick"), tr("Connect"), GroupBox5);
    ImgConnect->move(310, 22);
    connect(ImgConnect, &ImageButton::clicked, this, &SinglePortPage::onConnectPressed);
    connectButtons = new ImageButtonRow(this);
    connectButtons->addButton(ImgConnect);
    connectButtons->addBackground(GroupBox5);
    connectButtons->addBackground(EdtSPortIP);

    MemoSPort = new QPlainTextEdit(this);
    MemoSPort->setAccessibleName(tr("Reply"));
    MemoSPort->setObjectName(QStringLiteral("MemoSPort"));
    MemoSPort->setReadOnly(true);
    MemoSPort->setGeometry(4, 62, 526, 272);
    fitAllRowsToTexts(this);

    // The connection's lines read the box as it is at the moment they are said.
    connect(EdtSPort, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (coordinator_) coordinator_->setSinglePortBox(text.toStdString());
    });
}

void SinglePortPage::onConnectPressed() {
    if (coordinator_) coordinator_->singlePortConnect(EdtSPortIP->text().toStdString(), EdtSPort->text().toStdString());
}

void SinglePortPage::applyReports(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
        if (auto* line = std::get_if<event::SinglePortLine>(&r.event)) {
            connection_ = line->state;
            insertLine(line->text);
        } else if (auto* state = std::get_if<event::SinglePortState>(&r.event)) {
            connection_ = state->state;
        } else if (auto* box = std::get_if<event::SinglePortBox>(&r.event)) {
            EdtSPort->setText(QString::fromStdString(box->text));
        }
    }
}

void SinglePortPage::insertLine(const std::string& text) {
    // Received data is bytes; each byte is one character.
    const QString entry = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    entries_.insert(entries_.begin(), entry);
    // The peer's line ends become the memo's own; the entry's last one would
    // only leave an empty line under it.
    QString shown = entry;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    QTextCursor top(MemoSPort->document());
    top.movePosition(QTextCursor::Start);
    top.insertText(entries_.size() == 1 ? shown : shown + QLatin1Char('\n'));
}

} // namespace corvane
