#include "text_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>

#include "font_scale.h"
#include "skin_picture.h"

namespace corvane {

namespace {
// Room beside a caption on a skinned picture, and inside a caption box's frame.
constexpr int kPicturePadding = 10;
constexpr int kCaptionBoxPadding = 8;
// A push button's frame and margins; a group title's indent and frame.
constexpr int kButtonPadding = 14;
// A choice box's frame and arrow.
constexpr int kChoicePadding = 28;
constexpr int kGroupTitlePadding = 20;
// A glyph may reach a pixel or two past its advance.
constexpr int kLabelPadding = 2;
// An input box or list gives up width down to this.
constexpr int kLeastBoxWidth = 48;
// A panel or group whose controls grew past its edge: the width they need.
constexpr const char* kWidthForTexts = "widthForTexts";
// A control's width before it first widened.
constexpr const char* kBuiltWidth = "builtWidth";

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString withoutMnemonic(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// An image button or a tab: fixed-size pictures stacked over each other, the caption drawn on them.
std::vector<SkinPicture*> captionPictures(const QWidget* w) {
    std::vector<SkinPicture*> pictures;
    for (SkinPicture* p : w->findChildren<SkinPicture*>(Qt::FindDirectChildrenOnly))
        if (!p->caption().isEmpty()) pictures.push_back(p);
    return pictures;
}

// An input box or a list; a choice box keeps its width, which its items need.
bool givesWidth(const QWidget* w) {
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->property("captionBox").toBool();
    return qobject_cast<const QListWidget*>(w);
}

// A group around a list, which can be narrower (unless it grew for its own texts).
bool groupAroundList(const QWidget* w) {
    return qobject_cast<const QGroupBox*>(w) && w->findChild<QListWidget*>(QString(), Qt::FindDirectChildrenOnly) &&
           !w->property(kWidthForTexts).isValid();
}

void setWidth(QWidget* w, int width) {
    if (w->minimumWidth() == w->maximumWidth()) w->setFixedWidth(width);
    else w->resize(width, w->height());
}

void widen(QWidget* w, int extra) {
    if (!w->property(kBuiltWidth).isValid()) w->setProperty(kBuiltWidth, w->width());
    setWidth(w, w->width() + extra);
    for (SkinPicture* p : captionPictures(w)) p->resize(p->width() + extra, p->height());
}

// Narrows a group and what runs to its right edge inside it.
void narrowGroup(QWidget* group, int less) {
    for (QWidget* w : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->x() + w->width() >= group->width() - 10) setWidth(w, std::max(kLeastBoxWidth, w->width() - less));
    setWidth(group, group->width() - less);
}

bool sameRow(const QWidget* a, const QWidget* b) {
    return a->y() < b->y() + b->height() && b->y() < a->y() + a->height();
}

// Pulls a row that now runs past the container's right edge back to the
// left, into a group around a list before `cut` that narrows for it.
void pullBack(QWidget* container, QWidget* cut, const std::vector<QWidget*>& row,
              const std::vector<QWidget*>& children) {
    int end = cut->x() + cut->width();
    for (QWidget* w : row) end = std::max(end, w->x() + w->width());
    int over = end - container->width();
    if (over <= 0) return;
    for (QWidget* left : children) {
        if (left == cut || left->x() + left->width() > cut->x() + 1 || !sameRow(left, cut) || !groupAroundList(left))
            continue;
        const int given = std::min(over, left->width() - 2 * kLeastBoxWidth);
        if (given <= 0) continue;
        narrowGroup(left, given);
        for (QWidget* w : children)
            if (w->x() >= left->x() + left->width() + given - 1 && sameRow(w, cut)) w->move(w->x() - given, w->y());
        over -= given;
        if (over <= 0) return;
    }
}
} // namespace

namespace {
// The width at the present font, in the pixels the widget's geometry is in now.
int widthAtPresentFont(const QWidget* w) {
    // Style sheets set their fonts when a widget is polished.
    const_cast<QWidget*>(w)->ensurePolished();
    const int forControls = w->property(kWidthForTexts).toInt();
    if (const auto pictures = captionPictures(w); !pictures.empty()) {
        int widest = 0;
        for (SkinPicture* p : pictures) {
            p->ensurePolished();
            widest = std::max(widest, p->fontMetrics().horizontalAdvance(p->caption()));
        }
        return widest + kPicturePadding;
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->property("captionBox").toBool())
        return edit->fontMetrics().horizontalAdvance(edit->text()) + kCaptionBoxPadding;
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return static_cast<const QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    if (auto* button = qobject_cast<const QPushButton*>(w))
        return button->text().isEmpty() ? 0
                                         : button->fontMetrics().horizontalAdvance(withoutMnemonic(button->text())) +
                                               kButtonPadding;
    if (auto* choice = qobject_cast<const QComboBox*>(w))
        return choice->currentText().isEmpty()
                   ? 0
                   : choice->fontMetrics().horizontalAdvance(choice->currentText()) + kChoicePadding;
    if (auto* group = qobject_cast<const QGroupBox*>(w))
        return group->title().isEmpty()
                   ? forControls
                   : std::max(forControls, group->fontMetrics().horizontalAdvance(withoutMnemonic(group->title())) +
                                               kGroupTitlePadding);
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text())) return 0;
        return widestLine(label->fontMetrics(), label->text()) + kLabelPadding +
               (label->width() - label->contentsRect().width());
    }
    return forControls;
}
} // namespace

