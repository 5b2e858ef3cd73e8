#pragma once
// RIFF containers (AVI movies, WAV sound): the headers and the end of the
// file from the RIFF size and its chunks.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// "RIFF", a size, then "AVI LIST".
bool is_avi_header(const unsigned char* data, std::int64_t length);
// "RIFF", a size, then "WAVE".
bool is_wav_header(const unsigned char* data, std::int64_t length);

class byte_source;

// The size of a RIFF file: its RIFF size, once its chunks are walked (odd-
// sized chunks are followed by a pad byte) and found within the file's bytes,
// and the "AVIX" lists an AVI past 1 GB goes on in; 0 when the RIFF size or a
// chunk runs past the bytes or past `limit`.
std::int64_t walk_riff_size(byte_source& file, std::int64_t limit);
// walk_riff_size over a buffer; -1 when it holds no RIFF file.
std::int64_t calc_riff_size(const unsigned char* data, std::size_t length);

// Any RIFF container: the size rule walks its chunks whatever its kind.
bool is_riff_container(const unsigned char* data, std::int64_t length);

extern const file_format avi_format;
extern const file_format wav_format;
