#pragma once
// How far a TIFF file (and the camera raw files built on it) reaches by its
// own structure: a raw picture's JPEG preview may start on a cluster
// boundary inside it, and must not end it there.

#include <cstdint>

// The end of the furthest directory, value, strip, tile or JPEG stream that
// the directories of the TIFF data at `data` point to (the main chain, its
// SubIFDs and its Exif directory, with their chains). 0 when a directory or
// an offset list lies beyond the `len` bytes given, the structure looks
// wrong, or the end lies beyond `cap`.
std::int64_t tiff_data_extent(const unsigned char* data, std::int64_t len, std::int64_t cap);
