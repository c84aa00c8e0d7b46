#include "host_channels_group.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include "core_texts.h"
#include "host_options_layout.h"
#include "image_button.h"
#include "image_button_row.h"
#include "monitor/alert_channels.h"
#include "monitor/host_parents.h"
#include "monitor/stored_host_list.h"
#include "monitor/alert_settings.h"
#include "monitor/alert_validation.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"
#include "skin_picture.h"

namespace corvane {

namespace {
constexpr int kHeight = 94; // the group and the gap above it

// The program and its arguments as one line, quoted where a word needs it;
// split again with the same rules (QProcess::splitCommand), never by a shell.
QString joined(const std::vector<std::string>& argv) {
    QStringList words;
    for (const std::string& a : argv) {
        QString w = QString::fromStdString(a);
        if (w.isEmpty() || w.contains(QLatin1Char(' ')) || w.contains(QLatin1Char('"'))) {
            w.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
            w = QLatin1Char('"') + w + QLatin1Char('"');
        }
        words << w;
    }
    return words.join(QLatin1Char(' '));
}

std::vector<std::string> split(const QString& line) {
    std::vector<std::string> argv;
    for (const QString& w : QProcess::splitCommand(line)) argv.push_back(w.toStdString());
    return argv;
}
} // namespace

void HostChannelsGroup::build(QDialog* dialog, HostOptionsLayout& l) {
    const int top = l.ImgOK->y();
    // Everything from the OK row down moves below the new group.
    for (QWidget* w : {static_cast<QWidget*>(l.ImgOK), static_cast<QWidget*>(l.ImgExit),
                       static_cast<QWidget*>(l.ChkRecovery), static_cast<QWidget*>(l.EdtMinInterval),
                       static_cast<QWidget*>(l.hostChoiceLabels[0]), static_cast<QWidget*>(l.hostChoiceLabels[1]),
                       static_cast<QWidget*>(l.bottomStrip)})
        w->move(w->x(), w->y() + kHeight);
    for (SkinPicture* side : {l.leftSide, l.rightSide}) side->resize(side->width(), side->height() + kHeight);
    dialog->setFixedSize(dialog->width(), dialog->height() + kHeight);

    const int left = l.groups[0].box->x();
    const int width = l.groups[1].box->x() + l.groups[1].box->width() - left;
    box = new QGroupBox(tr("Other alerts (down and up)"), dialog);
    box->setObjectName(QStringLiteral("GroupChannels"));
    box->setGeometry(left, top - 2, width, kHeight - 4);
    // Part of the dialog's background: pointing at it ends every hover.
    l.okRow->addBackground(box);
    for (const HostOptionsLayout::Group& g : l.groups) g.testRow->addBackground(box);

    auto label = [&](const QString& text, int x, int y, int w) {
        auto* lab = new QLabel(text, box);
        lab->setGeometry(x, y, w, 18);
        return lab;
    };
    label(tr("Webhook:"), 8, 18, 62);
    // From the right: the popup box as wide as its caption needs, then
    // the format list; the URL takes what is left.
    ChkNotify = new QCheckBox(tr("Desktop popup"), box);
    ChkNotify->setObjectName(QStringLiteral("ChkNotify"));
    const int notifyWidth = ChkNotify->sizeHint().width() + 4;
    ChkNotify->setGeometry(width - notifyWidth - 6, 18, notifyWidth, 19);
    ChkNotify->setToolTip(tr("A desktop notification: critical when the host is down, normal when it "
                                         "is up again."));
    CboWebhookFormat = new QComboBox(box);
    CboWebhookFormat->setObjectName(QStringLiteral("CboWebhookFormat"));
    CboWebhookFormat->addItem(QStringLiteral("JSON"), QStringLiteral("json"));
    CboWebhookFormat->addItem(QStringLiteral("ntfy"), QStringLiteral("ntfy"));
    CboWebhookFormat->addItem(tr("Slack / chat"), QStringLiteral("slack"));
    const int formatWidth = std::max(96, CboWebhookFormat->sizeHint().width());
    CboWebhookFormat->setGeometry(ChkNotify->x() - 8 - formatWidth, 18, formatWidth, 19);
    EdtWebhook = new QLineEdit(box);
    EdtWebhook->setObjectName(QStringLiteral("EdtWebhook"));
    EdtWebhook->setGeometry(72, 19, CboWebhookFormat->x() - 6 - 72, 17);
    EdtWebhook->setToolTip(tr("An http:// or https:// URL that gets a POST for each down and up "
                                          "notice, e.g. https://ntfy.example.org/ops"));
    label(tr("Program:"), 8, 42, 62);
    EdtCommand = new QLineEdit(box);
    EdtCommand->setObjectName(QStringLiteral("EdtCommand"));
    EdtCommand->setGeometry(72, 43, width - 80, 17);
    EdtCommand->setToolTip(tr("A program and its arguments, run without a shell for each notice, with "
                                          "CORVANE_HOST, CORVANE_STATE, CORVANE_REASON and CORVANE_TIME set; "
                                          "quote an argument with blanks in \"...\""));
    label(tr("Parent:"), 8, 66, 62);
    CboParent = new QComboBox(box);
    CboParent->setObjectName(QStringLiteral("CboParent"));
    CboParent->setGeometry(72, 66, std::min(260, width - 80), 19);
    CboParent->setToolTip(tr("The host this one is reached through: while it is down, this host's "
                                         "down notices are held"));
}

void HostChannelsGroup::load(SettingsStore& store, const std::string& host) {
    const HostChannels c = loadChannels(store, host);
    EdtWebhook->setText(QString::fromStdString(c.webhook));
    CboWebhookFormat->setCurrentIndex(
        std::max(0, CboWebhookFormat->findData(QString::fromLatin1(webhookFormatName(c.webhookFormat)))));
    EdtCommand->setText(joined(c.command));
    ChkNotify->setChecked(c.notify);
    CboParent->clear();
    CboParent->addItem(tr("(none)"), QString());
    for (const StoredHost& h : StoredHostList(store).hosts())
        if (h.text != host) CboParent->addItem(QString::fromStdString(h.text), QString::fromStdString(h.text));
    const auto parent = parentOf(store, host);
    CboParent->setCurrentIndex(parent ? std::max(0, CboParent->findData(QString::fromStdString(*parent))) : 0);
}

std::string HostChannelsGroup::parent() const { return CboParent->currentData().toString().toStdString(); }

bool HostChannelsGroup::checkParent(SettingsStore& store, const std::string& host, Prompter& prompter) {
    const auto problem = parentProblem(store, host, parent());
    if (!problem) return true;
    CboParent->setFocus(Qt::OtherFocusReason);
    prompter.showMessage(shownText(*problem).append(QLatin1Char('.')).toStdString(),
                         tr("Input error").toStdString());
    return false;
}

AlertGroupValues HostChannelsGroup::values() const {
    AlertGroupValues v;
    const std::string url = EdtWebhook->text().trimmed().toStdString();
    if (!blankBox(url)) v.webhook = url;
    if (!blankBox(EdtCommand->text().toStdString())) v.program = split(EdtCommand->text());
    return v;
}

bool HostChannelsGroup::check(Prompter& prompter) {
    const auto problem = alertGroupProblem(values());
    if (!problem) return true;
    (problem->box == AlertBox::Webhook ? EdtWebhook : EdtCommand)->setFocus(Qt::OtherFocusReason);
    prompter.showMessage(shownText(problem->text).append(QLatin1Char('.')).toStdString(),
                         tr("Input error").toStdString());
    return false;
}

void HostChannelsGroup::save(SettingsStore& store, const std::string& host, bool recovery,
                             const std::string& minInterval) {
    const AlertGroupValues v = values();
    HostChannels c;
    c.webhook = v.webhook.value_or("");
    c.webhookFormat = parseWebhookFormat(CboWebhookFormat->currentData().toString().toStdString())
                          .value_or(WebhookFormat::Json);
    c.command = v.program.value_or(std::vector<std::string>{});
    c.notify = ChkNotify->isChecked();
    HostAlertSettings settings(store, host);
    if (!c.any() && !settings.exists()) return;
    saveChannels(store, host, c);
    if (c.any()) settings.saveChoices({recovery, minInterval});
}

} // namespace corvane
