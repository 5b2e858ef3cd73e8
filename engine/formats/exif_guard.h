#pragma once
// The EXIF block of a JPEG file as thumbnail rendering meets it: its own
// thumbnail is hidden from the decoder, and pictures whose EXIF block claims
// absurd sizes are not decoded at all.

#include <cstdint>
#include <functional>

// Calls `fn` on the TIFF data of the first APP1 segment (from after "Exif",
// NUL and the pad byte to the end of the buffer) when that segment is longer
// than 13 bytes and starts with "Exif" and NUL; returns its result. 0 when
// there is no such segment or the markers before it cannot be walked.
int with_jpeg_exif(const unsigned char* data, std::int64_t len,
                   const std::function<int(const unsigned char* tiff, std::int64_t len)>& fn);

// Whether the JPEG's EXIF block is believable: X and Y resolution and the
// pixel width and height, where present, have at most 8 values, none above
// 10,000. A JPEG without EXIF is believable; one whose tags cannot be read is
// not.
bool jpeg_exif_plausible(const unsigned char* data, std::int64_t len);

// Cuts the link from the EXIF block's first directory to the next one (the
// thumbnail's) in place, so a decoder sees no embedded thumbnail. Data that
// does not start FF D8 FF E1 "Exif" is left alone.
void hide_exif_thumbnail(unsigned char* data, std::int64_t len);
