#include "monitor_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "monitor/monitor_options.h"

namespace corvane {

MonitorSettingsDialog::MonitorSettingsDialog(const MonitorSettings& current, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MonitorSettingsDialog"));
    setWindowTitle(tr("Monitor Settings"));

    EdtEchoTimeout = new QSpinBox(this);
    EdtEchoTimeout->setObjectName(QStringLiteral("EdtEchoTimeout"));
    EdtEchoTimeout->setRange(static_cast<int>(kEchoTimeoutMinMs), static_cast<int>(kEchoTimeoutMaxMs));
    EdtEchoTimeout->setSingleStep(500);
    EdtEchoTimeout->setSuffix(tr(" ms"));
    EdtEchoTimeout->setValue(static_cast<int>(current.echoTimeoutMs));
    EdtEchoTimeout->setToolTip(tr("How long an echo waits for its reply"));

    EdtChecksAtOnce = new QSpinBox(this);
    EdtChecksAtOnce->setObjectName(QStringLiteral("EdtChecksAtOnce"));
    EdtChecksAtOnce->setRange(1, kChecksAtOnceMax);
    EdtChecksAtOnce->setValue(current.checksAtOnce);
    EdtChecksAtOnce->setToolTip(
        tr("Hosts a monitor pass checks at the same time; 1 checks one after the other"));

    ChkMetrics = new QCheckBox(tr("&Serve Prometheus metrics"), this);
    ChkMetrics->setObjectName(QStringLiteral("ChkMetrics"));
    ChkMetrics->setChecked(current.metricsOn);
    EdtMetricsAddress = new QLineEdit(QString::fromStdString(current.metricsAddress), this);
    EdtMetricsAddress->setObjectName(QStringLiteral("EdtMetricsAddress"));
    EdtMetricsAddress->setMaxLength(300);
    EdtMetricsAddress->setEnabled(current.metricsOn);
    EdtMetricsAddress->setToolTip(tr("ADDRESS:PORT, an IPv6 address in brackets; /metrics is served there"));
    connect(ChkMetrics, &QCheckBox::toggled, EdtMetricsAddress, &QWidget::setEnabled);

    // In the order of FamilyPreference.
    CboAddressFamily = new QComboBox(this);
    CboAddressFamily->setObjectName(QStringLiteral("CboAddressFamily"));
    CboAddressFamily->addItems({tr("System"), tr("IPv4"), tr("IPv6")});
    CboAddressFamily->setCurrentIndex(static_cast<int>(current.addressFamily));
    CboAddressFamily->setToolTip(
        tr("Which of a name's addresses are tried first: the system's order, IPv4 or IPv6"));

    auto* form = new QFormLayout;
    form->addRow(tr("&Echo time-out:"), EdtEchoTimeout);
    form->addRow(tr("&Checks at once:"), EdtChecksAtOnce);
    form->addRow(tr("Address &family:"), CboAddressFamily);
    form->addRow(ChkMetrics);
    form->addRow(tr("&Address:"), EdtMetricsAddress);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("MonitorSettingsButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addLayout(form);
    column->addWidget(buttons);
}

MonitorSettings MonitorSettingsDialog::chosen() const {
    MonitorSettings s;
    s.echoTimeoutMs = EdtEchoTimeout->value();
    s.checksAtOnce = EdtChecksAtOnce->value();
    s.metricsOn = ChkMetrics->isChecked();
    s.metricsAddress = EdtMetricsAddress->text().trimmed().toStdString();
    s.addressFamily = static_cast<FamilyPreference>(CboAddressFamily->currentIndex());
    return s;
}

} // namespace corvane
