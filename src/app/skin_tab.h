#pragma once
// One skinned tab: normal, hover and pressed pictures stacked at the same
// place. The pressed picture is the selected look; a tab is selected
// exactly while its hover picture is hidden.
//  - the pointer moving over the normal picture hides it (hovered);
//  - a button going down on the hover picture hides that too (pressedOn:
//    the tab is now selected);
//  - releasing over the tab after such a press switches the page (activated).
// The strip (TabStrip) applies the rules that involve the other tabs.
#include <QWidget>

namespace corvane {

class SkinPicture;

class SkinTab : public QWidget {
    Q_OBJECT
public:
    // `baseName` names the pictures: baseName, baseName+"Enter", baseName+"Click".
    SkinTab(const QString& baseName, const QString& caption, int width, QWidget* parent = nullptr);

    SkinPicture* normalPicture() const { return normal_; }
    SkinPicture* hoverPicture() const { return hover_; }
    SkinPicture* pressedPicture() const { return pressed_; }

    bool isSelected() const;
    // Shows the normal picture again (ends a hover of a tab that is not selected).
    void showNormal();
    // Shows hover and normal pictures: the tab is no longer selected.
    void deselect();
    // Selects the tab and switches to its page, as a click does.
    void choose();

    static constexpr int kHeight = 21;

signals:
    void hovered();
    void pressedOn();
    void activated();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SkinPicture* normal_;
    SkinPicture* hover_;
    SkinPicture* pressed_;
    bool pressStarted_ = false;
};

} // namespace corvane
