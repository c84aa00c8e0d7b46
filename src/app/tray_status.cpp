#include "tray_status.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>

#include "coordinator/coordinator.h"
#include "main_window.h"
#include "ping_page.h"
#include "platform/settings_store.h"

namespace corvane {

namespace {
const SettingsKey kTrayKey{"window", "tray"};
constexpr const char* kCloseToTray = "closeToTray";
// How often the icon looks at the host list: the monitor checks a host at
// most every few hundred milliseconds, so this keeps up at no cost.
constexpr int kRefreshMs = 500;

QIcon ball(const char* name) {
    QSvgRenderer svg(QStringLiteral(":/skin/%1.svg").arg(QString::fromLatin1(name)));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48}) {
        QPixmap p(size, size);
        p.fill(Qt::transparent);
        QPainter paint(&p);
        svg.render(&paint);
        paint.end();
        icon.addPixmap(p);
    }
    return icon;
}
} // namespace

TrayStatus::State TrayStatus::stateOf(const std::vector<TreeNode>& nodes) {
    State s;
    for (const TreeNode& n : nodes) {
        const QString host = QString::fromStdString(n.text).trimmed();
        if (n.level == 1 && n.icon == kIconNotAvailable && !s.failing.contains(host)) s.failing << host;
    }
    return s;
}

QString TrayStatus::toolTipOf(const State& s) {
    if (!s.worst()) return tr("Corvane: no host is failing");
    return tr("Corvane: not answering: ") + s.failing.join(QStringLiteral(", "));
}

TrayStatus::TrayStatus(MainWindow& window, SettingsStore& settings)
    : QObject(&window), window_(window), settings_(settings) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("TrayMenu"));
    menu_->addAction(tr("Show window"), &window_, [this] {
        window_.showNormal();
        window_.raise();
        window_.activateWindow();
    });
    menu_->addSeparator();
    menu_->addAction(tr("Ping All"), window_.pingPage(), &PingPage::onPingAllPressed);
    menu_->addAction(tr("Stop All"), window_.pingPage(), &PingPage::onStopAllPressed);
    menu_->addSeparator();
    closeToTray_ = menu_->addAction(tr("Close to tray"));
    closeToTray_->setCheckable(true);
    closeToTray_->setChecked(settings_.readString(kTrayKey, kCloseToTray) == "1");
    connect(closeToTray_, &QAction::toggled, this, [this](bool on) {
        try {
            settings_.writeValue(kTrayKey, kCloseToTray, on ? "1" : "0");
        } catch (const std::exception&) {
            // Kept for this run; the store says why elsewhere.
        }
    });
    menu_->addAction(tr("Quit"), this, [this] {
        quitting_ = true;
        window_.close();
    });
    icon_ = new QSystemTrayIcon(this);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why != QSystemTrayIcon::Trigger) return;
        if (window_.isVisible() && !window_.isMinimized()) window_.hide();
        else {
            window_.showNormal();
            window_.activateWindow();
        }
    });
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TrayStatus::refresh);
    timer_->start(kRefreshMs);
    refresh();
    icon_->show();
}

TrayStatus::~TrayStatus() = default;

bool TrayStatus::closeToTray() const { return icon_ && closeToTray_->isChecked(); }

void TrayStatus::refresh() {
    if (!icon_) return;
    const State s = stateOf(window_.coordinator().hosts().nodes());
    const int worst = s.worst() ? 1 : 0;
    if (worst != shown_) {
        static const QIcon good = ball("ball_green"), bad = ball("ball_magenta");
        icon_->setIcon(worst ? bad : good);
        shown_ = worst;
    }
    const QString tip = toolTipOf(s);
    if (icon_->toolTip() != tip) icon_->setToolTip(tip);
}

} // namespace corvane
