#include "v_frm.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QTreeWidgetItem>
#include <QWindow>

#include "monitor/alert_settings.h"
#include "host_tree.h"
#include "image_button.h"
#include "image_button_row.h"
#include "mail/mail_errors.h"
#include "mail/mox_msg.h"
#include "mail/mox_smtp.h"
#include "ping_frm.h"
#include "coordinator/coordinator.h"
#include "platform/settings_store.h"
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
TVFrm { background: #ffffff; }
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

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

std::string str(const QLineEdit* edit) { return edit->text().toStdString(); }

} // namespace

TVFrm::TVFrm(AppContext& context, const QString& host, HostOptionsLinks links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), context_(context), host_(host),
      links_(std::move(links)) {
    setObjectName(QStringLiteral("VFrm"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);
    setFont(uiFont());
    setStyleSheet(QString::fromLatin1(kStyle));
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(kClientWidth, kClientHeight);

    buildFrame();
    buildModeColumn();
    buildGroup(0, 182);
    buildGroup(1, 182 + kGroupWidth + 6);
    buildButtons();
    FormCreate();
}

TVFrm::~TVFrm() = default;

void TVFrm::buildFrame() {
    const SkinFrame frame = buildSkinFrame(this, kClientWidth, kClientHeight, kTitleHeight, kBottomStrip, kSideStrip);
    Image1 = frame.title;
    Image2 = frame.bottom;
    Image3 = frame.left;
    Image4 = frame.right;

    Label1 = new QLabel(QStringLiteral("Options"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = uiBoldFont();
    title.setPixelSize(14);
    Label1->setFont(title);
    Label1->setGeometry(12, 2, 200, 22);
    for (QWidget* w : {static_cast<QWidget*>(Image1), static_cast<QWidget*>(Label1)}) {
        w->setCursor(Qt::SizeAllCursor);
        w->installEventFilter(this);
    }
}

void TVFrm::buildModeColumn() {
    auto* mode = new QGroupBox(QStringLiteral("Mode"), this);
    mode->setObjectName(QStringLiteral("GroupMode"));
    mode->setGeometry(10, kTitleHeight + 2, 166, kClientHeight - kTitleHeight - kBottomStrip - 6);

    auto radio = [mode](const char* name, const char* caption, const char* hint, int y) {
        auto* r = new QRadioButton(QString::fromLatin1(caption), mode);
        r->setObjectName(QString::fromLatin1(name));
        r->setToolTip(QString::fromLatin1(hint));
        r->setGeometry(6, y, 158, 18);
        return r;
    };
    RdoPing = radio("RdoPing", "Ping", "Ping:success  IP:available. Ping:failure  IP:no available.", 16);
    RdoScanPort = radio("RdoScanPort", "Scan Port (S)",
                        "Scan Port:success IP:available. Scan Port:failure IP:no available.", 35);
    RdoPingScanPort = radio("RdoPingScanPort", "Ping and Scan Port (A)",
                            "Ping:failure  then the port is scanned. Only when the port scan fails "
                            "too  IP:no available.",
                            54);
    RdoPing->setChecked(true);
    connect(RdoPing, &QRadioButton::toggled, this, &TVFrm::RdoPingClick);
    connect(RdoScanPort, &QRadioButton::toggled, this, &TVFrm::RdoScanPortClick);
    connect(RdoPingScanPort, &QRadioButton::toggled, this, &TVFrm::RdoPingScanPortClick);

    auto* portLabel = new QLabel(QStringLiteral("Port:"), mode);
    portLabel->setGeometry(8, 78, 34, 20);
    EdtPort = new QSpinBox(mode);
    EdtPort->setObjectName(QStringLiteral("EdtPort"));
    EdtPort->setRange(0, 65535);
    EdtPort->setValue(0);
    EdtPort->setGeometry(46, 78, 80, 20);
    if (QLineEdit* line = EdtPort->findChild<QLineEdit*>()) line->setMaxLength(5);

    ListBox1 = new QListWidget(mode);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(8, 103, 150, mode->height() - 111);
    ListBox2 = new QListWidget(mode);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->hide();
    for (const Service& s : kServices) {
        ListBox1->addItem(QString::fromLatin1(s.name));
        ListBox2->addItem(QString::fromLatin1(s.port));
    }
    connect(ListBox1, &QListWidget::itemClicked, this, &TVFrm::ListBox1Click);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TVFrm::ListBox1Click);
    // A new dialog shows the Ping mode: no port.
    EdtPort->setEnabled(false);
    ListBox1->setEnabled(false);
}

void TVFrm::buildGroup(int index, int x) {
    Group& g = groups[index];
    const QString n = QString::number(index + 1);
    auto named = [&n](const char* stem) { return QString::fromLatin1(stem) + QLatin1Char('_') + n; };

    auto* box = new QFrame(this);
    box->setObjectName(named("GroupEmail"));
    box->setGeometry(x, kTitleHeight + 4, kGroupWidth, kGroupHeight);
    g.box = box;

    g.ChkEmail = new QCheckBox(QStringLiteral("Email alert"), box);
    g.ChkEmail->setObjectName(named("ChkEmail"));
    g.ChkEmail->setGeometry(8, 5, 110, 18);
    QFont bold = uiBoldFont();
    g.ChkEmail->setFont(bold);

    // The pictures' names differ in case between the two groups.
    const QString test = named("ImgTestemail");
    g.ImgTestemail = new ImageButton(test, test + (index == 0 ? QStringLiteral("_enter") : QStringLiteral("_Enter")),
                                     test + (index == 0 ? QStringLiteral("_click") : QStringLiteral("_Click")),
                                     QStringLiteral("Test"), box);
    g.ImgTestemail->move(kGroupWidth - ImageButton::kWidth - 6, 3);
    g.ImgTestemail->setToolTip(QStringLiteral("Send a test mail"));
    g.testRow = new ImageButtonRow(this);
    g.testRow->addButton(g.ImgTestemail);

    g.LblSending = new QLabel(QStringLiteral("Sending..."), box);
    g.LblSending->setObjectName(named("LblSending"));
    g.LblSending->setGeometry(kGroupWidth - 110, 5, 104, 18);
    g.LblSending->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g.LblSending->hide();

    int row = 0;
    // The boxes start a few pixels after the widest caption ("Smtp Host:"
    // touched its box in the desktop font).
    int editLeft = kEditLeft;
    for (const char* label : {"Smtp Host:", "Smtp Port:", "Password:", "Message:"})
        editLeft = std::max(editLeft, 8 + box->fontMetrics().horizontalAdvance(QString::fromLatin1(label)) + 6);
    auto edit = [&](const char* stem, const char* label, const char* hint, int width = 0) {
        const int y = kRowTop + row++ * kRowPitch;
        auto* caption = new QLabel(QString::fromLatin1(label), box);
        caption->setGeometry(8, y, editLeft - 8, 17);
        auto* e = new QLineEdit(box);
        e->setObjectName(named(stem));
        e->setGeometry(editLeft, y, width ? width : kGroupWidth - editLeft - 8, 17);
        if (hint) e->setToolTip(QString::fromLatin1(hint));
        return e;
    };
    g.EdtFailure = edit("EdtFailure", "Failure:", nullptr, 40);
    auto* times = new QLabel(QStringLiteral("times"), box);
    times->setGeometry(editLeft + 46, g.EdtFailure->y(), 40, 17);
    g.EdtSmtpHost = edit("EdtSmtpHost", "Smtp Host:", "Example:smtp.example.com or 192.0.2.25");
    g.EdtSmtpPort = edit("EdtSmtpPort", "Smtp Port:", nullptr, 50);
    g.EdtUserID = edit("EdtUserID", "UserID:", "Sender's mailbox, Example:ops@example.com");
    g.EdtPassword = edit("EdtPassword", "Password:", nullptr);
    g.EdtSendTo = edit("EdtSendTo", "Send To:", "Recipient's mailbox, Example:admin@example.com");
    g.EdtSubject = edit("EdtSubject", "Subject:", "Example:server error");
    g.EdtMessage = edit("EdtMessage", "Message:", "Email content");

    // Beside the port, which the choice usually goes with (587, 465).
    g.CboSecurity = new QComboBox(box);
    g.CboSecurity->setObjectName(named("CboSecurity"));
    g.CboSecurity->addItem(QStringLiteral("No TLS"), QStringLiteral("none"));
    g.CboSecurity->addItem(QStringLiteral("STARTTLS"), QStringLiteral("starttls"));
    g.CboSecurity->addItem(QStringLiteral("TLS"), QStringLiteral("tls"));
    g.CboSecurity->setGeometry(g.EdtSmtpPort->x() + g.EdtSmtpPort->width() + 6, g.EdtSmtpPort->y(),
                               kGroupWidth - 8 - (g.EdtSmtpPort->x() + g.EdtSmtpPort->width() + 6), 17);
    g.CboSecurity->setToolTip(QStringLiteral(
        "No TLS: a plain session. STARTTLS: the session turns secure after it starts (usually port 587). "
        "TLS: secure from the first byte (usually port 465). The server's certificate and name are always "
        "checked against the system's trusted certificates."));

    g.EdtFailure->setMaxLength(4);
    // Keys are filtered in eventFilter; this also keeps pasted text to digits.
    g.EdtFailure->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), g.EdtFailure));
    g.EdtFailure->installEventFilter(this);
    g.EdtSmtpPort->setText(QStringLiteral("25"));
    g.EdtPassword->setEchoMode(QLineEdit::Password);

    g.smtp = std::make_unique<TMoxSMTP>();
    g.smtp->Port = "25";
    g.smtp->SendProgressStep = 2;
    g.smtp->TimeOut = 60000;
    g.msg = std::make_unique<TMoxMsg>();

    if (index == 0) {
        connect(g.ChkEmail, &QCheckBox::clicked, this, &TVFrm::ChkEmail_1Click);
        connect(g.EdtFailure, &QLineEdit::textChanged, this, &TVFrm::EdtFailure_1Change);
        connect(g.EdtUserID, &QLineEdit::textChanged, this, &TVFrm::EdtUserID_1Change);
        connect(g.ImgTestemail, &ImageButton::clicked, this, &TVFrm::ImgTestemail_1_enterClick);
    } else {
        connect(g.ChkEmail, &QCheckBox::clicked, this, &TVFrm::ChkEmail_2Click);
        connect(g.EdtFailure, &QLineEdit::textChanged, this, &TVFrm::EdtFailure_2Change);
        connect(g.EdtUserID, &QLineEdit::textChanged, this, &TVFrm::EdtUserID_2Change);
        connect(g.ImgTestemail, &ImageButton::clicked, this, &TVFrm::ImgTestemail_2_EnterClick);
    }
}

