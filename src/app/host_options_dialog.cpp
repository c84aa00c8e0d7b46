#include "host_options_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QWindow>

#include "text_fit.h"
#include "core_texts.h"
#include "coordinator/coordinator.h"
#include "font_scale.h"
#include "host_tree.h"
#include "image_button.h"
#include "monitor/host_parents.h"
#include "monitor/smtp_alert_mailer.h"
#include "main_window.h"
#include "skin_picture.h"

namespace corvane {

namespace {
QString serverReply(const AlertMailResult& r) {
    return HostOptionsDialog::tr("Reply:%1 Code:%2")
        .arg(QString::fromStdString(r.serverText), QString::fromStdString(r.serverCode));
}
} // namespace

HostOptionsDialog::HostOptionsDialog(AppContext& context, const QString& host, HostOptionsLinks links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), context_(context), host_(host),
      links_(std::move(links)), form_(*this, context.prompter) {
    buildLayout(this, this);
    // Which host these options are for, in the title strip and the caption.
    const QString title = tr("Options - %1").arg(host);
    setWindowTitle(title);
    Label1->setText(title);
    Label1->setFixedWidth(kClientWidth - 2 * Label1->x());
    channels.build(this, *this);
    fitAllRowsToTexts(this);
    // Texts longer than the English ones may need a wider dialog: the frame follows.
    if (const int need = widthForTexts(this); need > 0) {
        const int more = need + rightSide->width() + 2 - width();
        setFixedWidth(width() + more);
        for (QWidget* strip : {static_cast<QWidget*>(titleStrip), static_cast<QWidget*>(bottomStrip)})
            strip->resize(strip->width() + more, strip->height());
        rightSide->move(rightSide->x() + more, rightSide->y());
    }
    // Tab goes as the eye reads: the groups, the other alerts, the choices
    // below them, then OK before Exit.
    QWidget* order[] = {groups[1].EdtMessage, channels.EdtWebhook, channels.CboWebhookFormat, channels.ChkNotify,
                        channels.EdtCommand, channels.CboParent, ChkRecovery, EdtMinInterval, ImgOK, ImgExit};
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    connectWidgets();
    // Before the placement and the outline, which take the dialog's size.
    scaleBuiltGeometry(this, true);
    FormCreate();
}

// Destroyed without a close (a test mail may still run): the mail is
// cancelled and the busy cursor goes with the dialog.
HostOptionsDialog::~HostOptionsDialog() { cancelTestMail(); }

void HostOptionsDialog::connectWidgets() {
    connect(RdoPing, &QRadioButton::toggled, this, &HostOptionsDialog::onPingModeChosen);
    connect(RdoScanPort, &QRadioButton::toggled, this, &HostOptionsDialog::onPortModeChosen);
    connect(RdoPingScanPort, &QRadioButton::toggled, this, &HostOptionsDialog::onPingAndPortModeChosen);
    connect(ListBox1, &QListWidget::itemClicked, this, &HostOptionsDialog::onServiceChosen);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &HostOptionsDialog::onServiceChosen);
    for (int i = 0; i < 2; ++i) {
        const Group& g = groups[i];
        connect(g.ChkEmail, &QCheckBox::clicked, this, i == 0 ? &HostOptionsDialog::ChkEmail_1Click : &HostOptionsDialog::ChkEmail_2Click);
        connect(g.EdtFailure, &QLineEdit::textChanged, this,
                i == 0 ? &HostOptionsDialog::EdtFailure_1Change : &HostOptionsDialog::EdtFailure_2Change);
        connect(g.EdtUserID, &QLineEdit::textChanged, this,
                i == 0 ? &HostOptionsDialog::EdtUserID_1Change : &HostOptionsDialog::EdtUserID_2Change);
        connect(g.ImgTestemail, &ImageButton::clicked, this,
                i == 0 ? &HostOptionsDialog::ImgTestemail_1_enterClick : &HostOptionsDialog::ImgTestemail_2_EnterClick);
    }
    connect(ImgOK, &ImageButton::clicked, this, &HostOptionsDialog::onOkPressed);
    connect(ImgExit, &ImageButton::clicked, this, &HostOptionsDialog::onExitPressed);
}

void HostOptionsDialog::FormCreate() {
    placeOnScreen(this);
    // Stopped before any setting is read, so the pass runner never sees
    // what this dialog is about to change.
    if (links_.monitorRunning && links_.monitorRunning()) {
        if (links_.stopAll) links_.stopAll();
        RestartMonitorOnClose = true;
    }
    form_.load(context_.settings, host_.toStdString());
    channels.load(context_.settings, host_.toStdString());
}

HostOptionsLinks HostOptionsDialog::linksOf(MainWindow& form) {
    Coordinator& jobs = form.coordinator();
    HostTree* tree = form.hostTree();
    return {[&jobs] { return jobs.monitorActive(); },
            [&jobs] { jobs.applyStops(Action::HostOptionsOpen); },
            [&jobs] { jobs.pingAll(); },
            [tree] { tree->LoadHostTree(); },
            [&jobs](AlertMail mail) { jobs.startTestMail(std::move(mail)); },
            [&jobs] { jobs.cancelTestMail(); }};
}

