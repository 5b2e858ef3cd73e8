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

class byte_source;

// The extent of a TIFF file whose directories lie in its first 256 KB, as
// cameras write them: tiff_data_extent over those bytes; 0 when they do not
// hold its directories or the file's bytes end before its extent.
std::int64_t walk_tiff_size(byte_source& file, std::int64_t limit);
