#pragma once
// The pictures of the skin (SVG in the program's resources) and the look
// shared by every part of the window.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

class QSvgRenderer;

namespace corvane {

// Icon indexes of the shared image list: the tree, the monitor list and the
// scan lists all use them.
enum BallIndex : int { kBallGreen = 0, kBallMagenta = 1, kBallYellow = 2 };

// The renderer of ":/skin/<name>.svg", loaded once and kept.
QSvgRenderer& skinRenderer(const QString& name);

// The 16 by 16 ball of the image list, crisp at any device pixel ratio.
QIcon ballIcon(int index);

// The program's own icon, as the desktop's menu shows it.
QIcon programIcon();

// The desktop's sans font at the size the fixed window is laid out for.
QFont uiFont();
QFont uiBoldFont();

inline const QColor kNavy(0x1b, 0x2a, 0x59);
inline const QColor kCaptionText(0x1e, 0x2f, 0x55);

} // namespace corvane
