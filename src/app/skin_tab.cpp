#include "skin_tab.h"

#include <QMouseEvent>

#include "skin.h"
#include "skin_accessible.h"
#include "skin_picture.h"

namespace corvane {

SkinTab::SkinTab(const QString& baseName, const QString& caption, int width, QWidget* parent)
    : QWidget(parent) {
    // Screen readers name it by its caption (skin_accessible.h gives it its role).
    installSkinAccessibility();
    setAccessibleName(caption);
    setObjectName(baseName + QStringLiteral("Tab"));
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(width, kHeight);
    const QString skin = QStringLiteral("tab%1_").arg(width);
    pressed_ = new SkinPicture(skin + QStringLiteral("selected"), this);
    hover_ = new SkinPicture(skin + QStringLiteral("enter"), this);
    normal_ = new SkinPicture(skin + QStringLiteral("normal"), this);
    pressed_->setObjectName(baseName + QStringLiteral("Click"));
    hover_->setObjectName(baseName + QStringLiteral("Enter"));
    normal_->setObjectName(baseName);
    for (SkinPicture* picture : {pressed_, hover_, normal_}) {
        picture->setGeometry(0, 0, width, kHeight);
        picture->setCaption(caption);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    pressed_->setFont(uiBoldFont());
    pressed_->setCaptionColor(kNavy);
    hover_->setCaptionColor(QColor(0x12, 0x4a, 0xa8));
}

bool SkinTab::isSelected() const { return hover_->isHidden(); }

void SkinTab::showNormal() { normal_->show(); }

void SkinTab::deselect() {
    hover_->show();
    normal_->show();
}

void SkinTab::choose() {
    // As hover, press and release on the tab, for the keyboard.
    normal_->hide();
    hover_->hide();
    emit pressedOn();
    emit activated();
}

void SkinTab::mouseMoveEvent(QMouseEvent*) {
    if (!normal_->isHidden()) {
        normal_->hide();
        emit hovered();
    }
}

void SkinTab::mousePressEvent(QMouseEvent* event) {
    if (normal_->isHidden() && !hover_->isHidden()) {
        hover_->hide();
        pressStarted_ = true;
        emit pressedOn();
    }
    event->accept();
}

void SkinTab::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressStarted_) return;
    pressStarted_ = false;
    if (rect().contains(event->position().toPoint())) emit activated();
}

} // namespace corvane
