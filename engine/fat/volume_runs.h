#pragma once
// The files of a card's other volumes. A card whose partition table lists
// several FAT volumes is analysed one volume after the other, and the volume
// state (geometry, FAT copies, cluster maps) holds only the volume analysed
// last. The files of the volumes before it are kept as the stretches of
// device bytes their chains covered while their volume was held, and are
// read from those. Every node carries the number of the volume it was found
// in (dir_t::volume); a node of the volume held is read along its chain as
// it always was, so a card of one volume keeps no runs at all.

#include "engine/fat/dir_node.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <tuple>
#include <vector>

// The FAT copy of a file kept as runs: the shift passed with it numbers them.
constexpr int FAT_COPY_RUNS = -2;

struct byte_run {
    std::int64_t offset;
    std::int64_t length;
};

struct run_list {
    std::vector<byte_run> runs;
    // Read from its first cluster on, not along a chain: every byte must be
    // there, as for a contiguous file.
    bool whole = false;
};

// One identity for a file's bytes: its volume, its first cluster as that
// volume reads it (never as the volume held now does), its FAT copy and its
// shift. The runs kept here, the thumbnail cache and the scan's pictures all
// key a file by it, so analysing another volume changes no file's key.
using chain_key = std::tuple<int, std::uint32_t, int, std::uint32_t>;
chain_key chain_identity(const dir_t& node);

// The files kept as runs, numbered, and the volume held.
struct volume_runs_set {
    int held = 0;
    std::map<chain_key, std::int64_t> numbers;
    std::vector<run_list> lists;
};

// Keeps the runs of every file below `folder` that belongs to the volume held
// (read as read_file reads it, each chain once however many nodes share it).
void keep_volume_runs(const dir_t& folder);
// The volume state holds volume `volume` from now on: waits until no file is
// being read through the state.
void set_held_volume(int volume);
// The volume whose state is held (0 on a card of one volume).
int held_volume();
// Forgets every file kept as runs; volume 0 is held again.
void forget_volume_runs();
// Trades the files kept as runs and the volume held with `other` (the
// results of a recovery put aside); no file may be read meanwhile.
void swap_volume_runs(volume_runs_set& other);

// Where a node's bytes are read from, to pass to read_file, copy_file and
// their kin: its own first cluster, FAT copy and shift, or FAT_COPY_RUNS and
// the number of its runs (none known: a number no runs have). The volume
// held does not change while a place lives.
class file_place {
public:
    explicit file_place(const dir_t& node);
    std::int64_t first = 0;
    int fat_copy = 0;
    std::int64_t shift = 0;

private:
    std::shared_lock<std::shared_mutex> hold;
};

// Reads `length` bytes of the runs numbered `runs`, from `skip` bytes into
// them (a null `buffer` only asks whether they can be read). The bytes read,
// fewer when the chain ended first, or -1 when a read failed (or, for a file
// kept from its first cluster on, any byte is missing). Called while a
// file_place of the file lives.
std::int64_t read_volume_runs(unsigned char* buffer, std::int64_t length, std::int64_t runs, std::int64_t skip);
// The unreadable sectors among those bytes.
std::int64_t unreadable_sectors_in_runs(std::int64_t length, std::int64_t runs, std::int64_t skip);
