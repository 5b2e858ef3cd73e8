#pragma once
// Whether a partition boot record can be believed: its fields checked against
// each other and against what they point to. A failing card or a careless
// camera leaves records that pass the signature tests yet place the FATs,
// the root or the data area wrongly; such a record is treated as damaged and
// the volume search decides instead.

#include "engine/fat/fat_records.h"

#include <cstddef>
#include <cstdint>

// The volume as a sound boot record describes it, in bytes from the start of
// the input.
struct record_geometry {
    bool sound = false;
    // The record's fields agree with each other, whether or not the root
    // and the FATs lie where they put them.
    bool laid_out = false;
    // The type the cluster count gives (FAT12, FAT16), or FAT32 for a FAT32
    // layout.
    int type = -1;
    std::int64_t volume_start = 0;
    int fat_count = 0;
    std::int64_t fat_bytes = 0;
    std::int64_t fat_offset[2] = {-1, -1};
    // FAT12/16: the fixed root; FAT32: root_offset is the data area.
    std::int64_t root_offset = -1;
    std::int64_t root_bytes = 0;
    std::int64_t data_offset = -1;
    std::int64_t clusters = 0;
    std::uint32_t cluster_size = 0;
    std::uint32_t root_cluster = 0;
};

// Examines the record read at byte `found_at`. A FAT32 backup record (which
// lies some sectors into its volume) is told apart from the volume's own by
// where the FAT heads are, and its geometry is the volume's. The cluster size
// is the one the volume's own structures agree with, which a damaged
// sectors-per-cluster byte does not change (cluster_size_check.h).
record_geometry examine_boot_record(const pbr_t& record, std::int64_t found_at);

// The type the record's type text names, -1 when it names none.
int fat_type_from_text(const pbr_t& record);

// Whether `len` bytes of a FAT read as `type` for a volume of `clusters`
// clusters: the first two entries hold the media byte and the type's end
// marks, and every entry of the volume is free, a cluster of the volume, a
// bad mark or an end mark, with no cluster reached from two others.
bool table_reads_as(const unsigned char* fat, std::size_t len, int type, std::int64_t clusters, unsigned char media);

// The record the volume search settled on, when it is sound; emptied by the
// volume reset.
extern record_geometry found_record;
