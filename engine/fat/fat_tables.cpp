/*
 * Keeps the two FAT copies in memory and answers chain questions against them. Each copy has a
 * record, `held`, of which byte blocks may hold entries, and reads go through held_entry, which
 * treats bytes outside those blocks as free without reading them. Each path here that writes into
 * the copies (read_fat_copy, fix_fat_entry, alloc_fats with a size, widen_fats) marks the blocks
 * it fills. Repairs go through store_entry and fix_fat_entry, which also bump the change counter
 * and keep the reverse FAT in step. Loops in chains are caught either by the owned-cluster map or
 * by the per-thread chain_marks stamps.
 */
#include "engine/fat/fat_tables.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_state.h"
#include "engine/fat/read_range.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Buffer sizes are rounded up to a multiple of this many bytes, so a slowly growing max_cluster
// does not reallocate on every call. For example, 100000 bytes wanted gives 131072.
constexpr std::uint32_t FAT_ALLOC_STEP = 65536;
// Bumped by note_fat_change and read by fat_change_count; atomic so that a reader on another
// thread sees whole values.
std::atomic<std::uint64_t> fat_changes{0};

// The blocks of each copy that may hold entries: read from the card or
// written since. The tables have room for every cluster of the card, but in
// the other blocks every entry is free and is not read, so that a huge
// card's tables take memory only for what it holds.
written_blocks held[2];

// Copies `length` bytes into zeroed memory at byte `at` of copy `copy`, page
// by page, leaving out the pages that hold nothing: their zero pages stay
// untouched and their blocks free.
void copy_written_pages(const unsigned char* from, std::size_t length, int copy, std::size_t at, fat_buffer& to)
{
    constexpr std::size_t PAGE = 4096;
    // Each page is compared with this one: an all-zero page holds only free entries.
    static const unsigned char zeros[PAGE] = {};
    for (std::size_t done = 0; done < length; done += PAGE) {
        const std::size_t n = std::min(PAGE, length - done);
        // Skipping relies on `to` being zeroed already, so a skipped page still reads as zeros and
        // stays unmarked.
        if (std::memcmp(from + done, zeros, n) == 0)
            continue;
        std::memcpy(to.data() + at + done, from + done, n);
        // Only the copied bytes are marked, so held grows only where the card had nonzero entries.
        held[copy].mark(at + done, at + done + n);
    }
}

// Byte offset of an entry in the current type.
std::uint64_t entry_offset(std::int64_t cluster)
{
    // The offset is in whole bytes, rounded down for FAT12's half-byte entries. Cluster 5 gives 7
    // on FAT12 (5*3/2), 10 on FAT16 and 20 on FAT32. It follows the global fattype, so its meaning
    // changes once widen_fats switches the type.
    return static_cast<std::uint64_t>(cluster) * static_cast<std::uint64_t>(fat_nibbles[fat_type_index(fattype)]) / 2;
}

std::int64_t entry_of(const fat_buffer& fat, std::int64_t cluster)
{
    return read_fat_entry(fat.data(), fat.size(), fattype, cluster);
}

// Entry `cluster` of a copy in `fats`: free past what the copy holds.
std::int64_t held_entry(int copy, std::int64_t cluster)
{
    const fat_buffer& fat = fats[copy];
    // An entry reads as free without a read only when neither of its first two bytes is held and
    // four bytes fit in the buffer. Checking two bytes catches an entry whose second byte lies in
    // a held block. Negative clusters and entries near the buffer's end fall through to
    // read_fat_entry, which bounds them.
    if (cluster >= 0 && !held[copy].holds(entry_offset(cluster)) && !held[copy].holds(entry_offset(cluster) + 1) &&
        entry_offset(cluster) + 4 <= fat.size())
        return 0;
    return entry_of(fat, cluster);
}

