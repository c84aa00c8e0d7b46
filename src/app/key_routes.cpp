#include "key_routes.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QWidget>

namespace corvane {

namespace {
const QKeySequence kMenuKey(Qt::Key_Menu);
const QKeySequence kShiftF10(Qt::SHIFT | Qt::Key_F10);
} // namespace

void KeyRoutes::watch(QWidget* widget) {
    for (const Route& r : routes_)
        if (r.widget == widget) return;
    widget->installEventFilter(this);
    connect(widget, &QObject::destroyed, this, [this, widget] {
        std::erase_if(routes_, [widget](const Route& r) { return r.widget == widget; });
    });
}

void KeyRoutes::add(QWidget* widget, const QKeySequence& key, std::function<void()> action) {
    watch(widget);
    routes_.push_back({widget, key, action});
    // A spin box types into its line edit, which then has the keys.
    if (QWidget* proxy = widget->focusProxy()) {
        watch(proxy);
        routes_.push_back({proxy, key, std::move(action)});
    }
}

void KeyRoutes::addMenuKeys(QWidget* widget, std::function<void()> openMenu) {
    add(widget, kMenuKey, openMenu);
    add(widget, kShiftF10, std::move(openMenu));
}

const KeyRoutes::Route* KeyRoutes::find(QObject* widget, const QKeySequence& key) const {
    for (const Route& r : routes_)
        if (r.widget == widget && r.key == key) return &r;
    return nullptr;
}

bool KeyRoutes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keypad keys count as their ordinary twins ("." of the keypad too).
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (const Route* r = find(watched, QKeySequence(key->keyCombination().key() | mods))) {
            const auto action = r->action; // the action may change the routes
            action();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu) {
        // The platform turns the Menu key into this as well; the key's own
        // route has run already or runs now, not both.
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (menu->reason() == QContextMenuEvent::Keyboard) {
            if (const Route* r = find(watched, kMenuKey)) {
                const auto action = r->action;
                action();
                return true;
            }
        }
    }
    return false;
}

} // namespace corvane
