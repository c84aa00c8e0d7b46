#include "skin_accessible.h"

#include <QAccessibleWidget>

#include "image_button.h"
#include "skin_tab.h"
#include "tab_strip.h"

namespace corvane {

namespace {

// A control drawn from pictures: one object, its pictures no children.
class PictureControl : public QAccessibleWidget {
public:
    PictureControl(QWidget* w, QAccessible::Role role) : QAccessibleWidget(w, role) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
};

class ButtonAccessible : public PictureControl {
public:
    explicit ButtonAccessible(ImageButton* b) : PictureControl(b, QAccessible::Button) {}
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<ImageButton*>(widget())->press();
    }
};

class TabAccessible : public PictureControl {
public:
    explicit TabAccessible(SkinTab* t) : PictureControl(t, QAccessible::PageTab) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        auto* tab = static_cast<SkinTab*>(widget());
        auto* strip = qobject_cast<TabStrip*>(tab->parentWidget());
        s.selected = strip ? strip->showsPageOf(tab) : tab->isSelected();
        return s;
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<SkinTab*>(widget())->choose();
    }
};

QAccessibleInterface* skinFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    if (className == QLatin1String("corvane::ImageButton"))
        return new ButtonAccessible(static_cast<ImageButton*>(object));
    if (className == QLatin1String("corvane::SkinTab")) return new TabAccessible(static_cast<SkinTab*>(object));
    // The history's chart: one object named with its summary as its
    // description; its drawn items are no objects of their own.
    if (className == QLatin1String("QChartView"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    if (className == QLatin1String("corvane::TabStrip"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::PageTabList);
    return nullptr;
}

} // namespace

void installSkinAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(skinFactory);
        return true;
    }();
    (void)installed;
}

} // namespace corvane
