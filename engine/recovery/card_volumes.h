#pragma once
// A card whose partition table lists several FAT volumes: the recovery
// driver analyses the first (up to where the next one starts); this step
// then analyses every other one in its own geometry, with its names and
// folders, the last one up to the end of the input (the space past every
// volume is scanned in its clusters), and gives each volume's files a top
// folder of their own, named by its label or its number.

#include "engine/fat/volume_search.h"

#include <vector>

// Runs after the driver's passes over volumes[0], whose files are in the
// tree's root; afterwards the root holds one folder per volume. Volumes a
// stop leaves out are not analysed.
void recover_further_volumes(const std::vector<card_volume>& volumes);

// Places the progress of volume `index` on its stretch of the one bar of
// the card, by where the volume lies on it: the first from the card's
// start, the last up to 100 %.
void set_volume_progress_span(const std::vector<card_volume>& volumes, std::size_t index);
