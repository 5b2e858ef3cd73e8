#pragma once
// A card that a disk checker has repaired holds FILE0000.CHK files: its
// directories then describe the checker's guesses, not the camera's files.

#include "engine/fat/dir_node.h"

// Whether `dir` or any node below it has the extension CHK.
bool has_chk_entry(const dir_t& dir);
