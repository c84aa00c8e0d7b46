#pragma once
// Arrow buttons beside a number box. Each step reads the box, moves the
// number by the increment and keeps it within [minimum, maximum]; the Up
// and Down keys in the box do the same. The box itself accepts numbers
// beyond the range when typed.
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace corvane {

class UpDown : public QWidget {
    Q_OBJECT
public:
    // `padWidth` right-aligns the written number in that many characters.
    UpDown(QLineEdit* associate, int minimum, int maximum, int increment, int padWidth,
           QWidget* parent = nullptr);

    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int increment() const { return increment_; }
    int position() const { return position_; }

    void stepUp() { step(+1); }
    void stepDown() { step(-1); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void step(int direction);

    QLineEdit* associate_;
    QToolButton* up_;
    QToolButton* down_;
    int minimum_, maximum_, increment_, padWidth_;
    int position_;
};

} // namespace corvane
