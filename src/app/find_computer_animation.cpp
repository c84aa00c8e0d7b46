#include "find_computer_animation.h"

#include <cmath>

#include <QPainter>
#include <QSvgRenderer>

#include "skin.h"

namespace corvane {

FindComputerAnimation::FindComputerAnimation(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    timer_.setInterval(110);
    connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrames;
        update();
    });
}

void FindComputerAnimation::start() {
    if (!timer_.isActive()) timer_.start();
    setToolTip(runningTip_);
}

void FindComputerAnimation::stop() {
    timer_.stop();
    setToolTip(QString());
    frame_ = 0;
    update();
}

void FindComputerAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    skinRenderer(QStringLiteral("ani_computer")).render(&p, box);
    // The glass circles the screen; frame 0 rests at the upper left.
    const qreal angle = 2 * M_PI * frame_ / kFrames + M_PI * 1.25;
    const qreal radius = side * 0.16;
    const QPointF centre = box.center() + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    const qreal lens = side * 0.62;
    // The glass's ring sits at 13/32 of its picture.
    const QRectF lensBox(centre.x() - lens * 13 / 32, centre.y() - lens * 13 / 32, lens, lens);
    skinRenderer(QStringLiteral("ani_lens")).render(&p, lensBox);
}

void FindComputerAnimation::setRunningTip(const QString& tip) {
    runningTip_ = tip;
    if (isActive()) setToolTip(tip);
}

} // namespace corvane