// Stores a value in the type's layout; false when the entry lies outside the buffer.
bool store_entry(fat_buffer& fat, std::int64_t cluster, std::uint32_t value)
{
    const int type = fat_type_index(fattype);
    if (cluster < 0)
        return false;
    // FAT12 packs two entries into three bytes: an even cluster owns the first byte and the low
    // nibble of the second, an odd one the high nibble of the first and the whole second. For
    // cluster 3, at is 4, and value 0xABC puts 0xC in the high nibble of byte 4 and 0xAB in byte
    // 5, leaving the neighbour's nibble intact.
    if (type == FAT12) {
        const std::uint64_t at = static_cast<std::uint64_t>(cluster) * 3 / 2;
        if (at + 2 > fat.size())
            return false;
        if (cluster & 1) {
            fat[at] = static_cast<unsigned char>((fat[at] & 0x0F) | ((value & 0x0F) << 4));
            fat[at + 1] = static_cast<unsigned char>((value >> 4) & 0xFF);
        } else {
            fat[at] = static_cast<unsigned char>(value & 0xFF);
            fat[at + 1] = static_cast<unsigned char>((fat[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
        }
        return true;
    }
    if (type == FAT16) {
        const std::uint64_t at = static_cast<std::uint64_t>(cluster) * 2;
        if (at + 2 > fat.size())
            return false;
        // Values wider than 16 bits are cut, so -1 is stored as 0xFFFF.
        le::put16(fat.data() + at, static_cast<std::uint16_t>(value));
        return true;
    }
    const std::uint64_t at = static_cast<std::uint64_t>(cluster) * 4;
    if (at + 4 > fat.size())
        return false;
    // The top four bits are reserved: they keep what the card had.
    const std::uint32_t old = le::get32(fat.data() + at);
    // A value of -1 lands as 0x0FFFFFFF in the low 28 bits.
    le::put32(fat.data() + at, (old & 0xF0000000u) | (value & 0x0FFFFFFFu));
    return true;
}

bool valid_copy(int copy)
{
    // Checked before fats, held or ofats is indexed by a caller's copy number.
    return copy == 0 || copy == 1;
}

} // namespace

int fat_type_index(int type)
{
    // FAT_AUTO and any other value read as FAT32, so the per-type tables are never indexed out of
    // range.
    return type == FAT12 || type == FAT16 ? type : FAT32;
}

std::int64_t read_fat_entry(const unsigned char* fat, std::size_t len, int type, std::int64_t cluster)
{
    // A null table or a negative cluster gives -1, the same value as an entry past the end.
    if (!fat || cluster < 0)
        return -1;
    const std::uint64_t c = static_cast<std::uint64_t>(cluster);
    switch (fat_type_index(type)) {
    case FAT12: {
        // Cluster 2 starts at byte 3 and, being even, takes byte 3 plus the low nibble of byte 4.
        // Cluster 3 takes the high nibble of byte 4 plus byte 5.
        const std::uint64_t at = c * 3 / 2;
        if (at + 2 > len)
            return -1;
        if (c & 1)
            return (fat[at] >> 4) | (fat[at + 1] << 4);
        return fat[at] | ((fat[at + 1] & 0x0F) << 8);
    }
    case FAT16: {
        const std::uint64_t at = c * 2;
        if (at + 2 > len)
            return -1;
        return le::get16(fat + at);
    }
    default: {
        const std::uint64_t at = c * 4;
        if (at + 4 > len)
            return -1;
        // The reserved top four bits are masked off, so an end mark reads at most 0x0FFFFFFF.
        return le::get32(fat + at) & 0x0FFFFFFF;
    }
    }
}

bool is_chain_cluster(std::int64_t n)
{
    // The fat_largest bound matters when max_cluster lies beyond the type's range. For example, on
    // FAT16 with max_cluster above 0xFFF7, the bad mark 0xFFF7 is below max_cluster yet is still
    // rejected here.
    return n >= 2 && n < max_cluster && n <= fat_largest[fat_type_index(fattype)];
}

std::uint64_t fat_change_count()
{
    return fat_changes.load();
}

void note_fat_change()
{
    ++fat_changes;
}

bool alloc_fats(std::uint32_t size, bool clear_all)
{
    note_fat_change();
    std::uint64_t wanted = size;
    // Size 0 means every cluster below max_cluster. For example, FAT16 with max_cluster 1000 wants
    // 4*1000/2 = 2000 bytes, which is rounded up to 65536 below.
    if (wanted == 0)
        wanted = static_cast<std::uint64_t>(fat_nibbles[fat_type_index(fattype)]) *
                 static_cast<std::uint64_t>(std::max<std::int32_t>(max_cluster, 0)) / 2;
    // A size given is a table about to be filled; room for every cluster
    // holds nothing more than before.
    const auto held_after = [&] {
        for (int copy = 0; copy < 2; ++copy) {
            if (clear_all)
                held[copy].clear();
            held[copy].mark(0, std::min<std::size_t>(size, fats[copy].size()));
        }
    };
    // The buffers are already big enough. They are never shrunk here, and clear_all zeroes them in
    // place at their current size.
    if (wanted <= allocated_fatsize) {
        if (clear_all)
            for (auto& fat : fats)
                reset_zeroed(fat, fat.size());
        held_after();
        return true;
    }
    const std::uint64_t rounded = (wanted + FAT_ALLOC_STEP - 1) / FAT_ALLOC_STEP * FAT_ALLOC_STEP;
    try {
        if (rounded > 0xFFFFFFFFull)
            throw std::bad_alloc();
        // Both copies get the same size; without clear_all the existing entries are kept.
        for (auto& fat : fats) {
            if (clear_all)
                reset_zeroed(fat, rounded);
            else
                grow_zeroed(fat, rounded);
        }
    } catch (const std::bad_alloc&) {
        error(INTS("Not enough memory for fats (need %d bytes)"), static_cast<long long>(rounded));
        return false;
    }
    // Recorded only after both copies have reached the new size.
    allocated_fatsize = static_cast<std::uint32_t>(rounded);
    held_after();
    return true;
}

void read_fat_copy(int copy, std::int64_t offset, std::uint32_t size)
{
    if (!valid_copy(copy))
        return;
    constexpr std::uint32_t PIECE = 1024 * 1024;
    // A size beyond the allocation is cut to it, so alloc_fats must run first.
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<std::size_t>(size, fats[copy].size()));
    // One scratch piece of at most 1 MiB is reused for the whole read; a zero length allocates
    // none, and the loop does not run.
    std::vector<unsigned char> piece(std::min(PIECE, length));
    // cancelled() is checked before each piece, so a stop leaves the rest of the copy zero and
    // unmarked.
    for (std::uint32_t done = 0; done < length && !cancelled(); done += PIECE) {
        const std::uint32_t n = std::min(PIECE, length - done);
        // A piece that cannot be read is zeros, as a FAT read whole would be.
        std::fill(piece.begin(), piece.end(), 0);
        wio_read_display(offset + done, piece.data(), n, false);
        copy_written_pages(piece.data(), n, copy, done, fats[copy]);
    }
    // Counted even after an early stop, since earlier pieces may have landed.
    note_fat_change();
}

std::size_t fat_held_bytes(int copy)
{
    return valid_copy(copy) ? held[copy].bytes(fats[copy].size()) : 0;
}

void for_each_held_run(int copy, const std::function<void(std::size_t, std::size_t)>& visit)
{
    if (valid_copy(copy))
        held[copy].for_each_run(fats[copy].size(), visit);
}

void free_fats()
{
    // Bumped before freeing, so anything derived from the old tables counts as stale.
    note_fat_change();
    for (auto& fat : fats)
        reset_zeroed(fat, 0);
    held[0].clear();
    held[1].clear();
    free_original_fats();
    // Zeroed so that the next alloc_fats allocates again instead of trusting the freed size.
    allocated_fatsize = 0;
}

bool save_original_fats()
{
    free_original_fats();
    try {
        for (int i = 0; i < 2; ++i) {
            // Each original is zeroed at the full allocated size, and only held runs are copied,
            // since outside them the copy's entries read as free anyway. The bound takes the
            // smaller of the two sizes, so a copy shorter than allocated_fatsize is not overread.
            reset_zeroed(ofats[i], allocated_fatsize);
            held[i].for_each_run(std::min<std::size_t>(fats[i].size(), allocated_fatsize), [&](std::size_t from, std::size_t to) {
                std::memcpy(ofats[i].data() + from, fats[i].data() + from, to - from);
            });
        }
    } catch (const std::bad_alloc&) {
        // On failure no original is kept, so restore_fat_entry reads -1 and restores a free entry.
        free_original_fats();
        error(INTS("Not enough memory for original fat copies (need %d bytes)"), allocated_fatsize);
        return false;
    }
    return true;
}

void free_original_fats()
{
    for (auto& fat : ofats)
        reset_zeroed(fat, 0);
}

int fat_next(int cluster, int copy)
{
    if (!valid_copy(copy)) {
        error(INTS("internal error in fat_next"));
        return -1;
    }
    // Cluster 1 maps to itself, so a walk that reaches it stays there. An empty copy sends every
    // lookup there too.
    if (cluster == 1 || fats[copy].empty())
        return 1;
    // Values of 0 and below step toward 1, and with the rule above they settle there: -1 gives 0,
    // 0 gives 1, and 1 stays 1.
    if (cluster <= 0)
        return cluster + 1;
    if (cluster >= max_cluster)
        return -1;
    // A cluster number that the type cannot hold returns itself.
    if (cluster > fat_largest[fat_type_index(fattype)])
        return cluster;
    // Otherwise the entry itself is returned, read as free (0) when its block is not held.
    return static_cast<int>(held_entry(copy, cluster));
}

int fat_advance(const dir_t* entry, int n)
{
    if (!entry)
        return -1;
    int cluster = entry->fat();
    // Copy -1 means contiguous: n steps from cluster 10 reach 10 + n with no lookup.
    if (entry->fat_copy == -1)
        return cluster + n;
    if (!valid_copy(entry->fat_copy))
        return -1;
    // Each step goes through fat_next, so past a chain's end the result follows fat_next's
    // out-of-range values instead of failing. With n = 0 the first cluster is returned.
    for (int i = 0; i < n; ++i)
        cluster = fat_next(cluster, entry->fat_copy);
    return cluster;
}

void fix_fat_entry(int cluster, int value, int copy)
{
    if (!is_good_cluster(cluster) || !valid_copy(copy)) {
        error(INTS("fix_fat_entry"));
        return;
    }
    // Read before the store, so that the reverse FAT gets both the old and the new value.
    const std::int64_t old = held_entry(copy, cluster);
    if (!store_entry(fats[copy], cluster, static_cast<std::uint32_t>(value))) {
        error(INTS("fix_fat_entry"));
        return;
    }
    note_fat_change();
    // Marked before the value is read back, because held_entry would otherwise read an unheld
    // entry as 0. Four bytes cover an entry of any type, including a FAT12 entry that starts
    // mid-byte.
    held[copy].mark(entry_offset(cluster), entry_offset(cluster) + 4);
    // The new value is read back as stored instead of being taken from `value`, so -1 reaches the
    // reverse FAT as 0xFFF, 0xFFFF or 0x0FFFFFFF.
    reverse_fat_changed(copy, cluster, old, held_entry(copy, cluster));
}

void restore_fat_entry(int cluster, int copy)
{
    if (!valid_copy(copy))
        return;
    // Read from the original with the current type. A result of -1 (outside the original, or no
    // originals kept) restores a free entry.
    const std::int64_t original = entry_of(ofats[copy], cluster);
    fix_fat_entry(cluster, static_cast<int>(original < 0 ? 0 : original), copy);
}

int fix_fat(int first, std::uint64_t size, int copy)
{
    // A cluster_size of 0 is rejected here, since the division below needs it.
    if (!valid_copy(copy) || !is_good_cluster(first) || cluster_size == 0) {
        msg(INTS("Cannot chain a file at cluster %d: no such cluster"), first);
        return 0;
    }
    // The count of clusters needed is rounded up: 10000 bytes with 4096-byte clusters want 3. Size
    // 0 wants 0, yet `first` is still ended and counted.
    const std::uint64_t wanted = (size + cluster_size - 1) / cluster_size;
    int previous = first;
    std::uint64_t chained = 1;
    int cluster = first;
    while (chained < wanted) {
        // Each next cluster is searched upward from the last one linked, passing over owned and
        // bad ones. With first 10, cluster 11 owned and 3 wanted, the chain is 10 → 12 → 13.
        // `first` itself is not checked.
        ++cluster;
        while (cluster < max_cluster && should_skip(cluster))
            ++cluster;
        if (cluster >= max_cluster) {
            msg(INTS("The file at cluster %d runs past the last cluster; it is cut at cluster %d"), first, previous);
            break;
        }
        fix_fat_entry(previous, cluster, copy);
        previous = cluster;
        ++chained;
    }
    // Ends the chain at the last linked cluster, in the cut case too; the count returned includes
    // `first`.
    fix_fat_entry(previous, -1, copy);
    return static_cast<int>(chained);
}

bool widen_fats()
{
    const int from = fat_type_index(fattype);
    if (from == FAT32)
        return true;
    // Every cluster below max_cluster gets a four-byte entry, rounded in the same 64 KB steps as
    // alloc_fats.
    const std::uint64_t wanted = static_cast<std::uint64_t>(std::max<std::int32_t>(max_cluster, 0)) * 4;
    const std::uint64_t rounded = (wanted + FAT_ALLOC_STEP - 1) / FAT_ALLOC_STEP * FAT_ALLOC_STEP;
    // The new tables are built aside and swapped in only after both are done, so a memory failure
    // leaves the old tables and fattype untouched.
    fat_buffer wide[2];
    written_blocks wide_held[2];
    try {
        if (rounded > 0xFFFFFFFFull)
            throw std::bad_alloc();
        for (int copy = 0; copy < 2; ++copy) {
            reset_zeroed(wide[copy], rounded);
            const std::int64_t entries = static_cast<std::int64_t>(fats[copy].size()) * 2 / fat_nibbles[from];
            // Entries outside the blocks the copy holds are free: nothing to carry over.
            held[copy].for_each_run(fats[copy].size(), [&](std::size_t first_byte, std::size_t end_byte) {
                // A held byte run maps to entry numbers by bytes*2/nibbles. The +1 on the end
                // takes in a FAT12 entry that starts inside the run and ends after it: bytes [0,
                // 4) give entries 0 to 2, the last lying at bytes 3 and 4.
                const std::int64_t first = static_cast<std::int64_t>(first_byte) * 2 / fat_nibbles[from];
                const std::int64_t end = std::min<std::int64_t>(entries, static_cast<std::int64_t>(end_byte) * 2 / fat_nibbles[from] + 1);
                for (std::int64_t c = first; c < end && c * 4 + 4 <= static_cast<std::int64_t>(rounded); ++c) {
                    std::int64_t value = read_fat_entry(fats[copy].data(), fats[copy].size(), from, c);
                    // Reserved, bad and end values sit at the top of each type's range.
                    if (value > fat_largest[from])
                        value = value - (fat_largest[from] + 1) + (fat_largest[FAT32] + 1);
                    // Shifted marks keep their distance above the largest cluster: FAT16's 0xFFF7
                    // becomes 0x0FFFFFF7, and 0xFFFF becomes 0x0FFFFFFF. Free (0) and
                    // out-of-buffer (-1) entries are not written, so only nonzero entries become
                    // held.
                    if (value > 0) {
                        le::put32(wide[copy].data() + c * 4, static_cast<std::uint32_t>(value));
                        // Held is rebuilt at FAT32 offsets, since entry_offset will use the new
                        // type.
                        wide_held[copy].mark(static_cast<std::size_t>(c) * 4, static_cast<std::size_t>(c) * 4 + 4);
                    }
                }
            });
        }
    } catch (const std::bad_alloc&) {
        error(INTS("Not enough memory for fats (need %d bytes)"), static_cast<long long>(rounded));
        return false;
    }
    for (int copy = 0; copy < 2; ++copy) {
        fats[copy].swap(wide[copy]);
        held[copy] = wide_held[copy];
    }
    allocated_fatsize = static_cast<std::uint32_t>(rounded);
    // The originals and the reverse tables are in the old layout, so they are dropped;
    // restore_fat_entry restores free entries until originals are saved again.
    free_original_fats();
    clear_reverse_fats();
    widened_from = from;
    // Changed only after the tables and held maps are in FAT32 layout.
    fattype = FAT32;
    note_fat_change();
    return true;
}

bool bad_cluster(int cluster)
{
    if (!is_good_cluster(cluster))
        return false;
    const std::int64_t bad = fat_bad[fat_type_index(fattype)];
    // A bad mark in either copy counts, so a cluster marked bad only in the copy not being walked
    // is still avoided.
    return held_entry(0, cluster) == bad || held_entry(1, cluster) == bad;
}

bool should_skip(int cluster)
{
    // Clusters beyond the owned map count as not owned and are only checked for a bad mark.
    if (cluster >= 0 && static_cast<std::size_t>(cluster) < used_clusters.size() && used_clusters[cluster])
        return true;
    return bad_cluster(cluster);
}

std::int64_t mark_as_used(int first, std::int64_t size, int copy, bool folder)
{
    std::int64_t remaining = round_to_cluster(size);
    // The recovered totals count the file before any check, so an invalid copy still counts it.
    nf_recovered += remaining;
    if (!folder)
        ++nf_files;
    if (copy != -1 && !valid_copy(copy))
        return std::max<std::int64_t>(remaining, 0);
    grow_cluster_maps();
    std::int64_t cluster = first;
    // Each step owns a new cluster, so the walk ends even on a looping chain.
    while (remaining > 0 && is_chain_cluster(cluster) && !used_clusters[static_cast<std::size_t>(cluster)]) {
        used_clusters[static_cast<std::size_t>(cluster)] = 1;
        remaining -= cluster_size;
        // Contiguous walks step by one; chained ones follow the copy. With three clusters wanted
        // along 5 → 6 → 5, clusters 5 and 6 are marked, the walk stops at owned 5, and one
        // cluster's bytes are returned.
        cluster = copy == -1 ? cluster + 1 : fat_next(static_cast<int>(cluster), copy);
    }
    return std::max<std::int64_t>(remaining, 0);
}

int calc_last_cluster(int first, int copy)
{
    if (!valid_copy(copy))
        return first;
    // Started before the first test, so this walk's stamps are fresh. The limit of max_cluster
    // covers every cluster that is_chain_cluster accepts.
    chain_marks& marks = chain_marks::begin(max_cluster);
    int cluster = first;
    if (!is_chain_cluster(cluster))
        return cluster;
    marks.test_and_mark(cluster);
    for (;;) {
        const int next = fat_next(cluster, copy);
        // Stops at an invalid next cluster or at the first repeat: on 5 → 6 → 5 it returns 6.
        if (!is_chain_cluster(next) || marks.test_and_mark(next))
            return cluster;
        cluster = next;
    }
}

void grow_cluster_maps()
{
    const std::size_t clusters = static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0));
    grow_zeroed(used_clusters, clusters + 1);
    grow_zeroed(visited_clusters, clusters);
}

