#include "grow_layout.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QWidget>

namespace corvane {

namespace {
int share(double fraction, int growth) { return static_cast<int>(std::lround(fraction * growth)); }
} // namespace

GrowLayout::GrowLayout(QWidget* container) : QObject(container), container_(container), built_(container->size()) {
    setObjectName(QStringLiteral("GrowLayout"));
    container->installEventFilter(this);
}

void GrowLayout::add(QWidget* control, Growth growth) { entries_.push_back({control, control->geometry(), growth}); }

GrowLayout* GrowLayout::of(QWidget* container) {
    return container ? container->findChild<GrowLayout*>(QStringLiteral("GrowLayout"), Qt::FindDirectChildrenOnly)
                     : nullptr;
}

void GrowLayout::apply() {
    const int dx = std::max(0, container_->width() - built_.width());
    const int dy = std::max(0, container_->height() - built_.height());
    for (const Entry& e : entries_) {
        QWidget* control = e.control;
        // A control that became a window of its own (the endpoint sheets) places itself.
        if (!control || control->isWindow()) continue;
        const Growth& g = e.growth;
        // Both edges from the built ones, so neighbours that split the
        // growth keep the gap between them to the pixel.
        const int left = e.built.left() + share(g.moveX, dx);
        const int right = e.built.left() + e.built.width() + share(g.moveX + g.growX, dx);
        const int top = e.built.top() + share(g.moveY, dy);
        const int bottom = e.built.top() + e.built.height() + share(g.moveY + g.growY, dy);
        const QRect wanted(left, top, right - left, bottom - top);
        if (control->geometry() != wanted) control->setGeometry(wanted);
        if (GrowLayout* inner = of(control)) inner->apply();
    }
}

bool GrowLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == container_ && event->type() == QEvent::Resize) apply();
    return false;
}

} // namespace corvane
