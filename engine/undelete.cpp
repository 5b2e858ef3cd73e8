/*
 * Recovers a folder tree, deleted entries included. recover_directory reads a folder one piece at
 * a time: the whole entries*32-byte area when `first` is below 1, otherwise one cluster at a time
 * along the FAT chain. walk_round scans each piece twice, live entries and then deleted ones, and
 * passes each accepted entry to add_found_entry. add_found_entry restores a deleted name's first
 * letter, adds the node, and for a folder calls recover_directory again one level deeper.
 * visited_clusters ends chains that loop, and MAX_DIRECTORY_DEPTH bounds the recursion.
 */
#include "engine/undelete.h"

#include "engine/camera_names.h"
#include "engine/cluster_geometry.h"
#include "engine/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/existing_files.h"
#include "engine/fat_chain_check.h"
#include "engine/fat_tables.h"
#include "engine/found_file.h"
#include "engine/long_name_builder.h"
#include "engine/lost_entries.h"
#include "engine/volume_state.h"

#include <cstring>
#include <vector>

namespace {

// piece lets the caller go on to the next piece; directory stops the whole folder (cancelled, or
// check -4).
enum class round_end { piece, directory };

// One round over a piece: live entries (`deleted` false) or deleted ones.
round_end walk_round(dir_t& dir, const unsigned char* piece, int count, bool deleted, int depth, int& added)
{
    long_name_builder names;
    for (int i = 0; i < count; ++i) {
        if (cancelled())
            return round_end::directory;
        direntry_t e;
        std::memcpy(&e, piece + static_cast<std::size_t>(i) * 32, sizeof e);
        if (e.is_long_name_piece()) {
            names.add_piece(e);
            continue;
        }
        const std::string long_name = names.take_for(e);
        // An end-of-directory entry passes in both rounds, so check_direntry can see it and report
        // -4.
        if (e.is_deleted() != deleted && !e.is_end())
            continue;
        const int check = check_direntry(e, true);
        // Of the check codes, -4 ends the folder, -2 and -3 skip the entry, -1 keeps it as a lost
        // entry, and any other value goes to add_found_entry.
        if (check == -4)
            return round_end::directory;
        if (check == -2 || check == -3)
            continue;
        lfn_t entry(e, long_name);
        if (check == -1) {
            note_lost_entry(entry);
            continue;
        }
        // A non-empty entry whose first cluster is the folder's own would lead back into this
        // folder.
        if (e.size() != 0 && e.fat() == dir.fat())
            continue;
        if (!content_matches_extension(e))
            continue;
        added += add_found_entry(dir, entry, check, depth);
    }
    return round_end::piece;
}

} // namespace

int recover_directory(dir_t& dir, int entries, int first, int depth)
{
    // A fixed area of 512 entries (first 0) is read as one 16384-byte piece; with 4096-byte
    // clusters each piece holds 128 entries.
    const std::int64_t length = first < 1 ? static_cast<std::int64_t>(entries) * 32 : cluster_size;
    if (length <= 0 || depth > MAX_DIRECTORY_DEPTH)
        return 0;
    if (dir.is_deleted())
        ++nf_dirs;
    // The cluster maps must cover max_cluster before they are indexed below.
    grow_cluster_maps();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(length));
    const int per_piece = static_cast<int>(length / 32);
    int added = 0;
    std::int64_t cluster = first;
    bool done = false;
    while (!done && !cancelled()) {
        pause_point();
        const bool in_range = cluster >= 2 && cluster < max_cluster;
        // While the entry count says more remain, an out-of-range cluster is still read.
        if (entries < 1 && !in_range)
            break;
        if (in_range) {
            const auto at = static_cast<std::size_t>(cluster);
            // A cluster already seen here or by another folder ends the walk.
            if (visited_clusters[at])
                break;
            visited_clusters[at] = 1;
            used_clusters[at] = 1;
        }
        cread(cluster, buffer.data(), static_cast<std::uint32_t>(length), cluster_shift, true);
        // Live entries first, so a deleted entry never takes the place of a
        // live one with the same cluster; an end of directory in one round
        // still lets the other round run.
        for (const bool deleted : {false, true})
            if (walk_round(dir, buffer.data(), per_piece, deleted, depth, added) == round_end::directory)
                done = true;
        entries -= per_piece;
        // FAT copy 2 is followed only for a folder found through it.
        cluster = fat_next(static_cast<int>(cluster), dir.fat_copy == 1 ? 1 : 0);
    }
    return added;
}

int add_found_entry(dir_t& dir, lfn_t& entry, int check, int depth)
{
    if (check < 0 || depth > MAX_DIRECTORY_DEPTH)
        return 0;
    if (entry.is_deleted())
        entry.name[0] = static_cast<unsigned char>(camera_name_style(dir, entry));
    dir_t* node = dir.add_unique_entry(entry, cluster_shift, check);
    // A node that is not registered is neither counted nor descended into.
    if (!register_found_file(*node, true))
        return 0;
    if (is_file_entry(node))
        return 1;
    // The folder's size serves as its entry count, so a chained folder whose size is 0 stops once
    // its chain leaves range.
    return recover_directory(*node, static_cast<int>(node->size()), node->fat(), depth + 1);
}
