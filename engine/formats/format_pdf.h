#pragma once
// PDF (and PostScript written as PDF): the version text near the start and
// the end of the file at its last end-of-file marker.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// "%PDF-#.#" or "%!PS-Adobe-#.# PDF-#.#" ('#' any decimal digit) starting
// before min(length, 1024) minus the pattern's length.
bool find_digit_pattern(const unsigned char* data, std::int64_t length);

// The size of the PDF at `data`: the end of the last "%%EOF" from offset 1,024
// on that lies within the data, with up to two line-end bytes after it; 0 when
// there is none; -1 when the data is not a PDF.
std::int64_t calc_pdf_size(const unsigned char* data, std::size_t length);

extern const file_format pdf_format;