void TVFrm::buildButtons() {
    const int y = kTitleHeight + 4 + kGroupHeight + 4;
    ImgExit = new ImageButton(QStringLiteral("ImgExit"), QStringLiteral("ImgExitEnter"), QStringLiteral("ImgExitClick"),
                              QStringLiteral("Exit"), this);
    ImgExit->move(kClientWidth - kSideStrip - 4 - ImageButton::kWidth, y);
    ImgOK = new ImageButton(QStringLiteral("ImgOK"), QStringLiteral("ImgOKEnter"), QStringLiteral("ImgOKClick"),
                            QStringLiteral("OK"), this);
    ImgOK->move(ImgExit->x() - 6 - ImageButton::kWidth, y);
    okRow = new ImageButtonRow(this);
    okRow->addButton(ImgOK);
    okRow->addButton(ImgExit);
    buildHostChoices(y);
    connect(ImgOK, &ImageButton::clicked, this, &TVFrm::ImgOKEnterClick);
    connect(ImgExit, &ImageButton::clicked, this, &TVFrm::ImgExitEnterClick);

    // The dialog's background ends every hover (FormMouseMove).
    std::vector<QWidget*> backgrounds{this, Image1, Image2, Image3, Image4, Label1, findChild<QWidget*>(QStringLiteral("GroupMode"))};
    for (const Group& g : groups) backgrounds.push_back(g.box);
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("HostChoice"), Qt::FindDirectChildrenOnly))
        backgrounds.push_back(w);
    backgrounds.push_back(ChkRecovery);
    for (QWidget* w : backgrounds) {
        okRow->addBackground(w);
        for (const Group& g : groups) g.testRow->addBackground(w);
    }
}

