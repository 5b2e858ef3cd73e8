#pragma once
// Guessing the first letter of a deleted entry's name, which FAT overwrote
// with the deleted mark, from the naming habits of cameras.

#include "engine/fat/dir_node.h"

// The first letter of a name in the folder that differs only in it and in the
// extension (a sidecar: GX010001.THM for GX010001.MP4); else IMG_ -> I,
// DSC_/DSC0/DSCN -> D, MVI_ -> A, CRW_ -> C, the DCIM folder -> D, seven
// digits (P1010001) -> P; else the first letter all the folder's names of the
// same next three characters share; else '_'.
char camera_name_style(const dir_t& dir, const direntry_t& entry);
