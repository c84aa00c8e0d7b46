#include "contrast.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double relativeLuminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& wanted, const QColor& background, double ratio) {
    if (contrastRatio(wanted, background) >= ratio) return wanted;
    // Towards black on a background lighter than the middle, towards white
    // on a darker one: one of the two ends always reads.
    const bool darken = contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background);
    const QColor hsl = wanted.toHsl();
    const double hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
    double lightness = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        lightness = std::clamp(lightness + (darken ? -0.01 : 0.01), 0.0, 1.0);
        const QColor candidate = QColor::fromHslF(float(hue < 0 ? 0 : hue), float(saturation), float(lightness));
        if (contrastRatio(candidate, background) >= ratio) return candidate.toRgb();
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

} // namespace corvane
