#pragma once
// The image buttons that sit in one row. Hovering one shows the normal
// pictures of the others again; the pointer moving over the row's
// background (its group box or panel and some neighbours) ends every
// hover. Some backgrounds also take the keyboard focus when the pointer
// moves over them.
#include <vector>

#include <QObject>

class QWidget;

namespace corvane {

class ImageButton;

class ImageButtonRow : public QObject {
    Q_OBJECT
public:
    explicit ImageButtonRow(QObject* parent = nullptr) : QObject(parent) {}

    void addButton(ImageButton* button);
    void addBackground(QWidget* widget, bool takesFocus = false);
    void showAllNormal();
    const std::vector<ImageButton*>& buttons() const { return buttons_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<ImageButton*> buttons_;
    std::vector<QWidget*> focusTakers_;
};

} // namespace corvane
