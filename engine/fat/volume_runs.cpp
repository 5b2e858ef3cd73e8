/*
 * Records, for the volume the state holds, the device byte stretches that each file's chain
 * covers, so those files can still be read after another volume takes over the state.
 * keep_volume_runs walks the files below a folder, keeps each distinct chain once at its largest
 * size, and appends the numbered lists to one shared store. file_place passes a node of the held
 * volume through unchanged; for a node of another volume it gives the number of its runs.
 * read_volume_runs and unreadable_sectors_in_runs walk a numbered list piece by piece. A shared
 * mutex guards the store: places hold it shared while they live, and a change to the held volume
 * or the lists takes it exclusively.
 */
#include "engine/fat/volume_runs.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/read_range.h"
#include "engine/fat/volume_state.h"
#include "engine/io/sector_reader.h"

#include <algorithm>
#include <utility>

namespace {

// The device layer reads at most 4 GiB - 1 at once; stay well below.
constexpr std::int64_t MAX_READ = 8 * 1024 * 1024;

struct kept_runs : volume_runs_set {
    std::shared_mutex mutex;
};

kept_runs& kept()
{
    // The single store, built on first use.
    static kept_runs instance;
    return instance;
}

void append(run_list& list, std::int64_t offset, std::int64_t length)
{
    // Merges a stretch that starts where the last one ends, so a contiguous chain stays one run.
    // For example, {0x8000, 4096} followed by 0x9000 becomes {0x8000, 8192}.
    if (!list.runs.empty() && list.runs.back().offset + list.runs.back().length == offset)
        list.runs.back().length += length;
    else
        list.runs.push_back({offset, length});
}

// The stretches read_file reads for `size` bytes of the node, in the volume
// state held now.
run_list runs_of(const dir_t& node, std::int64_t size)
{
    run_list list;
    const std::int64_t first = node.fat();
    // A copy of -1 reads from the first cluster on as one stretch, without following the FAT.
    if (node.fat_copy == -1) {
        list.whole = true;
        if (first < max_cluster && size > 0)
            append(list, calc_cluster_pos(first) + node.shift, size);
        return list;
    }
    if (cluster_size == 0)
        return list;
    std::int64_t cluster = first;
    // Stops after size bytes, or at a value that names no cluster. The last cluster gets only the
    // bytes left: 10,000 bytes with 4096-byte clusters give 4096, 4096 and 1808.
    for (std::int64_t remaining = size; remaining > 0 && cluster >= 2 && cluster < max_cluster;
         remaining -= cluster_size) {
        append(list, calc_cluster_pos(cluster) + node.shift, std::min<std::int64_t>(remaining, cluster_size));
        cluster = fat_next(static_cast<int>(cluster), node.fat_copy);
    }
    return list;
}

// Calls visit(offset, length) for the device bytes [skip, skip + length) of
// the runs; stops when it returns false.
template <typename Visit>
void for_each_piece(const run_list& list, std::int64_t length, std::int64_t skip, Visit&& visit)
{
    std::int64_t passed = 0;
    for (const byte_run& run : list.runs) {
        if (length <= 0)
            return;
        // Runs that end at or before skip are passed over. With 4096-byte runs and a skip of 5000,
        // the first run is skipped and the second is read from byte 904.
        if (passed + run.length <= skip) {
            passed += run.length;
            continue;
        }
        // Only the first piece read starts inside its run; after it, passed is already past skip.
        const std::int64_t from = std::max<std::int64_t>(skip - passed, 0);
        const std::int64_t amount = std::min(run.length - from, length);
        if (!visit(run.offset + from, amount))
            return;
        length -= amount;
        passed += run.length;
    }
}

const run_list* list_numbered(std::int64_t runs)
{
    kept_runs& k = kept();
    // A negative or unknown number, such as the -1 that file_place gives for a chain never kept,
    // yields null.
    return runs >= 0 && static_cast<std::size_t>(runs) < k.lists.size() ? &k.lists[static_cast<std::size_t>(runs)] : nullptr;
}

} // namespace

chain_key chain_identity(const dir_t& node)
{
    return {node.volume, static_cast<std::uint32_t>(node.fat()), node.fat_copy, node.shift};
}

