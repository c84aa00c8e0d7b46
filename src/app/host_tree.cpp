#include "host_tree.h"

#include <set>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidgetItemIterator>

#include "text_fit.h"
#include "core_texts.h"
#include "coordinator/coordinator.h"
#include "coordinator/host_list.h"
#include "platform/clock.h"
#include "report_pump.h"
#include "history/history_db.h"
#include "history/history_hosts.h"
#include "history/history_recorder.h"
#include "coordinator/outlet_events.h"
#include "monitor/stored_host_list.h"
#include "host_tree_view.h"
#include "image_button.h"
#include "image_button_row.h"
#include "key_routes.h"
#include "page_panel.h"
#include "probes/address.h"
#include "skin.h"

namespace corvane {

namespace {
constexpr int kIconRole = Qt::UserRole + 1;
constexpr int kAddBarHeight = 30;
constexpr int kPositionRole = Qt::UserRole + 2;
} // namespace

HostTree::HostTree(AppContext& context, QWidget* parent, Coordinator* coordinator)
    : QWidget(parent), context_(context), coordinator_(coordinator) {
    if (!coordinator_) {
        ownCoordinator_ = std::make_unique<Coordinator>(CoordinatorServices{
            RealClock::instance(), context.tone, context.log, &context.settings, nullptr, nullptr});
        coordinator_ = ownCoordinator_.get();
        ownPump_ = new ReportPump(coordinator_->outlet(), [this](const std::vector<Report>& r) { applyReports(r); },
                                  this);
    }
    model_ = &coordinator_->hosts();
    setObjectName(QStringLiteral("Panel2"));
    resize(208, 362);
    buildAddBar();
    TreeView1 = new HostTreeView(this);
    TreeView1->setAccessibleName(tr("Hosts"));
    TreeView1->setGeometry(0, kAddBarHeight, 208, 362 - kAddBarHeight);
    connect(TreeView1, &HostTreeView::leftClicked, this, &HostTree::onTreeClicked);
    connect(TreeView1, &HostTreeView::rightPressed, this, &HostTree::TreeView1MouseDown);
    connect(TreeView1, &HostTreeView::doubleClicked, this, &HostTree::TreeView1DblClick);
    // Moving with the keys chooses a host as a click does.
    connect(TreeView1, &HostTreeView::keyboardMoved, this, &HostTree::onTreeClicked);
    buildPopup();
    addButtons->addBackground(Panel3);
    addButtons->addBackground(TreeView1);
    addButtons->addBackground(Edit1, true);
}

void HostTree::buildAddBar() {
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setGeometry(0, 0, 208, kAddBarHeight);
    makeCaptionBox(QStringLiteral("HostIPCaption"), tr("IP:"), {2, 4, 24, 22}, Panel3);
    Edit1 = makeEdit(QStringLiteral("Edit1"), {26, 4, 120, 22}, Panel3);
    Edit1->setAccessibleName(tr("Host to add"));
    // A DNS name of 253 characters; an IPv6 address with its zone fits well within.
    Edit1->setMaxLength(kHostTextMaxLength);
    Edit1->setToolTip(tr("IP Address and Http address"));
    Edit1->installEventFilter(this);
    ImgAdd = new ImageButton(QStringLiteral("ImgAdd"), QStringLiteral("ImgAddEnter"), QStringLiteral("ImgAddClick"),
                             tr("Add"), Panel3, ImageButton::TriggerOnRelease);
    ImgAdd->move(150, 4);
    addButtons = new ImageButtonRow(this);
    addButtons->addButton(ImgAdd);
    connect(ImgAdd, &ImageButton::clicked, this, &HostTree::AddHost);
    fitRowsToTexts(Panel3);
}

void HostTree::buildPopup() {
    TreePopup = new QMenu(this);
    TreePopup->setObjectName(QStringLiteral("TreePopup"));
    auto item = [this](const char* name, const char* text, void (HostTree::*handler)()) {
        QAction* action = TreePopup->addAction(tr(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    Diesable1 = item("Diesable1", QT_TR_NOOP("Disable"), &HostTree::onDisableChosen);
    Enable1 = item("Enable1", QT_TR_NOOP("Enable"), &HostTree::onEnableChosen);
    Edit7 = item("Edit7", QT_TR_NOOP("Edit"), &HostTree::onEditChosen);
    Delete1 = item("Delete1", QT_TR_NOOP("Delete"), &HostTree::onDeleteChosen);
    ScanPort1 = item("ScanPort1", QT_TR_NOOP("Options"), &HostTree::onScanPortChosen);
    History1 = item("History1", QT_TR_NOOP("History"), &HostTree::onHistoryChosen);
}

HostTree::~HostTree() {
    // A tree on its own: its pump leaves the outlet before the coordinator
    // that owns the outlet goes (the widget's children go after the members).
    delete ownPump_;
}

QTreeWidgetItem* HostTree::addNode(QTreeWidgetItem* parent, const QString& text, int icon) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, text);
    setNodeIcon(item, icon);
    item->setData(0, kPositionRole, static_cast<int>(items_.size()));
    items_.push_back(item);
    return item;
}

int HostTree::positionOf(const QTreeWidgetItem* item) const {
    bool ok = false;
    const int p = item->data(0, kPositionRole).toInt(&ok);
    return ok ? p : -1;
}

void HostTree::render() {
    TreeView1->clear();
    items_.clear();
    QTreeWidgetItem* host = nullptr;
    for (const TreeNode& n : model_->nodes()) {
        const QString text = QString::fromStdString(n.text);
        if (n.level == 0) addNode(nullptr, text, n.icon);
        else if (n.level == 1) host = addNode(items_.front(), text, n.icon);
        else if (host) addNode(host, text, n.icon);
    }
    TreeView1->expandAll();
}

void HostTree::applyReports(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
        if (auto* icon = std::get_if<event::HostIcon>(&r.event)) {
            // The model's icon now: a later change of the operator's wins.
            const auto node = model_->node(icon->position);
            if (node && icon->position < static_cast<int>(items_.size()))
                showHostIcon(items_[static_cast<size_t>(icon->position)], node->icon);
        } else if (auto* del = std::get_if<event::DeleteEnabled>(&r.event)) {
            Delete1->setEnabled(del->enabled);
        } else if (auto* changed = std::get_if<event::HostsChanged>(&r.event)) {
            render();
            if (!changed->added.empty() && Edit1->text().toStdString() == changed->added) Edit1->clear();
        } else if (auto* refused = std::get_if<event::InputRefused>(&r.event); refused && ownCoordinator_) {
            // The window shows them for a tree of its own.
            context_.prompter.showMessage(shownText(refused->message).toStdString());
        }
    }
}

int HostTree::nodeLevel(const QTreeWidgetItem* item) {
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++level;
    return level;
}

int HostTree::nodeIcon(const QTreeWidgetItem* item) { return item->data(0, kIconRole).toInt(); }

void HostTree::setNodeIcon(QTreeWidgetItem* item, int index) {
    item->setData(0, kIconRole, index);
    item->setIcon(0, ballIcon(index));
    // What the ball's colour means, for the eye and for a screen reader.
    const QString state = index == kBallYellow    ? tr("disabled")
                          : index == kBallMagenta ? tr("not available")
                                                  : tr("available");
    item->setToolTip(0, state);
    item->setData(0, Qt::AccessibleDescriptionRole, state);
}

void HostTree::showHostIcon(QTreeWidgetItem* item, int index) {
    setNodeIcon(item, index);
    // A mode node shows its host's icon, as the model keeps it.
    if (nodeLevel(item) == 1)
        for (int i = 0; i < item->childCount(); ++i) setNodeIcon(item->child(i), index);
}

int HostTree::nodeCount() const { return static_cast<int>(items_.size()); }

QTreeWidgetItem* HostTree::nodeAt(int position) const {
    if (position < 0 || position >= nodeCount()) return nullptr;
    return items_[static_cast<size_t>(position)];
}

void HostTree::LoadHostTree() {
    coordinator_->loadHosts();
    render();
}

void HostTree::AddHost() {
    // The store's rules decide, as for `corvane-cli hosts add`; the tree
    // shows the host once the store has it (event::HostsChanged).
    coordinator_->addHost(Edit1->text().toStdString());
}

void HostTree::onTreeClicked() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !item->isSelected() || nodeLevel(item) != 1) return;
    emit hostChosen(item->text(0));
}

