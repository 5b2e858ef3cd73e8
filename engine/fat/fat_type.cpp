/*
 * Holds the volume's FAT type, FAT16 until it is set.
 */
#include "engine/fat/fat_type.h"

int fattype = FAT16;
