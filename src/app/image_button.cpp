#include "image_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "skin_accessible.h"
#include "skin_picture.h"

namespace corvane {

namespace {
// The dotted focus frame over a button's pictures.
class DottedFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(QPen(QColor(0x12, 0x4a, 0xa8), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
} // namespace

ImageButton::ImageButton(const QString& normalName, const QString& enterName,
                         const QString& clickName, const QString& caption, QWidget* parent,
                         Trigger trigger)
    : QWidget(parent), trigger_(trigger) {
    // Screen readers name it by its caption (skin_accessible.h gives it its role).
    installSkinAccessibility();
    setAccessibleName(caption);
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
    // Reached with Tab and pressed with Space or Enter; a dotted frame
    // over the pictures shows where the focus is.
    setFocusPolicy(Qt::TabFocus);
    focusMark_ = new DottedFrame(this);
    focusMark_->setObjectName(normalName + QStringLiteral("Focus"));
    focusMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    focusMark_->hide();
}

void ImageButton::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    focusMark_->setGeometry(rect().adjusted(3, 3, -3, -4)); // some dialogs make their buttons smaller
    focusMark_->raise();
    focusMark_->show();
}

void ImageButton::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    focusMark_->hide();
}

void ImageButton::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // One command per key press: a held key repeats, and the release of a
    // key that dismissed a message box lands here afterwards; neither counts.
    if (!event->isAutoRepeat()) emit clicked();
    event->accept();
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
