#include "app_style.h"

#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionGroupBox>

namespace corvane {

namespace {
const QColor kLine(0xa7, 0xb6, 0xd2);
const QColor kBoxFill(0xf7, 0xf9, 0xfd);
const QColor kTitle(0x1b, 0x2a, 0x59);
const QColor kCaptionFill(0xdf, 0xe6, 0xf3);
// The frame starts this far below the top; the title sits on its line.
constexpr int kFrameTop = 7;
constexpr int kTitleLeft = 8;
constexpr int kTitlePadding = 3;

bool isCaptionBox(const QWidget* widget) {
    return widget && qobject_cast<const QLineEdit*>(widget) && widget->property("captionBox").toBool();
}

QRect titleRect(const QStyleOptionGroupBox& box) {
    if (box.text.isEmpty()) return {};
    // Two pixels of room either side of the text besides the padding, as the window has always shown it.
    const int width = box.fontMetrics.horizontalAdvance(box.text) + 2 * kTitlePadding + 4;
    return {box.rect.left() + kTitleLeft, box.rect.top(), width, box.fontMetrics.height()};
}
} // namespace

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    if (hint == SH_ToolTip_WakeUpDelay) return 100;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox))
        return QProxyStyle::subControlRect(control, option, sub, widget);
    switch (sub) {
    case SC_GroupBoxFrame:
        return box->rect.adjusted(0, kFrameTop, 0, 0);
    case SC_GroupBoxLabel:
        return titleRect(*box);
    case SC_GroupBoxContents:
        return box->rect.adjusted(1, std::max(kFrameTop, box->fontMetrics.height()) + 1, -1, -1);
    default:
        return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || !box || (box->subControls & SC_GroupBoxCheckBox)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(box->rect.adjusted(0, kFrameTop, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRect title = titleRect(*box);
    painter->setPen(Qt::NoPen);
    painter->setBrush(kBoxFill);
    painter->drawRoundedRect(frame, 4, 4);
    // The line stops where the title stands on it.
    if (!title.isEmpty()) painter->setClipRegion(QRegion(box->rect) - QRegion(title));
    painter->setPen(QPen(kLine, 1));
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(frame, 4, 4);
    painter->setClipping(false);
    if (!title.isEmpty()) {
        painter->setPen(box->state & State_Enabled ? kTitle : box->palette.color(QPalette::Disabled, QPalette::WindowText));
        painter->drawText(title.adjusted(kTitlePadding, 0, -kTitlePadding, 0), Qt::AlignCenter, box->text);
    }
    painter->restore();
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    if (element == PE_PanelLineEdit && isCaptionBox(widget)) {
        painter->fillRect(option->rect, kCaptionFill);
        painter->setPen(kLine);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QIcon AppStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    // Every menu bar asks for its overflow chevron when it is made; the
    // platform's comes from an image file, whose loading brings in all of
    // Qt's image plugins at start. This one is drawn.
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1b, 0x2a, 0x59), 1.5));
        QTransform turn;
        if (icon == SP_ToolBarVerticalExtensionButton) turn.translate(16, 0).rotate(90);
        p.setTransform(turn);
        for (int x : {4, 8}) p.drawPolyline(QPolygonF({QPointF(x, 4), QPointF(x + 4, 8), QPointF(x, 12)}));
        p.end();
        return QIcon(pm);
    }
    return QProxyStyle::standardIcon(icon, option, widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    // A caption box's frame is one pixel wide.
    if (metric == PM_DefaultFrameWidth && isCaptionBox(widget)) return 1;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

} // namespace corvane