void TVFrm::buildHostChoices(int y) {
    const int x = groups[0].box->x() + 2;
    ChkRecovery = new QCheckBox(QStringLiteral("Recovery mail"), this);
    ChkRecovery->setObjectName(QStringLiteral("ChkRecovery"));
    ChkRecovery->setGeometry(x, y + 2, 120, 18);
    ChkRecovery->setToolTip(QStringLiteral("When this host answers again after an alert mail went out, "
                                           "send a mail through each alert that is on."));
    auto* interval = new QLabel(QStringLiteral("Alert at most every"), this);
    interval->setObjectName(QStringLiteral("HostChoice"));
    // Right-aligned, ending a few pixels before its box, however wide the font makes it.
    interval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int intervalWidth = std::max(108, interval->fontMetrics().horizontalAdvance(interval->text()) + 2);
    interval->setGeometry(x + 236 - intervalWidth, y + 2, intervalWidth, 18);
    EdtMinInterval = new QLineEdit(this);
    EdtMinInterval->setObjectName(QStringLiteral("EdtMinInterval"));
    EdtMinInterval->setGeometry(x + 240, y + 3, 36, 17);
    EdtMinInterval->setMaxLength(4);
    EdtMinInterval->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EdtMinInterval));
    EdtMinInterval->setToolTip(QStringLiteral("The least time between two alert mails of this host; "
                                              "blank or 0: a mail at every threshold."));
    auto* minutes = new QLabel(QStringLiteral("min"), this);
    minutes->setObjectName(QStringLiteral("HostChoice"));
    minutes->setGeometry(x + 280, y + 2, 26, 18);
}

