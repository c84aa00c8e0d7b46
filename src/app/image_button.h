#pragma once
// A skinned command button made of three stacked pictures: the normal
// picture on top, the hover picture below it and the pressed picture at the
// bottom, one pixel lower. Which picture shows is all the state there is:
//  - the pointer moving over the normal picture hides it (hover);
//  - a button going down on the hover picture hides it (pressed);
//  - the button coming up shows the hover picture again, and the command
//    runs (clicked) when the release is over the button, or on any release
//    for a button made with TriggerOnRelease.
// Ending the hover is the row's business (ImageButtonRow).
#include <QWidget>

namespace corvane {

class SkinPicture;

class ImageButton : public QWidget {
    Q_OBJECT
public:
    enum Trigger { ClickInside, TriggerOnRelease };

    // The three pictures get the given object names; the button itself is
    // named `normalName` + "Button".
    ImageButton(const QString& normalName, const QString& enterName, const QString& clickName,
                const QString& caption, QWidget* parent = nullptr, Trigger trigger = ClickInside);

    SkinPicture* normalPicture() const { return normal_; }
    SkinPicture* hoverPicture() const { return hover_; }
    SkinPicture* pressedPicture() const { return pressed_; }

    // Runs the command as a key press does (assistive tools' press action).
    void press() { emit clicked(); }
    // Shows the normal picture again, which ends a hover.
    void showNormal();
    bool isHovered() const;
    bool isPressed() const;

    static constexpr int kWidth = 56;
    static constexpr int kHeight = 22;

signals:
    void hovered();
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SkinPicture* normal_;
    SkinPicture* hover_;
    SkinPicture* pressed_;
    QWidget* focusMark_;
    Trigger trigger_;
    bool pressStarted_ = false;
};

} // namespace corvane
