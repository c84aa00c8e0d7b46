#include "host_options_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include "core_texts.h"
#include "image_button.h"
#include "monitor/alert_channels.h"
#include "monitor/host_parents.h"
#include "monitor/alert_choices.h"
#include "monitor/alert_validation.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

namespace corvane {

namespace {
std::string str(const QLineEdit* edit) { return edit->text().toStdString(); }
} // namespace

void HostOptionsForm::prepareMode(const std::optional<QString>& modeText) {
    if (!modeText) {
        w_.RdoPing->setChecked(true);
        w_.EdtPort->setEnabled(false);
        w_.ListBox1->setEnabled(false);
        return;
    }
    w_.EdtPort->setEnabled(true);
    w_.ListBox1->setEnabled(true);
    bool ok = false;
    const int port = modeText->mid(2).toInt(&ok);
    w_.EdtPort->setValue(ok ? port : 0);
    if (modeText->startsWith(QLatin1Char('S')))
        w_.RdoScanPort->setChecked(true);
    else if (modeText->startsWith(QLatin1Char('A')))
        w_.RdoPingScanPort->setChecked(true);
}

void HostOptionsForm::modeChosen() {
    const bool port = !w_.RdoPing->isChecked();
    w_.EdtPort->setEnabled(port);
    w_.ListBox1->setEnabled(port);
}

void HostOptionsForm::serviceChosen() {
    const int row = w_.ListBox1->currentRow();
    if (row < 0 || !w_.ListBox1->currentItem() || !w_.ListBox1->currentItem()->isSelected()) return;
    if (QListWidgetItem* port = w_.ListBox2->item(row)) w_.EdtPort->setValue(port->text().toInt());
}

std::string HostOptionsForm::modeText() const {
    const std::string port = w_.EdtPort->text().toStdString();
    if (w_.RdoScanPort->isChecked()) return "S:" + port;
    if (w_.RdoPingScanPort->isChecked()) return "A:" + port;
    return {};
}

void HostOptionsForm::load(SettingsStore& store, const std::string& host) {
    HostAlertSettings settings(store, host);
    bool loaded[2] = {false, false};
    if (settings.exists()) {
        for (int i = 0; i < 2; ++i) {
            AlertConfiguration c;
            if (!settings.load(i + 1, c)) continue;
            HostOptionsLayout::Group& g = w_.groups[i];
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
    }
    // A host without alert settings shows the defaults it would start with.
    const HostAlertChoices choices = settings.choices();
    w_.ChkRecovery->setChecked(choices.recoveryMail);
    w_.EdtMinInterval->setText(QString::fromStdString(choices.minInterval));
    for (int i = 0; i < 2; ++i)
        if (!loaded[i]) switchGroup(i, false);
}

bool HostOptionsForm::save(SettingsStore& store, const std::string& host) {
    try {
        HostAlertSettings settings(store, host);
        for (int i = 0; i < 2; ++i) {
            if (!w_.groups[i].ChkEmail->isChecked()) {
                settings.clear(i + 1);
                continue;
            }
            // What an earlier group wrote stays written.
            if (!checkGroup(i)) return false;
            settings.save(i + 1, values(i));
        }
        const bool anyOn = w_.groups[0].ChkEmail->isChecked() || w_.groups[1].ChkEmail->isChecked();
        if (anyOn) settings.saveChoices({w_.ChkRecovery->isChecked(), str(w_.EdtMinInterval)});
        // The key goes with the last channel: mail off and no other channel set.
        if (!anyOn && !loadChannels(store, host).any() && !parentOf(store, host)) settings.remove();
        store.writeValue(hostListKey(), host, modeText());
    } catch (const std::exception& e) {
        // The store refused: say so, and keep the dialog open.
        prompter_.showMessage(e.what(), tr("Error").toStdString());
        return false;
    }
    return true;
}

void HostOptionsForm::switchGroup(int index, bool on) {
    HostOptionsLayout::Group& g = w_.groups[index];
    g.ChkEmail->setChecked(on);
    for (QLineEdit* e : {g.EdtFailure, g.EdtSmtpHost, g.EdtSmtpPort, g.EdtUserID, g.EdtPassword, g.EdtSendTo,
                         g.EdtSubject, g.EdtMessage})
        e->setEnabled(on);
    g.CboSecurity->setEnabled(on);
    // The host's choices live in its alert key: only while an alert is on.
    const bool anyOn = w_.groups[0].ChkEmail->isChecked() || w_.groups[1].ChkEmail->isChecked();
    w_.ChkRecovery->setEnabled(anyOn);
    w_.EdtMinInterval->setEnabled(anyOn);
    for (QLabel* label : w_.hostChoiceLabels) label->setEnabled(anyOn);
    g.ImgTestemail->setVisible(on);
    g.ImgTestemail->showNormal();
}

void HostOptionsForm::mirrorFailure(int from) {
    const QString text = w_.groups[from].EdtFailure->text();
    QLineEdit* other = w_.groups[1 - from].EdtFailure;
    if (!blankBox(text.toStdString()) && other->text() != text) other->setText(text);
}

void HostOptionsForm::copyUserToSendTo(int index) {
    // Only a Send To that is empty or still the UserID's copy follows it: a
    // recipient typed in its own right is never overwritten.
    HostOptionsLayout::Group& g = w_.groups[index];
    const QString user = g.EdtUserID->text();
    if (g.EdtSendTo->text().isEmpty() || g.EdtSendTo->text() == userBefore_[index]) g.EdtSendTo->setText(user);
    userBefore_[index] = user;
}

QString HostOptionsForm::blankBoxMessage(const QString& box, const QString& group) {
    return tr("Input error: %1 (%2) is blank.").arg(box, group);
}

bool HostOptionsForm::checkGroup(int index, bool requiredOnly) {
    const auto problem = alertGroupProblem({.mail = values(index)});
    if (!problem || (requiredOnly && !problem->blank)) return true;
    const HostOptionsLayout::Group& g = w_.groups[index];
    QWidget* box = nullptr;
    switch (problem->box) {
    case AlertBox::Failure: box = g.EdtFailure; break;
    case AlertBox::SmtpHost: box = g.EdtSmtpHost; break;
    case AlertBox::SmtpPort: box = g.EdtSmtpPort; break;
    case AlertBox::UserId: box = g.EdtUserID; break;
    case AlertBox::SendTo: box = g.EdtSendTo; break;
    case AlertBox::Subject: box = g.EdtSubject; break;
    case AlertBox::Message: box = g.EdtMessage; break;
    case AlertBox::Security: box = g.CboSecurity; break;
    case AlertBox::Webhook:
    case AlertBox::Program: break; // not boxes of a mail group
    }
    if (box) box->setFocus(Qt::OtherFocusReason);
    if (problem->blank)
        prompter_.showMessage(
            blankBoxMessage(shownText(alertBoxLabel(problem->box)), g.ChkEmail->text()).toStdString());
    else
        prompter_.showMessage(shownText(problem->text).append(QLatin1Char('.')).toStdString(),
                              tr("Input error").toStdString());
    return false;
}

AlertConfiguration HostOptionsForm::values(int index) const {
    const HostOptionsLayout::Group& g = w_.groups[index];
    return {str(g.EdtFailure), str(g.EdtSmtpHost), str(g.EdtSmtpPort), str(g.EdtUserID),
            str(g.EdtSendTo),  str(g.EdtPassword), str(g.EdtSubject),  str(g.EdtMessage),
            g.CboSecurity->currentData().toString().toStdString()};
}

} // namespace corvane
