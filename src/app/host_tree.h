#pragma once
// The host list on the left of the window (Panel2): the add bar (Panel3:
// "IP:", Edit1, ImgAdd) above the tree TreeView1, kept in the settings
// store under the host list key, one value per host named by the host
// text and holding its mode text ("S:80", "A:25", or empty for ping).
//
// The tree renders the coordinator's host list model and sends the host
// list's commands (add, rename, delete, enable) to the coordinator, which
// keeps store and model together. The model: the root "IP" at
// position 0, one level-1 node per host in the store's order, and under a
// host at most one mode node. Other code addresses nodes by position (root
// 0, then every node in display order). Icons 0/1/2 (available, failed,
// disabled) are kept by the model; which hosts are disabled is also kept in
// the store and comes back with every load.
#include <filesystem>
#include <memory>
#include <vector>

#include <QStringList>
#include <QWidget>

#include "app_context.h"

class QAction;
class QLineEdit;
class QMenu;
class QTreeWidgetItem;

namespace corvane {

class Coordinator;
class HostList;
class HostTreeView;
class ReportPump;
struct Report;
class ImageButton;
class ImageButtonRow;
class KeyRoutes;

class HostTree : public QWidget {
    Q_OBJECT
public:
    // Works through `coordinator`; without one (a tree on its own) it keeps
    // a coordinator of its own and shows its refusals itself.
    explicit HostTree(AppContext& context, QWidget* parent = nullptr, Coordinator* coordinator = nullptr);
    ~HostTree() override;

    QWidget* Panel3;
    QLineEdit* Edit1;
    ImageButton* ImgAdd;
    ImageButtonRow* addButtons;
    HostTreeView* TreeView1;
    QMenu* TreePopup;
    QAction* Diesable1;
    QAction* Enable1;
    QAction* Edit7;
    QAction* Delete1;
    QAction* ScanPort1;
    QAction* History1;

    // Rebuilds the tree from the store, fully expanded. A failure ends the
    // load quietly, keeping the nodes built so far.
    void LoadHostTree();
    // Adds the host typed into Edit1, after checking it resolves and is
    // not in the tree yet.
    void AddHost();

    // Nodes by position: 0 the root, then every node in display order.
    int nodeCount() const;
    QTreeWidgetItem* nodeAt(int position) const;
    // 0 the root, 1 a host entry, 2 a mode node.
    static int nodeLevel(const QTreeWidgetItem* item);
    static int nodeIcon(const QTreeWidgetItem* item);
    // Shows `index` on the node (the model is not changed).
    static void setNodeIcon(QTreeWidgetItem* item, int index);
    // The same for a host entry and its mode node.
    static void showHostIcon(QTreeWidgetItem* item, int index);

    // The tree's keys: Delete, and the Menu key and Shift+F10 for the popup.
    void routeKeys(KeyRoutes& routes);
    // The selected host entries' texts, top to bottom.
    QStringList selectedHosts() const;
    // "Delete 2 hosts: localhost, 127.0.0.8?"
    static QString deleteQuestion(const QStringList& hosts);

    // The jobs' reports of one turn: icons the monitor set, "Delete" on or off.
    void applyReports(const std::vector<Report>& reports);

public slots:
    void onTreeClicked();
    void TreeView1MouseDown(const QPoint& pos);
    void TreeView1DblClick();
    void onDisableChosen();
    void onEnableChosen();
    void onEditChosen();
    void onDeleteChosen();
    void onScanPortChosen();
    void onHistoryChosen();

signals:
    // A click on a host entry: its text goes into the host boxes of the pages.
    void hostChosen(const QString& host);
    // A double click (or "Options") on a host entry: its options dialog.
    void hostOptionsRequested(QTreeWidgetItem* host);
    // "History" on a host entry: its check history.
    void hostHistoryRequested(const QString& host);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int icon);
    int positionOf(const QTreeWidgetItem* item) const;
    // Rebuilds every node from the model, fully expanded.
    void render();
    void buildAddBar();
    void buildPopup();
    // The popup under the current node (Menu key, Shift+F10).
    void openPopupFromKeyboard();
    // After a delete: asks whether the deleted hosts' check history goes too.
    void offerHistoryRemoval(const QStringList& hosts);
    std::filesystem::path historyFile() const;
    void setSelectedEnabled(bool enabled);

    AppContext& context_;
    std::unique_ptr<Coordinator> ownCoordinator_;
    Coordinator* coordinator_;
    ReportPump* ownPump_ = nullptr;
    HostList* model_;
    std::vector<QTreeWidgetItem*> items_; // by position
    // Enter went down in Edit1 and has not come up yet.
    bool enterPressed_ = false;
};

} // namespace corvane