void HostTree::TreeView1MouseDown(const QPoint& pos) {
    QTreeWidgetItem* item = TreeView1->itemAt(pos);
    if (!item) return;
    // The node under the pointer becomes the one selected node, even within
    // a selection: the menu acts on the node the operator pointed at.
    TreeView1->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    if (nodeLevel(item) == 1)
        TreePopup->popup(TreeView1->viewport()->mapToGlobal(pos) + QPoint(0, 10));
}

void HostTree::openPopupFromKeyboard() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || nodeLevel(item) != 1) return;
    // The menu acts on the selection the keys made; a current node outside
    // it becomes the one selected node.
    if (!item->isSelected()) TreeView1->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    TreeView1->scrollToItem(item);
    const QRect r = TreeView1->visualItemRect(item);
    TreePopup->popup(TreeView1->viewport()->mapToGlobal(QPoint(r.left() + 16, r.bottom())));
}

void HostTree::routeKeys(KeyRoutes& routes) {
    routes.add(TreeView1, QKeySequence(Qt::Key_Delete), [this] {
        if (Delete1->isEnabled()) onDeleteChosen();
    });
    routes.addMenuKeys(TreeView1, [this] { openPopupFromKeyboard(); });
    // Enter on a host opens its options, as a double click does.
    for (Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter})
        routes.add(TreeView1, QKeySequence(enter), [this] {
            QTreeWidgetItem* item = TreeView1->currentItem();
            if (item && nodeLevel(item) == 1) onScanPortChosen();
        });
}

