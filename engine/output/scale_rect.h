#pragma once
// Where a picture goes inside a thumbnail: scaled to fit a box one pixel
// smaller than the target, keeping its aspect ratio, and centred in it.

#include <cstdint>

// Target sizes and natural sizes of pictures.
struct SIZE {
    int width = 0;
    int height = 0;
};

// A rectangle as four 16-bit edges; width right - left, height bottom - top.
struct Rect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
};

// Where the last scale_rect on this thread placed a picture; the renderer
// resets it for each picture.
extern thread_local Rect last_scaled_rect;

// `r` starts as the picture's bounds at 0, 0 (right = width, bottom =
// height). When both are non-zero they are scaled by the smaller of
// (width - 1) / right and (height - 1) / bottom and the rectangle is moved to
// the centre of that box. Sizes beyond the 16-bit edges are clamped.
void scale_rect(Rect& r, int width, int height);
