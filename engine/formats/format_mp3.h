#pragma once
// MP3 sound with an ID3 tag of version 2.3 or 2.4 in front: the tag, then
// MPEG audio frames, each telling its own length, and perhaps an ID3v1 tag.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_mp3_header(const unsigned char* data, std::int64_t length);

// The length of the MPEG audio frame whose 4-byte header is at `header`
// (layers I to III of MPEG-1, 2 and 2.5), 0 when it is no frame header.
std::int64_t mpeg_audio_frame_length(const unsigned char header[4]);

class byte_source;

// The end of the last whole frame after the ID3 tag (and of an ID3v1 tag
// right after it), the frames all of the first one's version, layer and
// sampling rate; 0 when no frame follows the tag or the end lies past `limit`.
std::int64_t walk_mp3_size(byte_source& file, std::int64_t limit);

extern const file_format mp3_format;
