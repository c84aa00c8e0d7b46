#include "page_panel.h"

#include <QGroupBox>
#include <QLineEdit>

namespace corvane {

PagePanel::PagePanel(AppContext& context, const QString& name, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(name);
    setAutoFillBackground(true);
    resize(kWidth, kHeight);
}

QGroupBox* makeGroup(const QString& name, const QString& title, const QRect& geometry,
                     QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    return group;
}

QLineEdit* makeCaptionBox(const QString& name, const QString& text, const QRect& geometry,
                          QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(geometry);
    box->setProperty("captionBox", true); // AppStyle draws its tinted panel
    box->setAccessibleName(text);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Text, QColor(0x1b, 0x2a, 0x59));
    box->setPalette(palette);
    return box;
}

QLineEdit* makeEdit(const QString& name, const QRect& geometry, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

} // namespace corvane
