/*
 * Decides which FAT copy gives a sound chain for a directory entry. check_direntry sorts entries
 * by their first byte and attributes, keeps the first plausible volume label in volume_label, and
 * passes files and folders with a cluster to check_fat_chain. check_fat_chain follows each copy
 * from the first cluster, using chain_marks to catch loops and used_clusters to avoid clusters of
 * recovered files, and for folders requires is_dir_cluster on every cluster. A file without a
 * sound chain is tested by chain_marked_bad, and a hit gives DAMAGED_CHAIN, which
 * fat_copy_for_check turns into copy -1.
 */
#include "engine/fat/fat_chain_check.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_state.h"

#include <cctype>
#include <cstring>

int check_fat_chain(int first, std::uint64_t size, bool folder)
{
    int counted[2] = {0, 0};
    grow_cluster_maps();
    for (int copy = 0; copy < 2; ++copy) {
        // If some cluster in this copy points to `first`, the entry starts in the middle of a
        // chain and this copy is skipped.
        if (is_chain_cluster(fat_prev(first, copy)))
            continue; // the middle of another chain
        // The size is rounded up to whole clusters: 5000 bytes with 4096-byte clusters need 8192,
        // that is two clusters.
        std::int64_t remaining = round_to_cluster(static_cast<std::int64_t>(size));
        chain_marks& marks = chain_marks::begin(max_cluster);
        bool accepted = false;
        std::int64_t cluster = first;
        for (;;) {
            // A file is accepted as soon as its size is covered; a folder has no size and runs to
            // its chain's end.
            if (!folder && remaining <= 0) {
                accepted = true;
                break;
            }
            if (!is_chain_cluster(cluster)) {
                // A chain that ends early fails a file, but for a folder the end of the chain is
                // its normal end.
                accepted = folder;
                break;
            }
            if (marks.test_and_mark(cluster) || used_clusters[static_cast<std::size_t>(cluster)])
                break;
            // The dot entries are required only in the folder's first cluster.
            if (folder && !is_dir_cluster(static_cast<int>(cluster), nullptr, nullptr, cluster == first))
                break;
            ++counted[copy];
            cluster = fat_next(static_cast<int>(cluster), copy);
            if (!folder)
                remaining -= cluster_size;
        }
        if (accepted)
            return copy;
    }
    if (!folder || (counted[0] == 0 && counted[1] == 0))
        return -1;
    // For a folder with no accepted copy, the copy whose chain went further wins; a tie gives copy
    // 1.
    return counted[0] > counted[1] ? 0 : 1;
}

int check_direntry(const direntry_t& entry, bool deleted_too)
{
    const unsigned char first_byte = entry.name[0];
    if (first_byte == 0x00)
        return -4;
    if (first_byte == '.')
        return -3;
    if (entry.is_deleted() && !deleted_too)
        return -3;
    if (entry.is_long_name_piece())
        return -3;
    if (entry.attr & ATTR_VOLUME) {
        // Only the first label that starts with a letter or digit and has a plausible name is
        // kept.
        if (volume_label[0] == 0 && std::isalnum(first_byte) && is_plausible_short_name(entry)) {
            std::memcpy(volume_label, entry.name, 11);
            volume_label[11] = 0;
            // Trailing blanks are cut off, so "CARD       " becomes "CARD".
            for (int i = 10; i >= 0 && volume_label[i] == ' '; --i)
                volume_label[i] = 0;
        }
        return -3;
    }
    // A damaged name byte spoils this entry only; 0x05 first stands for a
    // first byte 0xE5 (Shift-JIS names).
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry);
    for (int i = first_byte == KANJI_E5_MARK ? 1 : 0; i < 11; ++i)
        if (bytes[i] < 0x20)
            return -2;
    if (entry.attr & 0xC0)
        return -2;
    const bool folder = entry.is_directory();
    // An empty file needs no chain and reads through copy 0.
    if (!folder && entry.size() == 0)
        return 0;
    const int first = entry.fat();
    if (first < 2 || first >= max_cluster)
        return -2;
    const int copy = check_fat_chain(first, entry.size(), folder);
    // Only files are tested for a bad-cluster mark; folders keep -1.
    if (copy == -1 && !folder && chain_marked_bad(entry))
        return DAMAGED_CHAIN;
    return copy;
}

int fat_copy_for_check(int check)
{
    return check == DAMAGED_CHAIN ? -1 : check;
}

bool chain_marked_bad(const direntry_t& entry)
{
    const std::int64_t first = entry.fat();
    const std::int64_t clusters = calc_number_of_clusters(entry.size());
    // Both ends of the contiguous span the size needs must be good clusters.
    if (entry.is_directory() || clusters < 1 || !is_good_cluster(first) || !is_good_cluster(first + clusters - 1))
        return false;
    grow_cluster_maps();
    // Any cluster of that span owned by a recovered file rules the span out.
    for (std::int64_t c = first; c < first + clusters; ++c)
        if (used_clusters[static_cast<std::size_t>(c)])
            return false;
    const std::int64_t bad = fat_bad[fat_type_index(fattype)];
    for (int copy = 0; copy < 2; ++copy) {
        chain_marks& marks = chain_marks::begin(max_cluster);
        std::int64_t cluster = first;
        // Follows at most as many links as the size needs, stopping at a cluster that fails
        // is_good_cluster or one met before.
        for (std::int64_t n = 0; n < clusters && is_good_cluster(cluster) && !marks.test_and_mark(cluster); ++n) {
            const std::int64_t next = fat_next(static_cast<int>(cluster), copy);
            if (next == bad)
                return true;
            cluster = next;
        }
    }
    return false;
}
