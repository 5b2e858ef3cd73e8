/*
 * Walks one folder's entries piece by piece, joining long name pieces to the short entry that
 * follows them. Each entry is then classed by check_direntry: dropped, counted as crippled, kept
 * as a lost entry, or added to the tree. Added files are registered, and added folders are walked
 * recursively with their depth bounded.
 */
#include "engine/recovery/existing_files.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/core/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_tables.h"
#include "engine/recovery/found_file.h"
#include "engine/fat/long_name_builder.h"
#include "engine/fat/directory_walk.h"
#include "engine/recovery/lost_entries.h"
#include "engine/fat/volume_state.h"

#include <cstring>
#include <vector>

void report_damaged_chain(const direntry_t& entry, const std::string& long_name)
{
    const lfn_t named(entry, long_name);
    msg(INTS("The chain of %s meets clusters marked bad; its data is read from its clusters in one piece"), named.lfn().c_str());
}

int read_existing_files(dir_t& dir, int entries, int first, int depth)
{
    // For the fixed root, 512 entries give 16384 bytes; other folders only use this to check that
    // clusters have a size.
    const std::int64_t length = first < 1 ? static_cast<std::int64_t>(entries) * 32 : cluster_size;
    if (length <= 0 || depth > MAX_DIRECTORY_DEPTH)
        return 0;
    // The folder is counted before its entries are read, even if it holds none.
    ++nf_dirs;
    long_name_builder names;
    int count = 0;
    // Returning true from the callback stops the walk of this folder.
    walk_directory(entries, first, dir.fat_copy, false, [&](const unsigned char* data, int per_piece) {
        for (int i = 0; i < per_piece && !cancelled(); ++i) {
            direntry_t e;
            std::memcpy(&e, data + static_cast<std::size_t>(i) * 32, sizeof e);
            if (e.is_long_name_piece()) {
                names.add_piece(e);
                continue;
            }
            // Taken before the checks, so pieces never carry over to the next entry.
            const std::string long_name = names.take_for(e);
            const int check = check_direntry(e, false);
            // A -4 stops this folder's walk.
            if (check == -4)
                return true;
            if (check == -3)
                continue;
            if (check == -2) {
                ++nf_crippled;
                continue;
            }
            if (check == -1) {
                lfn_t lost(e, long_name);
                note_lost_entry(lost, &dir);
                ++nf_crippled;
                continue;
            }
            if (e.size() != 0 && e.fat() == dir.fat())
                continue;
            // An entry whose content does not fit its extension is dropped without being counted.
            if (!content_matches_extension(e))
                continue;
            if (check == DAMAGED_CHAIN)
                report_damaged_chain(e, long_name);
            dir_t* node = dir.add_unique_entry(lfn_t(e, long_name), cluster_shift, fat_copy_for_check(check));
            if (is_file_entry(node)) {
                if (register_found_file(*node, true, name_source::card_entry))
                    ++count;
            } else {
                // A folder's entries argument is its size, but since its first cluster is at least
                // 1 the length checked is the cluster size; the depth bounds the recursion.
                count += read_existing_files(*node, static_cast<int>(node->size()), node->fat(), depth + 1);
            }
        }
        return false;
    });
    return count;
}
