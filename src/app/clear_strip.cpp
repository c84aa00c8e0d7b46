#include "clear_strip.h"

#include <QPainter>

namespace corvane {

ClearStrip::ClearStrip(const QString& name, QWidget* parent) : QToolButton(parent) {
    setObjectName(name);
    setToolTip(tr("Clear"));
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
}

void ClearStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool hot = underMouse();
    const bool down = isDown();
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, down ? QColor(0xa9, 0xb9, 0xd8) : hot ? QColor(0xf2, 0xf6, 0xff) : QColor(0xe4, 0xe9, 0xf2));
    g.setColorAt(1, down ? QColor(0xc8, 0xd3, 0xe8) : hot ? QColor(0xcf, 0xdc, 0xf3) : QColor(0xc9, 0xd2, 0xe2));
    p.fillRect(rect(), g);
    p.setPen(hot ? QColor(0x2f, 0x6f, 0xd0) : QColor(0x9a, 0xa9, 0xc4));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace corvane
