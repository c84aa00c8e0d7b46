#include "status_line.h"

#include <QLabel>

namespace corvane {

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusLine"));
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(4, 0, 8, 0);
        return l;
    };
    StatusMonitor = label("StatusMonitor");
    StatusPass = label("StatusPass");
    StatusScan = label("StatusScan");
    addWidget(StatusMonitor);
    addWidget(StatusPass);
    addWidget(StatusScan, 1);
    pingingChanged(Pinging::Nothing);
    showPass();
}

void StatusLine::pingingChanged(Pinging now) {
    if (now == Pinging::Monitor && pinging_ != Pinging::Monitor) {
        // A new run counts afresh.
        checkedThisPass_.clear();
        lastResult_.clear();
    }
    pinging_ = now;
    StatusMonitor->setText(now == Pinging::Monitor ? tr("Monitor running")
                           : now == Pinging::Ping  ? tr("Ping running")
                                                   : tr("Monitor stopped"));
    showPass();
}

void StatusLine::passStarted() {
    checkedThisPass_.clear();
    showPass();
}

void StatusLine::hostChecked(const std::string& host, bool succeeded) {
    checkedThisPass_.insert(host);
    lastResult_[host] = succeeded;
    showPass();
}

void StatusLine::showPass() {
    int failing = 0;
    for (const auto& [host, ok] : lastResult_)
        if (!ok) ++failing;
    const auto checked = static_cast<int>(checkedThisPass_.size());
    StatusPass->setText(tr("%1 %2 checked in this pass, %3 failing")
                            .arg(checked)
                            .arg(checked == 1 ? tr("host") : tr("hosts"))
                            .arg(failing));
}

void StatusLine::scanRunning(const QString& what) { StatusScan->setText(tr("%1 running").arg(what)); }

void StatusLine::scanFinished(const QString& text) { StatusScan->setText(text); }

} // namespace corvane
