#pragma once
// The picture that stands for a recovered file: its data read from the card
// and decoded at thumbnail size. Camera raw files go through the image
// format "raw"; everything else through Qt's own image readers. One
// rendering at a time (the thumbnail section).

#include "engine/fat/dir_node.h"
#include "engine/output/scale_rect.h"

#include <QImage>

#include <vector>

// Files above this size are rendered only when they are pictures (or in
// test mode).
constexpr std::int64_t max_non_picture_render_size = 102400000;

// Renders the file at most `target`'s size; null when nothing could be
// rendered. `out` (when given) gets width 0 first; then, for a TIF file, the
// size its first directory states, or for a decoded picture its natural
// size.
QImage render_file_image(const lfn_t& entry, int fat_copy, unsigned long shift, SIZE target, SIZE* out);
// The same for the file's bytes already read (a picture the card scan read):
// `data` holds the entry's whole size and may be changed.
QImage render_file_data(const lfn_t& entry, std::vector<unsigned char>& data, SIZE target, SIZE* out);

// The extension the renderer goes by: the entry's 8.3 extension up to its
// first blank (the long name's when that is blank), upper case; "THM" counts
// as "JPG".
std::string render_extension(const lfn_t& entry);
