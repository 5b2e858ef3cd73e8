#pragma once
// The card's FAT copies held in memory: reading chains from either copy,
// rewriting entries in memory to chain files found without one, and the map
// of clusters owned by recovered files. Nothing here is ever written back to
// the card.
//
// A value read from a FAT names a next cluster only when it is a valid
// cluster number (2 <= n < max_cluster) and not above the type's largest
// cluster number; anything else (free, end of chain, bad, reserved) ends a
// chain. Reads never leave the buffers: an entry outside them reads as -1.

#include "engine/core/zeroed_pages.h"
#include "engine/fat/dir_node.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Per FAT type (FAT12, FAT16, FAT32).
constexpr int fat_nibbles[3] = {3, 4, 8};
constexpr std::int64_t fat_bad[3] = {0xFF7, 0xFFF7, 0x0FFFFFF7};
constexpr std::int64_t fat_eoc[3] = {0xFF8, 0xFFF8, 0x0FFFFFF8};
constexpr std::int64_t fat_largest[3] = {0xFEF, 0xFFEF, 0x0FFFFFEF};

// The FAT type as an index into the tables above (anything unknown reads as FAT32).
int fat_type_index(int type);

// Entry `cluster` of a FAT of type `type` held in `len` bytes at `fat`:
// FAT12 entries packed 1.5 bytes each, FAT32 entries masked to 28 bits.
// -1 when the entry does not lie wholly inside the buffer.
std::int64_t read_fat_entry(const unsigned char* fat, std::size_t len, int type, std::int64_t cluster);

// Whether `n` can continue a chain of the current volume.
bool is_chain_cluster(std::int64_t n);

// Makes room for `size` bytes per copy (0: an entry for every cluster below
// max_cluster), in steps of 64 KB, keeping the contents unless `clear_all`.
// A size given is a table the caller fills next: its bytes count as held
// (fat_held_bytes); room for every cluster holds nothing more. False (after
// the fatal message) when memory runs out.
bool alloc_fats(std::uint32_t size, bool clear_all);
// Reads `size` bytes of FAT copy `copy` from the card at byte `offset` into
// its freshly allocated (zeroed) buffer, a piece at a time: a stop request is
// answered between pieces, and pieces that hold only free entries take no
// memory. What a stop leaves unread stays zero.
void read_fat_copy(int copy, std::int64_t offset, std::uint32_t size);
// Frees both copies and their originals.
void free_fats();
// Bytes of FAT copy `copy` that may hold entries, in blocks of 64 KB (what
// was read from the card and is not free, or written since, and always the
// first block): elsewhere every entry is free, and is read as such without
// touching the table.
std::size_t fat_held_bytes(int copy);
// Calls visit(from, to) for each run of those bytes.
void for_each_held_run(int copy, const std::function<void(std::size_t, std::size_t)>& visit);
// Keeps the entries as found on the card for restore_fat_entry.
bool save_original_fats();
void free_original_fats();

// The entry of `cluster` in copy 0 or 1: cluster 1 or a missing copy gives 1,
// clusters 0 and below cluster + 1, clusters at or beyond max_cluster -1.
int fat_next(int cluster, int copy);
// The cluster n steps into an entry's data (copy -1: contiguous).
int fat_advance(const dir_t* entry, int n);
// Stores `value` as the entry of `cluster` (in memory only); the reverse FAT
// follows incrementally.
void fix_fat_entry(int cluster, int value, int copy);
// Stores the card's own entry again.
void restore_fat_entry(int cluster, int copy);
// Chains a contiguous file of `size` bytes from `first`, passing over owned
// and bad clusters; the last entry gets all bits set. A file that would run
// past the last cluster is cut there (with a message). Returns the clusters
// chained.
int fix_fat(int first, std::uint64_t size, int copy);

// Holds both copies (and nothing else yet) as FAT32 entries, for an analysis
// that numbers more clusters than the card's FAT12 or FAT16 can: free, bad
// and end marks keep their meaning, chains their clusters. Sets fattype to
// FAT32 and widened_from to the card's type. False when memory runs out.
bool widen_fats();

// Either copy marks the cluster bad.
bool bad_cluster(int cluster);
// Owned by a recovered file, or bad.
bool should_skip(int cluster);
// Registers a recovered file's clusters as owned, from `first` along its
// chain (copy -1: contiguous), until its size is covered, the chain ends or
// an owned cluster is met. Returns the bytes that could not be marked.
std::int64_t mark_as_used(int first, std::int64_t size, int copy, bool folder);
// The last cluster of a chain: where the next one is invalid or repeats.
int calc_last_cluster(int first, int copy);

// Grows whenever the in-memory FAT changes (entries repaired, tables read or
// freed), so that what was derived from it can tell it is out of date.
std::uint64_t fat_change_count();
void note_fat_change();

// Prepares the tables after the FATs are read: room for every cluster, the
// original copies, both reverse FATs, the owned and visited maps.
void init_fat_maps();
// Grows the owned and visited maps to the current max_cluster.
void grow_cluster_maps();

// Clusters already met on one chain walk: a stamp per cluster, so starting a
// walk costs nothing. One per thread.
class chain_marks {
public:
    // Starts a walk over clusters below `limit`.
    static chain_marks& begin(std::int64_t limit);
    // Marks `cluster`; true when it was already met on this walk.
    bool test_and_mark(std::int64_t cluster);
    bool seen(std::int64_t cluster) const;

private:
    zeroed_vector<std::uint32_t> stamps;
    std::uint32_t generation = 0;
};
