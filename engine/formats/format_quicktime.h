#pragma once
// QuickTime and MPEG-4 files (MOV, MP4, 3GP and the iTunes-style names): a
// sequence of atoms, each a 32-bit size and a four-letter name. The brand of
// the "ftyp" atom names the kind; the contiguous passes walk the atoms on
// the card to find the file's end.

#include "engine/formats/file_format.h"

#include <cstdint>

// One of the atoms a file starts with ("ftyp", "mdat", "moov", "pnot",
// "skip") at offset 4, after its size.
bool is_quicktime_header(const unsigned char* data, std::int64_t length);
// A first cluster that holds a QuickTime file of any flavour: more atoms may
// come first than the header test takes.
bool is_quicktime_content(const unsigned char* data, std::int64_t length);
// Whether a walk over the file's atoms goes on over an atom of this name.
bool is_quicktime_atom(const unsigned char name[4]);
// The type the brand of an "ftyp" atom names (in any case), or `type`.
const char* quicktime_brand_type(const unsigned char brand[4], const char* type);

extern const file_format quicktime_format;
// The kinds the brands name: 3GP, 3G2, MP4 (movies), M4A, M4B, M4P (sound)
// and M4V, which share the movies' size limit.
extern const file_format quicktime_brand_formats[7];
