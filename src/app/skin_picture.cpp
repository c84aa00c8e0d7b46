#include "skin_picture.h"

#include <QPainter>
#include <QSvgRenderer>

#include "skin.h"

namespace corvane {

SkinPicture::SkinPicture(const QString& svgName, QWidget* parent)
    : QWidget(parent), svgName_(svgName), captionColor_(kCaptionText) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void SkinPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    skinRenderer(svgName_).render(&p, QRectF(rect()));
    if (!caption_.isEmpty()) {
        p.setFont(font());
        p.setPen(captionColor_);
        p.drawText(rect(), Qt::AlignCenter, caption_);
    }
}

} // namespace corvane
