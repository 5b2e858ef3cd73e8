#pragma once
// Guessing the first letter of a deleted entry's name, which FAT overwrote
// with the deleted mark, from the naming habits of cameras.

#include "engine/fat/dir_node.h"

// IMG_ -> I, DSC_/DSC0/DSCN -> D, MVI_ -> A, CRW_ -> C, the DCIM folder -> D,
// seven digits (P1010001) -> P; otherwise the first letter of the folder's
// first child, or '0'.
char camera_name_style(const dir_t& dir, const direntry_t& entry);
