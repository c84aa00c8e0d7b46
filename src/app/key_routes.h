#pragma once
// The window's keyboard routes in one place: which key, pressed while which
// widget has the focus, runs what. A route for the menu keys (the Menu key
// and Shift+F10) also takes the platform's keyboard context-menu event, so
// the menu opens once whichever of the two arrives.
#include <functional>
#include <vector>

#include <QKeySequence>
#include <QObject>

class QWidget;

namespace corvane {

class KeyRoutes : public QObject {
    Q_OBJECT
public:
    explicit KeyRoutes(QObject* parent = nullptr) : QObject(parent) {}

    // `key` (with its modifiers) on `widget` runs `action`; the key goes no further.
    void add(QWidget* widget, const QKeySequence& key, std::function<void()> action);
    // The Menu key and Shift+F10 on `widget` run `openMenu`.
    void addMenuKeys(QWidget* widget, std::function<void()> openMenu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Route {
        QWidget* widget;
        QKeySequence key;
        std::function<void()> action;
    };
    void watch(QWidget* widget);
    const Route* find(QObject* widget, const QKeySequence& key) const;

    std::vector<Route> routes_;
};

} // namespace corvane
