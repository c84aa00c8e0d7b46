#include "ping_monitor_bridge.h"

#include <stdexcept>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTreeWidgetItem>

#include "find_computer_animation.h"
#include "gui_prompter.h"
#include "host_tree.h"
#include "masked_number_edit.h"
#include "ping_page.h"
#include "platform/clock.h"

namespace corvane {

namespace {
std::string text(const QString& s) { return s.toStdString(); }
QString text(const std::string& s) { return QString::fromStdString(s); }

// The engines' window is closing: a read that cannot be answered any more.
struct WindowClosing : std::runtime_error {
    WindowClosing() : std::runtime_error("window closing") {}
};
} // namespace

PingMonitorBridge::PingMonitorBridge(PingPage& page, HostTree& tree, AppContext& context,
                                     MonitorTiming timing)
    : page_(page), tree_(tree), context_(context), reads_(this) {
    MonitorOptions& options = *this;
    MonitorTree& hosts = *this;
    MonitorSink& sink = *this;
    Prompter& prompter = *this;
    if (context.history) historyHook_ = std::make_unique<CheckHistoryHook>(*context.history);
    MonitorServices services{options, hosts, sink, gate_, RealClock::instance(), context.tone, context.log, prompter,
                             &context.settings, &mailer_, vaultPasswords(context.settings), timing};
    services.checks = historyHook_.get();
    control_ = std::make_unique<MonitorControl>(services);
}

PingMonitorBridge::~PingMonitorBridge() { close(); }

void PingMonitorBridge::requestClose() {
    closing_.request_stop();
    if (control_) control_->stopAll();
}

void PingMonitorBridge::close() {
    closing_.request_stop();
    control_.reset(); // advances the epoch, stops and joins every job
}

template <class T>
T PingMonitorBridge::read(std::function<T()> get) {
    // The read channel's epoch never moves: a read is answered whatever run
    // asks, and only the window closing makes it give up.
    std::optional<T> value = reads_.read<T>(reads_.epoch(), std::move(get), closing_.get_token());
    if (!value) throw WindowClosing();
    return std::move(*value);
}

void PingMonitorBridge::report(Epoch epoch, std::function<void()> change) {
    if (QThread::currentThread() == thread()) {
        if (gate_.isCurrent(epoch)) change();
        return;
    }
    // Posted without waiting: the event queue keeps the job's order, and a
    // report of a run stopped meanwhile is dropped when its turn comes.
    QMetaObject::invokeMethod(
        this, [this, epoch, change = std::move(change)] {
            if (gate_.isCurrent(epoch)) change();
        },
        Qt::QueuedConnection);
}

std::string PingMonitorBridge::hostText() {
    return read<std::string>([this] { return text(page_.edtHost->text()); });
}
std::string PingMonitorBridge::msecText() {
    return read<std::string>([this] { return text(page_.EdtMsec->text()); });
}
std::string PingMonitorBridge::degreeText() {
    return read<std::string>([this] { return text(page_.EdtDegree->text()); });
}
bool PingMonitorBridge::timeChecked() {
    return read<bool>([this] { return page_.ChkTime->isChecked(); });
}
std::string PingMonitorBridge::timeText() {
    return read<std::string>([this] { return text(page_.EdtTime->text()); });
}
bool PingMonitorBridge::soundChecked() {
    return read<bool>([this] { return page_.ChkSound->isChecked(); });
}
std::string PingMonitorBridge::soundText() {
    return read<std::string>([this] { return text(page_.CboSound->currentText()); });
}

int PingMonitorBridge::nodeCount() {
    return read<int>([this] { return tree_.nodeCount(); });
}

std::optional<TreeNode> PingMonitorBridge::node(int position) {
    return read<std::optional<TreeNode>>([this, position]() -> std::optional<TreeNode> {
        const QTreeWidgetItem* item = tree_.nodeAt(position);
        if (!item) return std::nullopt;
        return TreeNode{text(item->text(0)), HostTree::nodeLevel(item), HostTree::nodeIcon(item)};
    });
}

std::optional<std::string> PingMonitorBridge::modeText(int position) {
    return read<std::optional<std::string>>([this, position]() -> std::optional<std::string> {
        const QTreeWidgetItem* item = tree_.nodeAt(position);
        if (!item || item->childCount() == 0) return std::nullopt;
        return text(item->child(0)->text(0));
    });
}

void PingMonitorBridge::setIcon(Epoch epoch, int position, int icon) {
    report(epoch, [this, position, icon] {
        if (QTreeWidgetItem* item = tree_.nodeAt(position)) HostTree::setNodeIcon(item, icon);
    });
}

void PingMonitorBridge::clearRows(Epoch epoch) {
    report(epoch, [this] { page_.SpeedButton2Click(); });
}

void PingMonitorBridge::addRow(Epoch epoch, const MonitorRow& row) {
    report(epoch, [this, row] { page_.addMonitorRow(row); });
}

void PingMonitorBridge::setSystemLabel(Epoch epoch, const std::string& label) {
    report(epoch, [this, label = text(label)] { page_.LabelSystem->setText(label); });
}

void PingMonitorBridge::insertTimeOutLine(Epoch epoch, const std::string& line, bool trim) {
    report(epoch, [this, line = text(line), trim] { page_.insertTimeOutLine(line, trim); });
}

void PingMonitorBridge::setAnimation(Epoch epoch, bool running) {
    report(epoch, [this, running] { running ? page_.AniPing->start() : page_.AniPing->stop(); });
}

void PingMonitorBridge::setDeleteEnabled(Epoch epoch, bool enabled) {
    report(epoch, [this, enabled] { tree_.Delete1->setEnabled(enabled); });
}

// A job's message box waits for the operator, but gives up when the
// window closes, so the close never hangs on it.
void PingMonitorBridge::showMessage(const std::string& message, const std::string& caption) {
    GuiPrompter::StopScope scope(closing_.get_token());
    context_.prompter.showMessage(message, caption);
}

bool PingMonitorBridge::askYesNo(const std::string& question, const std::string& caption) {
    GuiPrompter::StopScope scope(closing_.get_token());
    return context_.prompter.askYesNo(question, caption);
}

} // namespace corvane
