#pragma once
// Bringing a recovered file's bytes back from the card: along its FAT chain
// (in the FAT copy its node names, with its cluster shift) or, for a file
// marked contiguous (copy -1), in one stretch from its first cluster. A file
// of another volume of the card (copy FAT_COPY_RUNS, volume_runs.h) is read
// from the runs its shift numbers.

#include <cstdint>

// Reads `length` bytes along the chain from `first` into `buffer` (null: a dry
// run that only walks the chain). Returns the cluster after the last one read
// when it is a valid cluster, 0 when the chain ended or left the volume, -1 on
// a read error. Reads beyond the device end give zeros and count as read.
// `walked` (when given) receives the bytes the chain covered.
std::int64_t read_chain(unsigned char* buffer, std::int64_t length, std::int64_t first, int fat_copy,
                        std::int64_t shift, bool whole_clusters, std::int64_t* walked = nullptr);
// Reads a whole file of `size` bytes. A contiguous file succeeds only when all
// its bytes were read (past the device end or a failed read is a failure); a
// chained one unless a read failed.
bool read_file(unsigned char* buffer, std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift);
// How many of a file's first `size` bytes the card holds: along its chain
// (or its run, copy -1) up to where the chain ends early, leaves the volume,
// or the card's bytes end. A file of another volume (FAT_COPY_RUNS) is
// taken as its runs give it: `size`.
std::int64_t bytes_on_card(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift);
// Reads `length` bytes of a contiguous file starting `skip` bytes into it;
// the bytes read, or a negative result of the device layer.
std::int64_t read_contiguous(unsigned char* buffer, std::int64_t length, std::int64_t first, std::int64_t shift,
                             std::int64_t skip);