void keep_volume_runs(const dir_t& folder)
{
    kept_runs& k = kept();
    const int volume = held_volume();
    // The largest size each chain is read for.
    std::map<chain_key, std::pair<const dir_t*, std::int64_t>> chains;
    for_each_file_below(folder, [&](const dir_t& file) {
        if (file.volume != volume || file.size() == 0)
            return;
        // The first node met stands for the chain; later nodes that share it can only raise the
        // size.
        auto [it, added] = chains.try_emplace(chain_identity(file), &file, file.size());
        if (!added)
            it->second.second = std::max<std::int64_t>(it->second.second, file.size());
    });
    // Walked outside the lock: only this thread changes the volume state.
    std::vector<std::pair<chain_key, run_list>> made;
    made.reserve(chains.size());
    for (const auto& [key, chain] : chains)
        made.emplace_back(key, runs_of(*chain.first, chain.second));
    // The lock is taken only to publish the lists. Numbering goes on from the lists already kept,
    // so numbers given out before stay valid.
    std::unique_lock lock(k.mutex);
    for (auto& [key, list] : made) {
        k.numbers[key] = static_cast<std::int64_t>(k.lists.size());
        k.lists.push_back(std::move(list));
    }
}

void swap_volume_runs(volume_runs_set& other)
{
    kept_runs& k = kept();
    std::unique_lock lock(k.mutex);
    std::swap(k.held, other.held);
    k.numbers.swap(other.numbers);
    k.lists.swap(other.lists);
}

void set_held_volume(int volume)
{
    kept_runs& k = kept();
    std::unique_lock lock(k.mutex);
    k.held = volume;
}

int held_volume()
{
    kept_runs& k = kept();
    std::shared_lock lock(k.mutex);
    return k.held;
}

void forget_volume_runs()
{
    kept_runs& k = kept();
    std::unique_lock lock(k.mutex);
    k.held = 0;
    k.numbers.clear();
    // Swapping with an empty vector also releases the memory, which clear would keep.
    std::vector<run_list>().swap(k.lists);
}

// The shared lock is taken before any field is read and lasts as long as the place, so the held
// volume and the lists it read cannot change under it.
file_place::file_place(const dir_t& node) : hold(kept().mutex)
{
    const kept_runs& k = kept();
    first = node.fat();
    fat_copy = node.fat_copy;
    shift = node.shift;
    if (node.volume == k.held)
        return;
    fat_copy = FAT_COPY_RUNS;
    const auto it = k.numbers.find(chain_identity(node));
    // The shift carries the number of the runs.
    shift = it != k.numbers.end() ? it->second : -1;
}

std::int64_t read_volume_runs(unsigned char* buffer, std::int64_t length, std::int64_t runs, std::int64_t skip)
{
    const run_list* list = list_numbered(runs);
    if (!list)
        return -1;
    std::int64_t done = 0;
    bool failed = false;
    for_each_piece(*list, length, skip, [&](std::int64_t offset, std::int64_t amount) {
        // Each piece is read in slices of at most MAX_READ bytes.
        for (std::int64_t at = 0; at < amount; at += MAX_READ) {
            const std::int64_t piece = std::min(MAX_READ, amount - at);
            // A null buffer stays null, so wio_read_display only checks that the bytes may be
            // read.
            const std::int64_t got = wio_read_display(offset + at, buffer ? buffer + done + at : nullptr,
                                                      static_cast<std::uint32_t>(piece), true);
            // Past the end of a card image a chain reads zeros, as read_chain does.
            if (got != piece && (list->whole || got != -2)) {
                failed = true;
                return false;
            }
        }
        done += amount;
        return true;
    });
    // A list read from the first cluster on must deliver every byte asked for; a chain's list may
    // return fewer when its runs end first.
    if (failed || (list->whole && done < length))
        return -1;
    return done;
}

std::int64_t unreadable_sectors_in_runs(std::int64_t length, std::int64_t runs, std::int64_t skip)
{
    const run_list* list = list_numbered(runs);
    std::int64_t sectors = 0;
    if (list)
        for_each_piece(*list, length, skip, [&](std::int64_t offset, std::int64_t amount) {
            // Adds up the unreadable sectors over the same pieces a read would take.
            sectors += wio_unreadable_sectors_in(offset, amount);
            return true;
        });
    return sectors;
}