QStringList HostTree::selectedHosts() const {
    QStringList hosts;
    for (int p = 1; p < nodeCount(); ++p) {
        QTreeWidgetItem* item = nodeAt(p);
        if (item->isSelected() && nodeLevel(item) == 1) hosts << item->text(0);
    }
    return hosts;
}

QString HostTree::deleteQuestion(const QStringList& hosts) {
    return tr("Delete %1 %2: %3?")
        .arg(hosts.size())
        .arg(hosts.size() == 1 ? tr("host") : tr("hosts"))
        .arg(hosts.join(QStringLiteral(", ")));
}

void HostTree::TreeView1DblClick() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item) return;
    item->setExpanded(true);
    if (nodeLevel(item) == 1) emit hostOptionsRequested(item);
}

void HostTree::onDisableChosen() { setSelectedEnabled(false); }

void HostTree::onEnableChosen() { setSelectedEnabled(true); }

void HostTree::setSelectedEnabled(bool enabled) {
    for (QTreeWidgetItem* item : TreeView1->selectedItems()) {
        coordinator_->setHostEnabled(positionOf(item), enabled);
        showHostIcon(item, enabled ? kBallGreen : kBallYellow);
    }
}

void HostTree::onEditChosen() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!item || !item->isSelected()) return;
    const QString old = item->text(0);
    const QString answer = context_.askText(tr("Edit"), tr("IP:"), old);
    if (answer.trimmed().isEmpty()) return;
    // Moves only when the old name exists and the new one does not; the
    // host's alert settings, passwords and enabled state go with it, and so
    // does its check history. A name the list already has is refused
    // ("Error Record.") and nothing changes.
    if (coordinator_->renameHost(positionOf(item), answer.toStdString()) == StoredHostList::Rename::Renamed) {
        try {
            renameHistoryHost(historyFile(), old.toStdString(), answer.toStdString());
        } catch (const std::exception& e) {
            context_.prompter.showMessage(e.what());
        }
    }
}

void HostTree::onDeleteChosen() {
    // Every host that goes is named first, so no selection removes one unseen.
    const QStringList hosts = selectedHosts();
    if (hosts.isEmpty()) return;
    if (!context_.prompter.askYesNo(deleteQuestion(hosts).toStdString(), tr("Delete").toStdString())) return;
    std::vector<std::string> gone;
    for (const QString& h : hosts) gone.push_back(h.toStdString());
    coordinator_->removeHosts(gone);
    Edit1->clear();
    offerHistoryRemoval(hosts);
}

std::filesystem::path HostTree::historyFile() const {
    return context_.history ? context_.history->file() : HistoryDb::defaultPath();
}

void HostTree::offerHistoryRemoval(const QStringList& hosts) {
    QStringList withHistory;
    try {
        for (const QString& h : hosts)
            if (hostHasHistory(historyFile(), h.toStdString())) withHistory << h;
    } catch (const std::exception&) {
        return; // an unreadable history is not the delete's business
    }
    if (withHistory.isEmpty()) return;
    // No keeps it: corvane-cli history still finds it by the host's name.
    const QString question = tr("Also remove the check history of %1?").arg(withHistory.join(QStringLiteral(", ")));
    if (!context_.prompter.askYesNo(question.toStdString(), tr("Delete").toStdString())) return;
    try {
        for (const QString& h : withHistory) removeHistoryHost(historyFile(), h.toStdString());
    } catch (const std::exception& e) {
        context_.prompter.showMessage(e.what(), tr("History").toStdString());
    }
}

void HostTree::onScanPortChosen() { TreeView1DblClick(); }

void HostTree::onHistoryChosen() {
    QTreeWidgetItem* item = TreeView1->currentItem();
    if (item && nodeLevel(item) == 1) {
        emit hostHistoryRequested(item->text(0));
        return;
    }
    // From the menu bar the current node may be a mode node or none: the
    // selection says which host is meant.
    const QStringList hosts = selectedHosts();
    if (!hosts.isEmpty()) emit hostHistoryRequested(hosts.front());
}

bool HostTree::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Edit1) return false;
    const auto type = event->type();
    if (type == QEvent::FocusOut) enterPressed_ = false;
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The add runs when Enter comes up, and only for a press this box saw:
    // the release of the Enter that dismissed a message box lands here too
    // once the box has gone. Held down, the key repeats; it adds once.
    if (key->isAutoRepeat()) return false;
    if (type == QEvent::KeyPress) {
        enterPressed_ = true;
    } else if (enterPressed_) {
        enterPressed_ = false;
        AddHost();
    }
    return false;
}

} // namespace corvane
