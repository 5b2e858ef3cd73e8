#pragma once
// The state of the one volume under analysis, shared by the volume search,
// the FAT tables, directory parsing and the recovery passes. The input itself
// (descriptor, sizes, read range) is the device layer's (device_io.h).

#include "engine/fat/dir_node.h"
#include "engine/fat/fat_records.h"
#include "engine/fat/fat_type.h"
#include "engine/core/zeroed_pages.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>


// Volume size stated by the boot record found; 0 when rejected.
extern std::int64_t size_from_pbr;
// What the search returned, kept as found.
extern std::int64_t found_pbr_size;
// The partition boot record found (zeroed when none) and its byte offset (-1).
extern pbr_t pbr;
extern std::int64_t pbr_offset;
// Byte offsets of FAT copies 1 and 2, -1 when not found.
extern std::int64_t fat_offset[2];
// Byte offset of the root directory, -1 when not found.
extern std::int64_t root_offset;
// FAT12 or FAT16 when the card's own tables are held in memory as FAT32
// entries because the analysed input numbers more clusters than the card's
// type can (a small volume on a large card); -1 otherwise. Entries are then
// read as on FAT32: the card's own leave the high word of their cluster 0,
// and files found past the volume need it.
extern int widened_from;
// A type the user confirmed; FAT_AUTO when none.
extern int forced_fattype;
// Bytes of one FAT.
extern std::uint32_t fatsize;
// One past the largest valid cluster number.
extern std::int32_t max_cluster;
// Bytes per cluster; 0 while not known.
extern std::uint32_t cluster_size;
// Byte offset of cluster 2 (the data area); -1 after a reset.
extern std::int64_t cluster2;
// Byte shift of cluster positions while cluster shifting is tried.
extern std::int32_t cluster_shift;
// The recovery stopped early.
extern bool aborted;

// The folder of files recovered by signature; null when none was made.
extern dir_t* recovery_dir;
// On a card of several volumes, each volume's folder of files recovered by
// signature: recovery_dir is the first of them, and every one is shown as
// such. Any thread may ask.
void add_recovery_dir(const dir_t* folder);
bool is_recovery_dir(const dir_t* node);
// How many folders were added (it only grows until they are forgotten).
std::size_t recovery_dir_count();
void forget_recovery_dirs();
// Trades the folders with `other` (the results of a recovery put aside).
void swap_recovery_dirs(std::vector<const dir_t*>& other);

// Recovery options the analysis reads: the FAT is not trusted at all.
extern bool ignore_fat;

// The FAT copies as held in memory (repairs go here, never to the card) and
// the entries as found on the card; entry n lies at the byte offset of entry n.
// Held in zero pages: entries nobody wrote take no memory.
using fat_buffer = zeroed_vector<unsigned char>;
extern fat_buffer fats[2];
extern fat_buffer ofats[2];
// Bytes allocated for each buffer of `fats` (and of `ofats`).
extern std::uint32_t allocated_fatsize;

// The reverse FAT of one copy: the predecessor of each cluster plus one (0
// none; the highest cluster pointing at it) and how many clusters point at
// it, so that clusters nothing points at keep their zero pages.
struct reverse_fat_t {
    zeroed_vector<std::int32_t> prev;
    zeroed_vector<std::int32_t> prev_count;
    // The blocks of `prev` (and of `prev_count`, four bytes a cluster alike)
    // that were written; clusters elsewhere have no predecessor, unread.
    written_blocks held;
    // Out of date: rebuilt on the next question.
    bool dirty = true;
};
extern reverse_fat_t reverse_fats[2];

// Byte maps over cluster numbers: clusters owned by recovered files
// (max_cluster + 1 flags) and directory clusters already walked.
extern zeroed_vector<std::uint8_t> used_clusters;
extern zeroed_vector<std::uint8_t> visited_clusters;
// Entries that could not be placed yet, by first cluster.
extern std::map<int, lfn_t> lost_entries;
// The folder in the tree whose walk met a live lost entry, by the entry's
// first cluster: its file is put back there (lost_entries.h).
extern std::map<int, dir_t*> lost_entry_folders;
// Bytes of recovered files (whole clusters) and files registered.
extern std::int64_t nf_recovered;
extern int nf_files;
// The first plausible volume label met, trailing blanks removed.
extern char volume_label[12];

// Running number of generated file names; 1 after a reset.
extern int file_number;
// Whether cluster shifting may be tried: -1 ask, 0 no, 1 yes.
extern int shifting_enabled;
// Set before the shifting question: the passes at the clusters' starts found
// far fewer files than headers lie inside clusters, so trying the shifts is
// the answer that finds them (the question's default).
extern std::atomic<bool> shifting_advised;
// In test mode the logs go beside the card image: its path and "_".
extern std::string test_prefix;

// The input's display name, for the analysis texts.
extern std::string input_name;
// Recovery options the passes read: the boot record is never trusted as it
// is (expert mode), and files end at the first uniform cluster past their cap.
extern bool expert_mode;
extern bool truncate_uniform;
// Statistics of one recovery: folders walked, existing entries rejected,
// files made by the contiguous passes.
extern int nf_dirs;
extern int nf_crippled;
extern int nf_contig;
