#include "host_options_layout.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>

#include "image_button.h"
#include "image_button_row.h"
#include "skin.h"
#include "skin_picture.h"
#include "window_placement.h"

namespace corvane {

namespace {

constexpr int kTitleHeight = 28;
constexpr int kBottomStrip = 8;
constexpr int kSideStrip = 6;
constexpr int kGroupWidth = 226;
constexpr int kGroupHeight = 176;
constexpr int kRowTop = 28;
constexpr int kRowPitch = 18;
constexpr int kEditLeft = 74;
constexpr int kAlpha = 240;

const char* const kStyle = R"(
HostOptionsDialog { background: #ffffff; }
QGroupBox, QFrame#GroupEmail_1, QFrame#GroupEmail_2 {
    border: 1px solid #a7b6d2; border-radius: 4px; background: #f7f9fd; }
QGroupBox { margin-top: 7px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #1b2a59; }
QLabel { color: #1b2a59; }
QLabel#LblSending_1, QLabel#LblSending_2 { color: #124aa8; font-style: italic; }
QLabel:disabled { color: #8a93a6; }
QLineEdit { border: 1px solid #a7b6d2; background: #ffffff; padding: 0 2px; }
QLineEdit:disabled { background: #eceff5; color: #8a93a6; }
QComboBox { border: 1px solid #a7b6d2; background: #ffffff; padding: 0 2px; color: #1b2a59; }
QComboBox:disabled { background: #eceff5; color: #8a93a6; }
)";

struct Service {
    const char* name;
    const char* port;
};
constexpr Service kServices[] = {{"ECHO", "7"}, {"FTP", "21"},  {"SSH", "22"}, {"TELNET", "23"},
                                 {"SMTP", "25"}, {"DNS", "53"}, {"WWW", "80"}, {"POP3", "110"}};

} // namespace

void HostOptionsLayout::buildLayout(QDialog* dialog, QObject* inputFilter) {
    dialog->setObjectName(QStringLiteral("VFrm"));
    dialog->setWindowTitle(tr("Options"));
    dialog->setModal(true);
    dialog->setFont(uiFont());
    dialog->setStyleSheet(QString::fromLatin1(kStyle));
    dialog->setAttribute(Qt::WA_StyledBackground);
    dialog->setFixedSize(kClientWidth, kClientHeight);

    buildFrame(dialog, inputFilter);
    buildModeColumn(dialog);
    buildGroup(dialog, inputFilter, 0, 182);
    buildGroup(dialog, inputFilter, 1, 182 + kGroupWidth + 6);
    buildButtons(dialog);
}

void HostOptionsLayout::placeOnScreen(QDialog* dialog) {
    QWidget* parent = dialog->parentWidget();
    QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (s) dialog->move(windowPlacement(s->geometry().size(), dialog->size()));
    // The outline: a rectangle whose corners are cut by ellipses of 2 by 2.
    const QRect r = dialog->rect();
    QRegion outline(r);
    for (QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()})
        outline -= QRegion(corner.x(), corner.y(), 1, 1);
    dialog->setMask(outline);
    dialog->setWindowOpacity(kAlpha / 255.0);
}

void HostOptionsLayout::buildFrame(QDialog* dialog, QObject* inputFilter) {
    const SkinFrame frame = buildSkinFrame(dialog, kClientWidth, kClientHeight, kTitleHeight, kBottomStrip, kSideStrip);
    titleStrip = frame.title;
    bottomStrip = frame.bottom;
    leftSide = frame.left;
    rightSide = frame.right;

    Label1 = new QLabel(tr("Options"), dialog);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = uiBoldFont();
    title.setPointSizeF(10.5); // 14 pixels at 96 dpi
    Label1->setFont(title);
    Label1->setGeometry(12, 2, 200, 22);
    // The title drags the window.
    for (QWidget* w : {static_cast<QWidget*>(titleStrip), static_cast<QWidget*>(Label1)}) {
        w->setCursor(Qt::SizeAllCursor);
        w->installEventFilter(inputFilter);
    }
}

void HostOptionsLayout::buildModeColumn(QDialog* dialog) {
    auto* mode = new QGroupBox(tr("Mode"), dialog);
    mode->setObjectName(QStringLiteral("GroupMode"));
    mode->setGeometry(10, kTitleHeight + 2, 166, kClientHeight - kTitleHeight - kBottomStrip - 6);

    auto radio = [mode](const char* name, const char* caption, const char* hint, int y) {
        auto* r = new QRadioButton(tr(caption), mode);
        r->setObjectName(QString::fromLatin1(name));
        r->setToolTip(tr(hint));
        r->setGeometry(6, y, 158, 18);
        return r;
    };
    RdoPing = radio("RdoPing", QT_TR_NOOP("Ping"),
                    QT_TR_NOOP("Ping:success  IP:available. Ping:failure  IP:no available."), 16);
    RdoScanPort = radio("RdoScanPort", QT_TR_NOOP("Scan Port (S)"),
                        QT_TR_NOOP("Scan Port:success IP:available. Scan Port:failure IP:no available."), 35);
    RdoPingScanPort = radio("RdoPingScanPort", QT_TR_NOOP("Ping and Scan Port (A)"),
                            QT_TR_NOOP("Ping:failure  then the port is scanned. Only when the port scan fails "
                                       "too  IP:no available."),
                            54);
    RdoPing->setChecked(true);

    auto* portLabel = new QLabel(tr("Port:"), mode);
    portLabel->setGeometry(8, 78, 34, 20);
    EdtPort = new QSpinBox(mode);
    EdtPort->setObjectName(QStringLiteral("EdtPort"));
    EdtPort->setRange(0, 65535);
    EdtPort->setValue(0);
    EdtPort->setGeometry(46, 78, 80, 20);
    if (QLineEdit* line = EdtPort->findChild<QLineEdit*>()) line->setMaxLength(5);
    portLabel->setBuddy(EdtPort);

    ListBox1 = new QListWidget(mode);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setAccessibleName(tr("Services"));
    ListBox1->setGeometry(8, 103, 150, mode->height() - 111);
    ListBox2 = new QListWidget(mode);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->hide();
    for (const Service& s : kServices) {
        ListBox1->addItem(QString::fromLatin1(s.name));
        ListBox2->addItem(QString::fromLatin1(s.port));
    }
    // A new dialog shows the Ping mode: no port.
    EdtPort->setEnabled(false);
    ListBox1->setEnabled(false);
}

void HostOptionsLayout::buildGroup(QDialog* dialog, QObject* inputFilter, int index, int x) {
    Group& g = groups[index];
    const QString n = QString::number(index + 1);
    auto named = [&n](const char* stem) { return QString::fromLatin1(stem) + QLatin1Char('_') + n; };

    auto* box = new QFrame(dialog);
    box->setObjectName(named("GroupEmail"));
    box->setGeometry(x, kTitleHeight + 4, kGroupWidth, kGroupHeight);
    g.box = box;

    // Numbered, so a message can say which of the two columns it means.
    g.ChkEmail = new QCheckBox(tr("Email alert %1").arg(n), box);
    g.ChkEmail->setObjectName(named("ChkEmail"));
    g.ChkEmail->setGeometry(8, 5, 120, 18);
    QFont bold = uiBoldFont();
    g.ChkEmail->setFont(bold);

    // The pictures' names differ in case between the two groups.
    const QString test = named("ImgTestemail");
    g.ImgTestemail = new ImageButton(test, test + (index == 0 ? QStringLiteral("_enter") : QStringLiteral("_Enter")),
                                     test + (index == 0 ? QStringLiteral("_click") : QStringLiteral("_Click")),
                                     tr("Test"), box);
    g.ImgTestemail->move(kGroupWidth - ImageButton::kWidth - 6, 3);
    g.ImgTestemail->setToolTip(tr("Send a test mail"));
    g.testRow = new ImageButtonRow(dialog);
    g.testRow->addButton(g.ImgTestemail);

    g.LblSending = new QLabel(tr("Sending..."), box);
    g.LblSending->setObjectName(named("LblSending"));
    g.LblSending->setGeometry(kGroupWidth - 110, 5, 104, 18);
    g.LblSending->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g.LblSending->hide();

    int row = 0;
    // The boxes start a few pixels after the widest caption ("Smtp Host:"
    // touched its box in the desktop font).
    int editLeft = kEditLeft;
    for (const char* label :
         {QT_TR_NOOP("Smtp Host:"), QT_TR_NOOP("Smtp Port:"), QT_TR_NOOP("Password:"), QT_TR_NOOP("Message:")})
        editLeft = std::max(editLeft, 8 + box->fontMetrics().horizontalAdvance(tr(label)) + 6);
    auto edit = [&](const char* stem, const char* label, const char* hint, int width = 0) {
        const int y = kRowTop + row++ * kRowPitch;
        auto* caption = new QLabel(tr(label), box);
        caption->setGeometry(8, y, editLeft - 8, 17);
        auto* e = new QLineEdit(box);
        e->setObjectName(named(stem));
        e->setGeometry(editLeft, y, width ? width : kGroupWidth - editLeft - 8, 17);
        if (hint) e->setToolTip(tr(hint));
        // The caption without its colon names the box in messages.
        e->setAccessibleName(tr(label).remove(QLatin1Char(':')));
        return e;
    };
    g.EdtFailure = edit("EdtFailure", QT_TR_NOOP("Failure:"), nullptr, 40);
    auto* times = new QLabel(tr("times"), box);
    times->setGeometry(editLeft + 46, g.EdtFailure->y(), 40, 17);
    g.EdtSmtpHost = edit("EdtSmtpHost", QT_TR_NOOP("Smtp Host:"), QT_TR_NOOP("Example:smtp.example.com or 192.0.2.25"));
    g.EdtSmtpPort = edit("EdtSmtpPort", QT_TR_NOOP("Smtp Port:"), nullptr, 50);
    g.EdtUserID = edit("EdtUserID", QT_TR_NOOP("UserID:"), QT_TR_NOOP("Sender's mailbox, Example:ops@example.com"));
    g.EdtPassword = edit("EdtPassword", QT_TR_NOOP("Password:"), nullptr);
    g.EdtSendTo = edit("EdtSendTo", QT_TR_NOOP("Send To:"), QT_TR_NOOP("Recipient's mailbox, Example:admin@example.com"));
    g.EdtSubject = edit("EdtSubject", QT_TR_NOOP("Subject:"), QT_TR_NOOP("Example:server error"));
    g.EdtMessage = edit("EdtMessage", QT_TR_NOOP("Message:"), QT_TR_NOOP("Email content"));

    // Beside the port, which the choice usually goes with (587, 465).
    g.CboSecurity = new QComboBox(box);
    g.CboSecurity->setObjectName(named("CboSecurity"));
    g.CboSecurity->addItem(tr("No TLS"), QStringLiteral("none"));
    g.CboSecurity->addItem(QStringLiteral("STARTTLS"), QStringLiteral("starttls"));
    g.CboSecurity->addItem(QStringLiteral("TLS"), QStringLiteral("tls"));
    g.CboSecurity->setGeometry(g.EdtSmtpPort->x() + g.EdtSmtpPort->width() + 6, g.EdtSmtpPort->y(),
                               kGroupWidth - 8 - (g.EdtSmtpPort->x() + g.EdtSmtpPort->width() + 6), 17);
    g.CboSecurity->setToolTip(tr(
        "No TLS: a plain session. STARTTLS: the session turns secure after it starts (usually port 587). "
        "TLS: secure from the first byte (usually port 465). The server's certificate and name are always "
        "checked against the system's trusted certificates."));

    g.EdtFailure->setMaxLength(4);
    // Keys are filtered by `inputFilter`; this also keeps pasted text to digits.
    g.EdtFailure->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), g.EdtFailure));
    g.EdtFailure->installEventFilter(inputFilter);
    g.EdtSmtpPort->setText(QStringLiteral("25"));
    g.EdtPassword->setEchoMode(QLineEdit::Password);
}

void HostOptionsLayout::buildButtons(QDialog* dialog) {
    const int y = kTitleHeight + 4 + kGroupHeight + 4;
    ImgExit = new ImageButton(QStringLiteral("ImgExit"), QStringLiteral("ImgExitEnter"), QStringLiteral("ImgExitClick"),
                              tr("Exit"), dialog);
    ImgExit->move(kClientWidth - kSideStrip - 4 - ImageButton::kWidth, y);
    ImgOK = new ImageButton(QStringLiteral("ImgOK"), QStringLiteral("ImgOKEnter"), QStringLiteral("ImgOKClick"),
                            tr("OK"), dialog);
    ImgOK->move(ImgExit->x() - 6 - ImageButton::kWidth, y);
    okRow = new ImageButtonRow(dialog);
    okRow->addButton(ImgOK);
    okRow->addButton(ImgExit);
    buildHostChoices(dialog, y);

    // The dialog's background ends every hover (FormMouseMove).
    std::vector<QWidget*> backgrounds{dialog, titleStrip, bottomStrip, leftSide, rightSide, Label1,
                                      dialog->findChild<QWidget*>(QStringLiteral("GroupMode"))};
    for (const Group& g : groups) backgrounds.push_back(g.box);
    for (QWidget* w : hostChoiceLabels) backgrounds.push_back(w);
    backgrounds.push_back(ChkRecovery);
    for (QWidget* w : backgrounds) {
        okRow->addBackground(w);
        for (const Group& g : groups) g.testRow->addBackground(w);
    }
}

void HostOptionsLayout::buildHostChoices(QDialog* dialog, int y) {
    const int x = groups[0].box->x() + 2;
    ChkRecovery = new QCheckBox(tr("Recovery mail"), dialog);
    ChkRecovery->setObjectName(QStringLiteral("ChkRecovery"));
    ChkRecovery->setGeometry(x, y + 2, 120, 18);
    ChkRecovery->setToolTip(tr("When this host answers again after an alert mail went out, "
                                           "send a mail through each alert that is on."));
    auto* interval = new QLabel(tr("Alert at most every"), dialog);
    interval->setObjectName(QStringLiteral("HostChoice"));
    // Right-aligned, ending a few pixels before its box, however wide the font makes it.
    interval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Never under the Recovery box: a longer text pushes the box and "min" along.
    const int intervalWidth = std::max(108, interval->fontMetrics().horizontalAdvance(interval->text()) + 2);
    const int intervalLeft = std::max(x + 236 - intervalWidth, x + 124);
    interval->setGeometry(intervalLeft, y + 2, intervalWidth, 18);
    const int boxLeft = intervalLeft + intervalWidth + 4;
    EdtMinInterval = new QLineEdit(dialog);
    EdtMinInterval->setObjectName(QStringLiteral("EdtMinInterval"));
    EdtMinInterval->setGeometry(boxLeft, y + 3, 36, 17);
    interval->setBuddy(EdtMinInterval);
    EdtMinInterval->setMaxLength(4);
    EdtMinInterval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtMinInterval));
    EdtMinInterval->setToolTip(tr("The least time between two alert mails of this host; "
                                              "blank or 0: a mail at every threshold."));
    auto* minutes = new QLabel(tr("min"), dialog);
    minutes->setObjectName(QStringLiteral("HostChoice"));
    minutes->setGeometry(boxLeft + 40, y + 2, 26, 18);
    // OK and Exit stay after them (the dialog widens for longer texts, see text_fit.h).
    if (const int overlap = minutes->x() + minutes->width() + 6 - ImgOK->x(); overlap > 0)
        for (QWidget* button : {static_cast<QWidget*>(ImgOK), static_cast<QWidget*>(ImgExit)})
            button->move(button->x() + overlap, button->y());
    hostChoiceLabels = {interval, minutes};
}

} // namespace corvane
