#pragma once
// Lets a window of placed controls grow. Each control keeps the geometry
// it was built with while its container has its built size; when the
// container grows, the control's edges follow fixed shares of the growth
// (the way anchors work: stay, follow the right or bottom edge, stretch,
// or split the growth with a neighbour). A container never lays out
// smaller than it was built: below that size the controls stay put.
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// Shares of the container's growth, per axis: the control's left (top)
// edge moves by `moveX` (`moveY`) of it, its width (height) grows by
// `growX` (`growY`) of it.
struct Growth {
    double moveX = 0, growX = 0, moveY = 0, growY = 0;
};

inline constexpr Growth kStay{};
inline constexpr Growth kFill{0, 1, 0, 1};
inline constexpr Growth kFillWidth{0, 1, 0, 0};
inline constexpr Growth kFillHeight{0, 0, 0, 1};
inline constexpr Growth kFollowRight{1, 0, 0, 0};

class GrowLayout : public QObject {
    Q_OBJECT
public:
    // The container's size now is its built size.
    explicit GrowLayout(QWidget* container);

    // The control's geometry now is its built geometry.
    void add(QWidget* control, Growth growth);

    // Places every control for the container's present size, and the
    // controls of containers among them in turn (a hidden page gets no
    // resize event until it shows).
    void apply();

    // The layout of `container`, or null.
    static GrowLayout* of(QWidget* container);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QPointer<QWidget> control;
        QRect built;
        Growth growth;
    };
    QWidget* container_;
    QSize built_;
    std::vector<Entry> entries_;
};

} // namespace corvane
