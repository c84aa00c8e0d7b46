#include "font_scale.h"

#include <cmath>
#include <vector>

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace corvane {

namespace {

constexpr const char* kScaledMark = "corvaneFontScaled";
// QWIDGETSIZE_MAX: an unset maximum stays unset.
constexpr int kNoLimit = (1 << 24) - 1;

int scaledLimit(int pixels, double factor) { return pixels >= kNoLimit || pixels <= 0 ? pixels : scaled(pixels, factor); }

// Edges scaled one by one, so neighbours that touched still touch.
QRect scaledRect(const QRect& r, double factor) {
    const int left = scaled(r.x(), factor), top = scaled(r.y(), factor);
    return {left, top, scaled(r.x() + r.width(), factor) - left, scaled(r.y() + r.height(), factor) - top};
}

void scaleHeader(QHeaderView* header, double factor) {
    // Taken first: a new default size resizes the sections that had the old one.
    std::vector<int> sizes;
    for (int i = 0; i < header->count(); ++i) sizes.push_back(header->sectionSize(i));
    header->setMinimumSectionSize(scaled(header->minimumSectionSize(), factor));
    header->setDefaultSectionSize(scaled(header->defaultSectionSize(), factor));
    for (int i = 0; i < header->count(); ++i) header->resizeSection(i, scaled(sizes[size_t(i)], factor));
}

void scaleOne(QWidget* w, double factor) {
    w->setProperty(kScaledMark, true);
    const QSize min = w->minimumSize(), max = w->maximumSize();
    w->setMinimumSize(scaledLimit(min.width(), factor), scaledLimit(min.height(), factor));
    w->setMaximumSize(scaledLimit(max.width(), factor), scaledLimit(max.height(), factor));
    const bool managed = w->parentWidget() && w->parentWidget()->layout() && !w->isWindow();
    if (!managed) {
        if (w->isWindow()) w->resize(scaled(w->width(), factor), scaled(w->height(), factor));
        else w->setGeometry(scaledRect(w->geometry(), factor));
    }
    if (auto* header = qobject_cast<QHeaderView*>(w)) scaleHeader(header, factor);
    // The state balls beside the hosts grow with the text of their rows.
    else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->iconSize().isValid())
        view->setIconSize(QSize(scaled(view->iconSize().width(), factor), scaled(view->iconSize().height(), factor)));
}

} // namespace

double fontScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1.0;
    return std::max(1.0, screen->logicalDotsPerInchY() / 96.0);
}

bool isFontScaled(const QWidget* w) { return w->property(kScaledMark).toBool(); }

int scaled(int builtPixels, double factor) { return static_cast<int>(std::lround(builtPixels * factor)); }

void scaleBuiltGeometry(QWidget* root, bool withRoot, double factor) {
    if (factor <= 1.0) return;
    if (withRoot && !root->property(kScaledMark).toBool()) scaleOne(root, factor);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || w->property(kScaledMark).toBool()) continue;
        scaleOne(w, factor);
    }
}

} // namespace corvane