void TVFrm::FormCreate() {
    QScreen* s = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (s) move(windowPlacement(s->geometry().size(), size()));
    // The outline: a rectangle whose corners are cut by ellipses of 2 by 2.
    QRegion outline(rect());
    for (QPoint corner : {rect().topLeft(), rect().topRight(), rect().bottomLeft(), rect().bottomRight()})
        outline -= QRegion(corner.x(), corner.y(), 1, 1);
    setMask(outline);
    setWindowOpacity(kAlpha / 255.0);

    // Stopped before any setting is read, so the pass runner never sees
    // what this dialog is about to change.
    if (links_.monitorRunning && links_.monitorRunning()) {
        if (links_.stopAll) links_.stopAll();
        RestartMonitorOnClose = true;
    }

    HostAlertSettings settings(context_.settings, host_.toStdString());
    bool loaded[2] = {false, false};
    if (settings.exists()) {
        for (int i = 0; i < 2; ++i) {
            AlertConfiguration c;
            if (!settings.load(i + 1, c)) continue;
            Group& g = groups[i];
            switchGroup(i, true);
            g.EdtFailure->setText(QString::fromStdString(c.failure));
            g.EdtSmtpHost->setText(QString::fromStdString(c.smtpHost));
            g.EdtSmtpPort->setText(QString::fromStdString(c.smtpPort));
            // UserID copies itself into Send To; the stored Send To follows.
            g.EdtUserID->setText(QString::fromStdString(c.userId));
            g.EdtSendTo->setText(QString::fromStdString(c.sendTo));
            g.EdtPassword->setText(QString::fromStdString(c.password));
            g.EdtSubject->setText(QString::fromStdString(c.subject));
            g.EdtMessage->setText(QString::fromStdString(c.message));
            const int security = g.CboSecurity->findData(QString::fromStdString(c.security));
            g.CboSecurity->setCurrentIndex(security < 0 ? 0 : security);
            loaded[i] = true;
        }
        const HostAlertChoices choices = settings.choices();
        ChkRecovery->setChecked(choices.recoveryMail);
        EdtMinInterval->setText(QString::fromStdString(choices.minInterval));
    }
    for (int i = 0; i < 2; ++i)
        if (!loaded[i]) switchGroup(i, false);
}

