/*
 * Fits a picture's bounds into a box one pixel smaller than the thumbnail and records the
 * placement per thread for the renderer.
 */
#include "engine/output/scale_rect.h"

#include <algorithm>

thread_local Rect last_scaled_rect;

namespace {
std::int16_t clamp16(double value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768.0, 32767.0));
}
}

void scale_rect(Rect& r, int width, int height)
{
    // A zero edge leaves r and last_scaled_rect untouched, which also avoids dividing by zero.
    if (r.right == 0 || r.bottom == 0)
        return;
    const int box_width = std::clamp(width - 1, 0, 32767);
    const int box_height = std::clamp(height - 1, 0, 32767);
    const double factor = std::min(double(box_width) / r.right, double(box_height) / r.bottom);
    r.right = clamp16(r.right * factor);
    r.bottom = clamp16(r.bottom * factor);
    // For 400x300 into 101x101, the factor 0.25 gives 100x75, so dy is 12, top 12 and bottom 87.
    const int dx = (box_width - r.right) / 2;
    const int dy = (box_height - r.bottom) / 2;
    r.left = clamp16(r.left + dx);
    r.right = clamp16(r.right + dx);
    r.top = clamp16(r.top + dy);
    r.bottom = clamp16(r.bottom + dy);
    last_scaled_rect = r;
}
