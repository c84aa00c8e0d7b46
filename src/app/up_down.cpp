#include "up_down.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace corvane {

UpDown::UpDown(QLineEdit* associate, int minimum, int maximum, int increment, int padWidth,
               QWidget* parent)
    : QWidget(parent), associate_(associate), minimum_(minimum), maximum_(maximum),
      increment_(increment), padWidth_(padWidth), position_(minimum) {
    up_ = new QToolButton(this);
    down_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName(tr("Up"));
    down_->setAccessibleName(tr("Down"));
    for (QToolButton* b : {up_, down_}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setIconSize(QSize(6, 6));
    }
    connect(up_, &QToolButton::clicked, this, &UpDown::stepUp);
    connect(down_, &QToolButton::clicked, this, &UpDown::stepDown);
    associate_->installEventFilter(this);
    bool ok = false;
    const int current = associate_->text().trimmed().toInt(&ok);
    if (ok) position_ = std::clamp(current, minimum_, maximum_);
}

void UpDown::resizeEvent(QResizeEvent*) {
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

void UpDown::step(int direction) {
    bool ok = false;
    const int current = associate_->text().trimmed().toInt(&ok);
    // A box that holds no number steps from the last position.
    const long long base = ok ? current : position_;
    position_ = static_cast<int>(
        std::clamp<long long>(base + static_cast<long long>(direction) * increment_, minimum_, maximum_));
    associate_->setText(QStringLiteral("%1").arg(position_, padWidth_, 10, QLatin1Char(' ')));
}

bool UpDown::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up) { stepUp(); return true; }
        if (key == Qt::Key_Down) { stepDown(); return true; }
    }
    return false;
}

} // namespace corvane