void TVFrm::prepareMode(const std::optional<QString>& modeText) {
    if (!modeText) {
        RdoPing->setChecked(true);
        EdtPort->setEnabled(false);
        ListBox1->setEnabled(false);
        return;
    }
    EdtPort->setEnabled(true);
    ListBox1->setEnabled(true);
    bool ok = false;
    const int port = modeText->mid(2).toInt(&ok);
    EdtPort->setValue(ok ? port : 0);
    if (modeText->startsWith(QLatin1Char('S')))
        RdoScanPort->setChecked(true);
    else if (modeText->startsWith(QLatin1Char('A')))
        RdoPingScanPort->setChecked(true);
}

void TVFrm::open(TPingFrm& form, QTreeWidgetItem* hostEntry) {
    if (!hostEntry || HostTree::nodeLevel(hostEntry) != 1) return;
    Coordinator& jobs = form.coordinator();
    HostTree* tree = form.hostTree();
    HostOptionsLinks links{[&jobs] { return jobs.monitorActive(); },
                           [&jobs] { jobs.applyStops(Action::HostOptionsOpen); }, [&jobs] { jobs.pingAll(); },
                           [tree] { tree->LoadHostTree(); }};
    try {
        TVFrm dialog(form.context(), hostEntry->text(0), std::move(links), &form);
        std::optional<QString> mode;
        if (hostEntry->childCount() > 0) mode = hostEntry->child(0)->text(0);
        dialog.prepareMode(mode);
        // OK rebuilds the tree, so the entry is not touched after this.
        dialog.exec();
    } catch (const std::exception&) {
        // A failure while preparing or showing the dialog is ignored.
    }
}

void TVFrm::RdoPingClick() {
    if (!RdoPing->isChecked()) return;
    EdtPort->setEnabled(false);
    ListBox1->setEnabled(false);
}

void TVFrm::RdoScanPortClick() {
    if (!RdoScanPort->isChecked()) return;
    EdtPort->setEnabled(true);
    ListBox1->setEnabled(true);
}

void TVFrm::RdoPingScanPortClick() {
    if (!RdoPingScanPort->isChecked()) return;
    EdtPort->setEnabled(true);
    ListBox1->setEnabled(true);
}

void TVFrm::ListBox1Click() {
    const int row = ListBox1->currentRow();
    if (row < 0 || !ListBox1->currentItem() || !ListBox1->currentItem()->isSelected()) return;
    if (QListWidgetItem* port = ListBox2->item(row)) EdtPort->setValue(port->text().toInt());
}

void TVFrm::switchGroup(int index, bool on) {
    Group& g = groups[index];
    g.ChkEmail->setChecked(on);
    for (QLineEdit* e : {g.EdtFailure, g.EdtSmtpHost, g.EdtSmtpPort, g.EdtUserID, g.EdtPassword, g.EdtSendTo,
                         g.EdtSubject, g.EdtMessage})
        e->setEnabled(on);
    g.CboSecurity->setEnabled(on);
    // The host's choices live in its alert key: only while an alert is on.
    const bool anyOn = groups[0].ChkEmail->isChecked() || groups[1].ChkEmail->isChecked();
    ChkRecovery->setEnabled(anyOn);
    EdtMinInterval->setEnabled(anyOn);
    for (QWidget* w : findChildren<QWidget*>(QStringLiteral("HostChoice"), Qt::FindDirectChildrenOnly))
        w->setEnabled(anyOn);
    g.ImgTestemail->setVisible(on);
    g.ImgTestemail->showNormal();
}

void TVFrm::ChkEmail_1Click() { switchGroup(0, groups[0].ChkEmail->isChecked()); }
void TVFrm::ChkEmail_2Click() { switchGroup(1, groups[1].ChkEmail->isChecked()); }

