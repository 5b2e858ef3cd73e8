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

class byte_source;

// What a walk over a file's atoms found.
struct quicktime_walk_t {
    const char* type = nullptr; // as its brand names it
    std::int64_t end = 0;       // after the last whole atom
    std::int64_t last_atom = 0; // where the last atom begun starts
    bool has_mdat = false;
    // A movie's index ("moov"), or the fragments that stand for it.
    bool has_index = false;
    bool mdat_last = false; // the last atom begun is "mdat"
    // Where the last atom begun says it ends; 0 when it runs to the end of
    // the file (size 0).
    std::int64_t last_atom_end = 0;
    // The atoms end where bytes that are no atom follow, or where the
    // file's bytes end after a whole atom: `end` is the file's end. Not so
    // when an atom runs past the bytes or past the limit, or runs to the end
    // of the file (size 0): nothing in the file gives its end then.
    bool whole = false;
};

// Walks the atoms from the start of `file` (of type `type`), none past `limit`.
quicktime_walk_t walk_quicktime_atoms(byte_source& file, const char* type, std::int64_t limit);
// The end of a whole walk that met "mdat"; 0 otherwise.
std::int64_t walk_quicktime_size(byte_source& file, std::int64_t limit);

extern const file_format quicktime_format;
// The kinds the brands name: 3GP, 3G2, MP4 (movies), M4A, M4B, M4P (sound)
// and M4V, which share the movies' size limit, and CR3 (raw pictures).
extern const file_format quicktime_brand_formats[8];
