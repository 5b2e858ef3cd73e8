#pragma once
// Which cluster size a volume's own structures agree with. The sectors per
// cluster of a boot record are a single byte: when that byte is damaged the
// rest of the record still lays the volume out soundly, yet every cluster
// lands in the wrong place. The FAT's length against the data area, the
// folders' dot entries where their first clusters put them and the files'
// chains against their sizes tell the size the card was written with.

#include "engine/fat/boot_record_check.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What the card's structures say of one cluster size: entries that fit it
// and entries that do not.
struct cluster_size_votes {
    int agree = 0;
    int disagree = 0;
};

// The votes for each of `layouts` (`record` laid out with each cluster size
// whose clusters its FAT can number), in order. Reads the root, the
// first sector of a few folders and the FAT entries of a few files' chains;
// what cannot be read votes for nothing.
std::vector<cluster_size_votes> count_cluster_size_votes(const pbr_t& record, const std::vector<record_geometry>& layouts);

// The index into `layouts` (sizes ascending) of the size the card agrees
// with most: the record's own size (`record_cluster_size`) stands unless
// another size gets at least two votes more for than against it, and more
// on balance than the record's. With no vote at
// all (a quick-formatted card), the record's size when its cluster count
// gives the type its text names (`text_type`, -1 for none), else the
// smallest size whose count does, as a formatter sizes the FAT for the
// clusters it makes. layouts.size() when no size stands (the record's own
// is not among the layouts and no other is borne out).
std::size_t choose_cluster_size(const std::vector<cluster_size_votes>& votes, const std::vector<record_geometry>& layouts,
                                std::uint32_t record_cluster_size, int text_type);