void TVFrm::mirrorFailure(int from) {
    const QString text = groups[from].EdtFailure->text();
    QLineEdit* other = groups[1 - from].EdtFailure;
    // Alerting reads one threshold per host: the two boxes stay equal.
    if (!blank(text) && other->text() != text) other->setText(text);
}

void TVFrm::EdtFailure_1Change() { mirrorFailure(0); }
void TVFrm::EdtFailure_2Change() { mirrorFailure(1); }
void TVFrm::EdtUserID_1Change() { groups[0].EdtSendTo->setText(groups[0].EdtUserID->text()); }
void TVFrm::EdtUserID_2Change() { groups[1].EdtSendTo->setText(groups[1].EdtUserID->text()); }

bool TVFrm::checkGroup(int index) {
    const Group& g = groups[index];
    for (QLineEdit* e : {g.EdtFailure, g.EdtSmtpHost, g.EdtSmtpPort, g.EdtUserID, g.EdtSendTo, g.EdtSubject,
                         g.EdtMessage}) {
        if (blank(e->text())) {
            e->setFocus(Qt::OtherFocusReason);
            context_.prompter.showMessage("Input error");
            return false;
        }
    }
    return true;
}

void TVFrm::ImgTestemail_1_enterClick() { sendTestMail(0); }
void TVFrm::ImgTestemail_2_EnterClick() { sendTestMail(1); }