void HostOptionsDialog::open(MainWindow& form, QTreeWidgetItem* hostEntry) {
    if (!hostEntry || HostTree::nodeLevel(hostEntry) != 1) return;
    try {
        HostOptionsDialog dialog(form.context(), hostEntry->text(0), linksOf(form), &form);
        connect(&form, &MainWindow::testMailDone, &dialog, &HostOptionsDialog::testMailDone);
        std::optional<QString> mode;
        if (hostEntry->childCount() > 0) mode = hostEntry->child(0)->text(0);
        dialog.prepareMode(mode);
        // OK rebuilds the tree, so the entry is not touched after this.
        dialog.exec();
    } catch (const std::exception&) {
        // A failure while preparing or showing the dialog is ignored.
    }
}

void HostOptionsDialog::onPingModeChosen() {
    if (RdoPing->isChecked()) form_.modeChosen();
}
void HostOptionsDialog::onPortModeChosen() {
    if (RdoScanPort->isChecked()) form_.modeChosen();
}
void HostOptionsDialog::onPingAndPortModeChosen() {
    if (RdoPingScanPort->isChecked()) form_.modeChosen();
}
void HostOptionsDialog::onServiceChosen() { form_.serviceChosen(); }
void HostOptionsDialog::ChkEmail_1Click() { form_.switchGroup(0, groups[0].ChkEmail->isChecked()); }
void HostOptionsDialog::ChkEmail_2Click() { form_.switchGroup(1, groups[1].ChkEmail->isChecked()); }
void HostOptionsDialog::EdtFailure_1Change() { form_.mirrorFailure(0); }
void HostOptionsDialog::EdtFailure_2Change() { form_.mirrorFailure(1); }
void HostOptionsDialog::EdtUserID_1Change() { form_.copyUserToSendTo(0); }
void HostOptionsDialog::EdtUserID_2Change() { form_.copyUserToSendTo(1); }
void HostOptionsDialog::ImgTestemail_1_enterClick() { sendTestMail(0); }
void HostOptionsDialog::ImgTestemail_2_EnterClick() { sendTestMail(1); }

void HostOptionsDialog::showTestUnderWay(int index, bool underWay) {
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

void HostOptionsDialog::sendTestMail(int index) {
    if (testGroup_ == index + 1) return cancelTestMail();
    if (testGroup_ != 0 || !form_.checkGroup(index, true)) return;
    testGroup_ = index + 1;
    showTestUnderWay(index, true);
    // The subject as typed, the password as in its box.
    if (links_.startTestMail) links_.startTestMail(mailOf(form_.values(index)));
}

void HostOptionsDialog::testMailDone(const AlertMailResult& r) {
    if (testGroup_ == 0) return;
    showTestUnderWay(testGroup_ - 1, false);
    testGroup_ = 0;
    switch (r.kind) {
    case AlertMailResult::Sent:
    case AlertMailResult::Refused:
        // The server's answer to the mail, taken before QUIT: a failing
        // QUIT cannot undo a mail already taken.
        if (r.kind == AlertMailResult::Sent)
            context_.prompter.showInformation(serverReply(r).toStdString());
        else
            context_.prompter.showMessage(serverReply(r).toStdString());
        break;
    case AlertMailResult::NotConnected:
        // Not silent: why the server was not reached, or what it refused.
        context_.prompter.showMessage(
            r.reasonInWords ? shownText(r.replyText).toStdString() : serverReply(r).toStdString(),
            tr("Error").toStdString());
        break;
    case AlertMailResult::Error:
        context_.prompter.showMessage(shownText(r.replyText).toStdString(), tr("Error").toStdString());
        break;
    case AlertMailResult::Stopped:
        break;
    }
}

void HostOptionsDialog::cancelTestMail() {
    if (testGroup_ == 0) return;
    if (links_.cancelTestMail) links_.cancelTestMail();
    showTestUnderWay(testGroup_ - 1, false);
    testGroup_ = 0;
}

void HostOptionsDialog::onOkPressed() {
    if (testGroup_ != 0) return;
    // The channels first: the form keeps the host's key only while a mail
    // configuration or a channel is on.
    if (!channels.check(context_.prompter)) return;
    if (!channels.checkParent(context_.settings, host_.toStdString(), context_.prompter)) return;
    try {
        // The parent before the form, which keeps the key only while something is in it.
        corvane::setParent(context_.settings, host_.toStdString(), channels.parent());
        channels.save(context_.settings, host_.toStdString(), ChkRecovery->isChecked(),
                      EdtMinInterval->text().toStdString());
    } catch (const std::exception& e) {
        context_.prompter.showMessage(e.what(), tr("Error").toStdString());
        return;
    }
    if (!form_.save(context_.settings, host_.toStdString())) return;
    if (links_.loadHostTree) links_.loadHostTree();
    accept();
}

void HostOptionsDialog::onExitPressed() { reject(); }

void HostOptionsDialog::done(int result) {
    cancelTestMail();
    QDialog::done(result);
    FormClose();
}

void HostOptionsDialog::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (RestartMonitorOnClose && links_.pingAll) links_.pingAll();
}

bool HostOptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        for (const Group& g : groups) {
            if (watched != g.EdtFailure) continue;
            auto* key = static_cast<QKeyEvent*>(event);
            // Digits and backspace only; keys that type nothing (arrows, Home)
            // still move the cursor, and Tab, Enter and Escape still move
            // on, press OK or close.
            if (key->key() == Qt::Key_Backspace) return false;
            if (key->matches(QKeySequence::Paste)) return true;
            const QString text = key->text();
            if (text.isEmpty() || !text.at(0).isPrint()) return false;
            return !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'));
        }
        return false;
    }
    // Dragging the title moves the window.
    // Only mouse events are QMouseEvents: the type first, then the cast.
    const bool mouseEvent =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    if ((watched == titleStrip || watched == Label1) && mouseEvent) {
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
