/*
 * Computes contrast ratios from relative luminance, and blends two colours channel by channel.
 */
#include "widgets/color_contrast.h"

#include <cmath>
#include <utility>

namespace {

double relative_luminance(const QColor& color)
{
    auto linear = [](double channel) {
        // Turns a gamma-encoded channel from 0 to 1 into linear light; very dark values follow a
        // straight line.
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

double contrast_ratio(const QColor& a, const QColor& b)
{
    double lighter = relative_luminance(a);
    double darker = relative_luminance(b);
    if (lighter < darker)
        std::swap(lighter, darker);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

QColor mixed_color(const QColor& from, const QColor& to, double share)
{
    // Going from 0 to 255 at share 0.5 gives 127.5, which rounds to 128; alpha is not carried
    // over, so the result is opaque.
    auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}