void TVFrm::showTestUnderWay(int index, bool underWay) {
    Group& g = groups[index];
    g.ImgTestemail->setVisible(!underWay && g.ChkEmail->isChecked());
    g.LblSending->setVisible(underWay);
    // The group's values are in use, and one session at a time.
    g.ChkEmail->setEnabled(!underWay);
    for (QLineEdit* e : {g.EdtFailure, g.EdtSmtpHost, g.EdtSmtpPort, g.EdtUserID, g.EdtPassword, g.EdtSendTo,
                         g.EdtSubject, g.EdtMessage})
        e->setEnabled(!underWay && g.ChkEmail->isChecked());
    g.CboSecurity->setEnabled(!underWay && g.ChkEmail->isChecked());
    groups[1 - index].ImgTestemail->setEnabled(!underWay);
    ImgOK->setEnabled(!underWay);
    if (underWay)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TVFrm::sendTestMail(int index) {
    if (testGroup_ != 0 || !checkGroup(index)) return;
    Group& g = groups[index];
    TMoxSMTP& smtp = *g.smtp;
    testStop_ = std::stop_source();
    smtp.SetStopToken(testStop_.get_token());
    // The session runs here on the UI thread; between its steps the window
    // keeps handling input, and Exit stops the session.
    smtp.ProcessMessages = [] { QCoreApplication::processEvents(QEventLoop::AllEvents); };
    testGroup_ = index + 1;
    showTestUnderWay(index, true);

    std::string reply, error;
    try {
        if (smtp.Connected()) smtp.Quit();
        smtp.Host = str(g.EdtSmtpHost);
        smtp.Port = str(g.EdtSmtpPort);
        smtp.UserName = str(g.EdtUserID);
        smtp.PassWord = str(g.EdtPassword);
        smtp.Security = parseSecurity(g.CboSecurity->currentData().toString().toStdString()).value_or(TSmtpSecurity::None);
        TMoxMsg& msg = *g.msg;
        msg.CharSet = "ISO-8859-1";
        msg.TextEncoding = te8Bit;
        msg.UserName = str(g.EdtUserID);
        msg.From = str(g.EdtUserID);
        msg.SendTo = str(g.EdtSendTo);
        msg.Subject = str(g.EdtSubject);
        msg.Text.push_back(str(g.EdtMessage));
        smtp.Connect();
        if (!smtp.Failed()) {
            smtp.SendMessage(msg);
            reply = "Reply:" + smtp.ReplyText() + " " + "Code:" + smtp.ReplyCode();
            // The reply is taken before QUIT, so the box shows the answer to
            // the mail; a failing QUIT cannot undo a mail already taken.
            try {
                smtp.Quit();
            } catch (const EMailError&) {
            }
        } else {
            // Not silent: why the server was not reached, or what it refused.
            error = !smtp.ErrorText().empty() ? smtp.ErrorText()
                                              : "Reply:" + smtp.ReplyText() + " Code:" + smtp.ReplyCode();
        }
    } catch (const ESmtpStopped&) {
        reply.clear();
    } catch (const EMailError& e) {
        reply.clear();
        error = e.what();
    }
    g.msg = std::make_unique<TMoxMsg>();
    testGroup_ = 0;
    showTestUnderWay(index, false);

    if (pendingResult_) {
        // The operator closed the dialog meanwhile: nothing more to show.
        const int result = *pendingResult_;
        pendingResult_.reset();
        done(result);
        return;
    }
    if (!reply.empty())
        context_.prompter.showMessage(reply);
    else if (!error.empty())
        context_.prompter.showMessage(error, "Error");
}

std::string TVFrm::modeText() const {
    const std::string port = EdtPort->text().toStdString();
    if (RdoScanPort->isChecked()) return "S:" + port;
    if (RdoPingScanPort->isChecked()) return "A:" + port;
    return {};
}

void TVFrm::ImgOKEnterClick() {
    if (testGroup_ != 0) return;
    try {
        HostAlertSettings settings(context_.settings, host_.toStdString());
        for (int i = 0; i < 2; ++i) {
            const Group& g = groups[i];
            if (!g.ChkEmail->isChecked()) {
                settings.clear(i + 1);
                continue;
            }
            // What an earlier group wrote stays written.
            if (!checkGroup(i)) return;
            settings.save(i + 1, {str(g.EdtFailure), str(g.EdtSmtpHost), str(g.EdtSmtpPort), str(g.EdtUserID),
                                  str(g.EdtSendTo), str(g.EdtPassword), str(g.EdtSubject), str(g.EdtMessage),
                                  g.CboSecurity->currentData().toString().toStdString()});
        }
        if (groups[0].ChkEmail->isChecked() || groups[1].ChkEmail->isChecked())
            settings.saveChoices({ChkRecovery->isChecked(), str(EdtMinInterval)});
        if (!groups[0].ChkEmail->isChecked() && !groups[1].ChkEmail->isChecked()) settings.remove();
        context_.settings.writeValue(hostListKey(), host_.toStdString(), modeText());
    } catch (const std::exception& e) {
        // The store refused: say so, and keep the dialog open.
        context_.prompter.showMessage(e.what(), "Error");
        return;
    }
    if (links_.loadHostTree) links_.loadHostTree();
    accept();
}

void TVFrm::ImgExitEnterClick() { reject(); }

void TVFrm::done(int result) {
    if (testGroup_ != 0) {
        pendingResult_ = result;
        testStop_.request_stop();
        return;
    }
    QDialog::done(result);
    FormClose();
}

void TVFrm::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (RestartMonitorOnClose && links_.pingAll) links_.pingAll();
}

bool TVFrm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        for (const Group& g : groups) {
            if (watched != g.EdtFailure) continue;
            auto* key = static_cast<QKeyEvent*>(event);
            // Digits and backspace only; keys that type nothing (arrows, Home)
            // still move the cursor.
            if (key->key() == Qt::Key_Backspace) return false;
            if (key->matches(QKeySequence::Paste)) return true;
            const QString text = key->text();
            if (text.isEmpty()) return false;
            return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
        }
        return false;
    }
    // Dragging the title moves the window.
    // Only mouse events are QMouseEvents: the type first, then the cast.
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if ((watched == Image1 || watched == Label1) && mouseEvent) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            if (windowHandle() && windowHandle()->startSystemMove()) return true;
            // Without a window manager doing it, move the window by hand.
            dragging_ = true;
            dragOffset_ = mouse->globalPosition().toPoint() - pos();
            return true;
        }
        if (type == QEvent::MouseMove && dragging_) {
            move(mouse->globalPosition().toPoint() - dragOffset_);
            return true;
        }
        if (type == QEvent::MouseButtonRelease && dragging_) {
            dragging_ = false;
            return true;
        }
    }
    return false;
}

} // namespace corvane