void init_fat_maps()
{
    // Size 0 gives room for every cluster. On failure the message has already been given, and
    // nothing else is prepared.
    if (!alloc_fats(0, false))
        return;
    // The result is not checked; if it fails, the originals stay empty and restores give free
    // entries.
    save_original_fats();
    // Each copy's reverse table is built when first asked for: a card whose
    // FAT was wiped may never need one, and each costs 8 bytes a cluster.
    clear_reverse_fats();
    grow_cluster_maps();
    std::memset(volume_label, 0, sizeof volume_label);
}

chain_marks& chain_marks::begin(std::int64_t limit)
{
    // One instance per thread, shared by every walk on it: a walk must finish before the next
    // begin on the same thread, since begin restarts the stamps.
    thread_local chain_marks marks;
    const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(limit, 0));
    // The map only grows; after a smaller limit the larger map stays, and its old stamps no longer
    // match.
    grow_zeroed(marks.stamps, size);
    // A new walk only bumps generation, so earlier stamps stop matching. When generation wraps to
    // 0 after 2^32 walks, the stamps are cleared so that none left from the last cycle can match.
    if (++marks.generation == 0) {
        std::fill(marks.stamps.begin(), marks.stamps.end(), 0);
        marks.generation = 1;
    }
    return marks;
}

bool chain_marks::test_and_mark(std::int64_t cluster)
{
    // A cluster out of range is reported as not met and is not marked, so a loop is caught only
    // among clusters below the limit.
    if (cluster < 0 || static_cast<std::size_t>(cluster) >= stamps.size())
        return false;
    std::uint32_t& stamp = stamps[static_cast<std::size_t>(cluster)];
    if (stamp == generation)
        return true;
    stamp = generation;
    return false;
}

bool chain_marks::seen(std::int64_t cluster) const
{
    return cluster >= 0 && static_cast<std::size_t>(cluster) < stamps.size() &&
           stamps[static_cast<std::size_t>(cluster)] == generation;
}
