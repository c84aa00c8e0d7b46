#pragma once
// One picture of the skin: an SVG drawn over the whole widget, with an
// optional caption on top. The building block of the title, the frame,
// the tabs and the image buttons.
#include <QColor>
#include <QWidget>

namespace corvane {

class SkinPicture : public QWidget {
    Q_OBJECT
public:
    SkinPicture(const QString& svgName, QWidget* parent = nullptr);

    void setCaption(const QString& caption) { caption_ = caption; update(); }
    const QString& caption() const { return caption_; }
    void setCaptionColor(const QColor& color) { captionColor_ = color; update(); }
    const QString& svgName() const { return svgName_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString svgName_;
    QString caption_;
    QColor captionColor_;
};

// The title picture and the three frame strips of a skinned window, named
// Image1 (title), Image2 (bottom), Image3 (left) and Image4 (right).
struct SkinFrame {
    SkinPicture* title;
    SkinPicture* bottom;
    SkinPicture* left;
    SkinPicture* right;
};
SkinFrame buildSkinFrame(QWidget* parent, int clientWidth, int clientHeight, int titleHeight,
                         int bottomHeight, int sideWidth);

} // namespace corvane
