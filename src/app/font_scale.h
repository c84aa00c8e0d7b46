#pragma once
// The window's controls are placed in pixels for fonts at 96 dpi. With
// larger fonts (a higher font DPI without scaling the whole window) every
// placed rectangle grows by the same factor as the text, so captions keep
// their room and the window grows instead of cutting them.
class QWidget;

namespace corvane {

// How much larger the fonts draw than at 96 dpi; 1 at 96 dpi or less.
double fontScale();

// Scales the geometry, fixed sizes and list column widths of every
// control under `root` (and `root` itself when `withRoot`) that has not
// been scaled yet. Controls a layout manages keep to their layout. Call
// after building, before anything records the built geometry.
void scaleBuiltGeometry(QWidget* root, bool withRoot = false, double factor = fontScale());

// Whether scaleBuiltGeometry has scaled `w` already.
bool isFontScaled(const QWidget* w);

// A length of the built design in today's pixels.
int scaled(int builtPixels, double factor = fontScale());

} // namespace corvane
