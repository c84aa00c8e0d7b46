#include "image_button.h"

#include <QMouseEvent>

#include "skin_picture.h"

namespace corvane {

ImageButton::ImageButton(const QString& normalName, const QString& enterName,
                         const QString& clickName, const QString& caption, QWidget* parent,
                         Trigger trigger)
    : QWidget(parent), trigger_(trigger) {
    setObjectName(normalName + QStringLiteral("Button"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kWidth, kHeight + 1);

    // Created bottom first, so the normal picture lies on top.
    pressed_ = new SkinPicture(QStringLiteral("button_click"), this);
    hover_ = new SkinPicture(QStringLiteral("button_enter"), this);
    normal_ = new SkinPicture(QStringLiteral("button_normal"), this);
    pressed_->setObjectName(clickName);
    hover_->setObjectName(enterName);
    normal_->setObjectName(normalName);
    pressed_->setGeometry(0, 1, kWidth, kHeight);
    hover_->setGeometry(0, 0, kWidth, kHeight);
    normal_->setGeometry(0, 0, kWidth, kHeight);
    for (SkinPicture* picture : {pressed_, hover_, normal_}) {
        picture->setCaption(caption);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    hover_->setCaptionColor(QColor(0x12, 0x4a, 0xa8));
}

void ImageButton::showNormal() {
    normal_->show();
}

bool ImageButton::isHovered() const { return normal_->isHidden() && !hover_->isHidden(); }

bool ImageButton::isPressed() const { return normal_->isHidden() && hover_->isHidden(); }

void ImageButton::mouseMoveEvent(QMouseEvent* event) {
    if (!normal_->isHidden() && normal_->geometry().contains(event->position().toPoint())) {
        normal_->hide();
        emit hovered();
    }
}

void ImageButton::mousePressEvent(QMouseEvent* event) {
    // Only the hover picture reacts to a press; the normal one has no handler.
    if (normal_->isHidden() && !hover_->isHidden()) {
        hover_->hide();
        pressStarted_ = true;
    }
    event->accept();
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressStarted_) return;
    pressStarted_ = false;
    hover_->show();
    if (trigger_ == TriggerOnRelease || rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace corvane
