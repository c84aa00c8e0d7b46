#pragma once
// Where the window opens: 5 px left of and 55 px above the screen's centre,
// from the window's outer size, each division truncated toward zero.
#include <QPoint>
#include <QSize>

namespace corvane {

inline QPoint windowPlacement(QSize screen, QSize outer) {
    return {(screen.width() - outer.width() - 10) / 2, (screen.height() - outer.height() - 110) / 2};
}

} // namespace corvane
