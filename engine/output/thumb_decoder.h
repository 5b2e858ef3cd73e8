#pragma once
// Decoding a picture in memory at thumbnail size with Qt's image readers
// (JPEG, PNG, GIF, BMP, TIFF and whatever else is installed). Qt's readers
// work on any thread for QImage, so no hand-over to the interface thread is
// needed. JPEG is decoded at reduced size while it is read; no reader may
// allocate more than `thumb_allocation_limit_mb` for one picture.

#include "engine/output/scale_rect.h"

#include <QImage>

#include <cstdint>

constexpr int thumb_allocation_limit_mb = 128;

// A picture of `target`'s size, erased to white, holding the decoded data
// scaled and placed as scale_rect says (last_scaled_rect tells where); null
// when no reader decodes the data. `natural` (when given) receives the
// picture's own width and height. `depth` is the screen depth, not needed.
QImage get_thumb(const unsigned char* data, std::int64_t len, SIZE target, SIZE* natural, int depth);
