#pragma once
// The FAT type of the volume under analysis. The directory records read their
// first cluster by it (the high word counts on FAT32 only), so it lies below
// them and the rest of the volume state.

enum fattype_t : int {
    FAT_AUTO = -1,
    FAT12 = 0,
    FAT16 = 1,
    FAT32 = 2,
};

extern int fattype;
