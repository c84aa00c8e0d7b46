#pragma once
// The monitor's settings beyond the Option group's boxes: the echo's
// time-out, the hosts a pass checks at once, the Prometheus metrics
// endpoint, and the family a name's addresses are taken from first. Laid
// out by Qt's layouts, so it follows the desktop's font.
#include <QDialog>

#include "monitor/monitor_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace corvane {

class MonitorSettingsDialog : public QDialog {
    Q_OBJECT
public:
    explicit MonitorSettingsDialog(const MonitorSettings& current, QWidget* parent = nullptr);
    // What the boxes hold now.
    MonitorSettings chosen() const;

    QSpinBox* EdtEchoTimeout;
    QSpinBox* EdtChecksAtOnce;
    QCheckBox* ChkMetrics;
    QLineEdit* EdtMetricsAddress;
    QComboBox* CboAddressFamily; // System, IPv4, IPv6: a name's addresses taken first
};

} // namespace corvane
