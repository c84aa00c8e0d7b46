#pragma once
// Contrast of text against its background, as WCAG 2 measures it, and a
// colour nudged lighter or darker until it reads.
#include <QColor>

namespace corvane {

// 4.5:1, the WCAG AA level for normal text.
inline constexpr double kReadableContrast = 4.5;

double relativeLuminance(const QColor& colour);
// From 1 (equal) to 21 (black on white), whichever of the two is lighter.
double contrastRatio(const QColor& a, const QColor& b);
// `wanted` itself when it reads on `background`; else the same hue made
// darker (on a light background) or lighter (on a dark one) just enough.
QColor readableOn(const QColor& wanted, const QColor& background, double ratio = kReadableContrast);

} // namespace corvane
