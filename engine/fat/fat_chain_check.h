#pragma once
// Deciding which FAT copy describes an existing directory entry soundly.

#include "engine/fat/fat_records.h"

#include <cstdint>

// Which copy (0 or 1) holds a sound chain for an entry starting at `first`:
// not the middle of another chain, long enough for the file's size, without
// loops or clusters owned by recovered files, and for a folder made of
// directory clusters. -1 when neither does (for a folder: the copy whose
// chain went further, -1 when neither went anywhere).
int check_fat_chain(int first, std::uint64_t size, bool folder);

// A file whose chain runs into a bad-cluster mark: its data is read from its
// clusters as one contiguous piece (FAT copy -1).
constexpr int DAMAGED_CHAIN = 2;

// Classifies an existing directory entry: -4 end of directory, -3 skipped
// (dot entry, deleted when not asked for, long-name piece, volume label,
// which fills volume_label), -2 unusable (a name byte below 0x20 among
// them), 0 or 1 the FAT copy to read it through (an empty file: 0),
// DAMAGED_CHAIN, -1 no sound chain.
int check_direntry(const direntry_t& entry, bool deleted_too);

// The FAT copy a node made for a classification of 0 or above reads through.
int fat_copy_for_check(int check);

// Whether a file's chain meets a bad-cluster mark (in either copy) before its
// size is covered, while the clusters from its first one on, as many as its
// size needs, are free of recovered files.
bool chain_marked_bad(const direntry_t& entry);
