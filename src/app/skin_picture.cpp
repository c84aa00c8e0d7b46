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

SkinFrame buildSkinFrame(QWidget* parent, int clientWidth, int clientHeight, int titleHeight,
                         int bottomHeight, int sideWidth) {
    auto make = [parent](const char* svg, const char* name, QRect where) {
        auto* picture = new SkinPicture(QString::fromLatin1(svg), parent);
        picture->setObjectName(QString::fromLatin1(name));
        picture->setGeometry(where);
        return picture;
    };
    const int sideHeight = clientHeight - titleHeight - bottomHeight;
    return {make("title", "Image1", {0, 0, clientWidth, titleHeight}),
            make("frame_bottom", "Image2", {0, clientHeight - bottomHeight, clientWidth, bottomHeight}),
            make("frame_side", "Image3", {0, titleHeight, sideWidth, sideHeight}),
            make("frame_side", "Image4", {clientWidth - sideWidth, titleHeight, sideWidth, sideHeight})};
}

} // namespace corvane
