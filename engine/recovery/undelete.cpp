#include "engine/recovery/undelete.h"

#include "engine/fat/directory_walk.h"

#include "engine/recovery/camera_names.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/core/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/recovery/existing_files.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_tables.h"
#include "engine/recovery/found_file.h"
#include "engine/fat/long_name_builder.h"
#include "engine/recovery/lost_entries.h"
#include "engine/fat/volume_state.h"

#include <cstring>
#include <vector>

namespace {

enum class round_end { piece, directory };

// One round over a piece: live entries (`deleted` false) or deleted ones.
// `names` carries a long name begun at the end of the previous piece.
round_end walk_round(dir_t& dir, const unsigned char* piece, int count, bool deleted, int depth, int& added,
                     long_name_builder& names)
{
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
        if (e.is_deleted() != deleted && !e.is_end())
            continue;
        const int check = check_direntry(e, true);
        if (check == -4)
            return round_end::directory;
        if (check == -2 || check == -3)
            continue;
        lfn_t entry(e, long_name);
        if (check == -1) {
            note_lost_entry(entry, &dir);
            continue;
        }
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
    const std::int64_t length = first < 1 ? static_cast<std::int64_t>(entries) * 32 : cluster_size;
    if (length <= 0 || depth > MAX_DIRECTORY_DEPTH)
        return 0;
    if (dir.is_deleted())
        ++nf_dirs;
    int added = 0;
    // A long name runs on across a cluster boundary as often as not in a
    // large folder: each round keeps its own across the pieces.
    long_name_builder names[2];
    walk_directory(entries, first, dir.fat_copy, true, [&](const unsigned char* data, int per_piece) {
        // Live entries first, so a deleted entry never takes the place of a
        // live one with the same cluster; an end of directory in one round
        // still lets the other round run.
        bool done = false;
        for (const bool deleted : {false, true})
            if (walk_round(dir, data, per_piece, deleted, depth, added, names[deleted ? 1 : 0]) == round_end::directory)
                done = true;
        return done;
    });
    return added;
}

int add_found_entry(dir_t& dir, lfn_t& entry, int check, int depth)
{
    if (check < 0 || depth > MAX_DIRECTORY_DEPTH)
        return 0;
    if (entry.is_deleted()) {
        entry.name[0] = static_cast<unsigned char>(camera_name_style(dir, entry));
        // Live entries were reported by the existing-files pass.
        if (check == DAMAGED_CHAIN)
            report_damaged_chain(entry, entry.long_name());
    }
    dir_t* node = dir.add_unique_entry(entry, cluster_shift, fat_copy_for_check(check));
    if (!register_found_file(*node, true, name_source::card_entry))
        return 0;
    if (is_file_entry(node))
        return 1;
    return recover_directory(*node, static_cast<int>(node->size()), node->fat(), depth + 1);
}

int recover_lost_entries(dir_t& found)
{
    int added = 0;
    // A copy: adding entries walks folders, which may note new lost entries.
    const std::map<int, lfn_t> entries = lost_entries;
    for (const auto& [cluster, entry] : entries) {
        if (cancelled())
            break;
        if (should_skip(cluster))
            continue;
        lfn_t copy = entry;
        added += add_found_entry(lost_entry_folder(cluster, found), copy, check_direntry(entry, true));
    }
    return added;
}
