#include "tab_strip.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include "skin_tab.h"

namespace corvane {

TabStrip::TabStrip(QWidget* pageArea, QWidget* parent) : QWidget(parent), pageArea_(pageArea) {
    setObjectName(QStringLiteral("PanelTab"));
    watchBackground(this);
}

SkinTab* TabStrip::addTab(const QString& baseName, const QString& caption, int x, int width,
                          QWidget* panel) {
    auto* tab = new SkinTab(baseName, caption, width, this);
    tab->move(x, height() - SkinTab::kHeight);
    tabs_.push_back(tab);
    panels_.push_back(panel);
    connect(tab, &SkinTab::hovered, this, [this, tab] {
        for (SkinTab* other : tabs_)
            if (other != tab && !other->isSelected()) other->showNormal();
    });
    connect(tab, &SkinTab::pressedOn, this, [this, tab] {
        for (SkinTab* other : tabs_)
            if (other != tab) other->deselect();
    });
    const size_t index = tabs_.size() - 1;
    connect(tab, &SkinTab::activated, this, [this, index] {
        if (panels_[index]) showPage(panels_[index]);
        // Screen readers hear which tab is selected now.
        for (SkinTab* each : tabs_) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(each, changed);
            QAccessible::updateAccessibility(&event);
        }
    });
    return tab;
}

void TabStrip::setPanel(size_t tab, QWidget* panel) { panels_.at(tab) = panel; }

bool TabStrip::showsPageOf(const SkinTab* tab) const {
    if (tab->isSelected()) return true;
    // At start no tab is drawn selected, yet the first page shows.
    for (const SkinTab* each : tabs_)
        if (each->isSelected()) return false;
    const QWidget* panel = panelOf(tab);
    return panel && panel->isVisible();
}

QWidget* TabStrip::panelOf(const SkinTab* tab) const {
    for (size_t i = 0; i < tabs_.size(); ++i)
        if (tabs_[i] == tab) return panels_[i];
    return nullptr;
}

void TabStrip::watchBackground(QWidget* widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void TabStrip::showUnselectedNormal() {
    for (SkinTab* tab : tabs_)
        if (!tab->isSelected()) tab->showNormal();
}

void TabStrip::showPage(QWidget* panel) {
    // Hiding three panels and showing one in a single repaint, without flicker.
    pageArea_->setUpdatesEnabled(false);
    for (QWidget* other : panels_)
        if (other && other != panel) other->hide();
    panel->show();
    panel->raise();
    pageArea_->setUpdatesEnabled(true);
    emit pageShown(panel);
}

bool TabStrip::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::MouseMove) showUnselectedNormal();
    return false;
}

void TabStrip::paintEvent(QPaintEvent*) {
    // The base line the tabs stand on, joined by the selected one.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.fillRect(0, height() - 1, width(), 1, QColor(0x7d, 0x92, 0xb8));
}

} // namespace corvane
