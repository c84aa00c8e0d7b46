#include "image_button_row.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QEvent>
#include <QWidget>

#include "image_button.h"

namespace corvane {

void ImageButtonRow::addButton(ImageButton* button) {
    buttons_.push_back(button);
    connect(button, &ImageButton::hovered, this, [this, button] {
        for (ImageButton* other : buttons_)
            if (other != button) other->showNormal();
    });
}

void ImageButtonRow::addBackground(QWidget* widget, bool takesFocus) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    // Lists and trees get their pointer moves on the viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
        area->viewport()->setMouseTracking(true);
        area->viewport()->installEventFilter(this);
    }
    if (takesFocus) focusTakers_.push_back(widget);
}

void ImageButtonRow::showAllNormal() {
    for (ImageButton* button : buttons_) button->showNormal();
}

bool ImageButtonRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        showAllNormal();
        for (QWidget* widget : focusTakers_)
            if (widget == watched) widget->setFocus(Qt::MouseFocusReason);
    }
    return false;
}

} // namespace corvane