int textWidthNeeded(const QWidget* w) {
    const int width = widthAtPresentFont(w);
    // A control still at its built geometry is fitted at the built scale:
    // its text needs that much less there, since scaling (font_scale.h)
    // multiplies the rectangle afterwards.
    if (isFontScaled(w)) return width;
    return static_cast<int>(std::ceil(width / fontScale()));
}

bool fitRowsToTexts(QWidget* container) {
    std::vector<QWidget*> children;
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow()) children.push_back(w);
    std::stable_sort(children.begin(), children.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    bool changed = false;
    for (QWidget* cut : children) {
        const int extra = textWidthNeeded(cut) - cut->width();
        if (extra <= 0) continue;
        changed = true;
        const int right = cut->x() + cut->width();
        std::vector<QWidget*> row;
        // The frame's pictures stay where they are.
        for (QWidget* w : children)
            if (w != cut && w->x() >= right - 1 && sameRow(w, cut) && !qobject_cast<SkinPicture*>(w)) row.push_back(w);
        std::sort(row.begin(), row.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        widen(cut, extra);
        int shift = extra;
        for (QWidget* w : row) {
            w->move(w->x() + shift, w->y());
            if (shift > 0 && givesWidth(w)) {
                const int given = std::clamp(w->width() - kLeastBoxWidth, 0, shift);
                setWidth(w, w->width() - given);
                shift -= given;
            }
        }
        pullBack(container, cut, row, children);
    }
    if (changed) {
        int end = 0;
        for (QWidget* w : children)
            if (!qobject_cast<SkinPicture*>(w)) end = std::max(end, w->x() + w->width());
        if (end > container->width()) container->setProperty(kWidthForTexts, end + 2);
    }
    return changed;
}

void fitAllRowsToTexts(QWidget* root) {
    QList<QWidget*> containers = root->findChildren<QWidget*>();
    containers.prepend(root);
    std::reverse(containers.begin(), containers.end());
    for (QWidget* w : containers) {
        if (w->layout() || (w != root && w->isWindow())) continue;
        const QByteArray kind = w->metaObject()->className();
        if (w == root || qobject_cast<QGroupBox*>(w) || kind == "QWidget" || kind == "QFrame") fitRowsToTexts(w);
    }
}

int widthForTexts(const QWidget* container) { return container->property(kWidthForTexts).toInt(); }

int keepInside(QWidget* page) {
    if (widthForTexts(page) <= page->width()) return 0;
    int more = 0;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant built = w->property(kBuiltWidth);
        if (!built.isValid() || w->x() + w->width() <= page->width()) continue;
        more = std::max(more, w->width() - built.toInt());
        setWidth(w, built.toInt());
    }
    return more;
}

} // namespace corvane
