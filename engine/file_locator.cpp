/*
 * Finds which node of a directory subtree holds a given device byte offset, and how far into that
 * node's data the offset lies. for_each_extent turns an entry into the byte stretches its data
 * occupies. With copy -1 that is one contiguous stretch; with copy 0 or 1 it is the clusters of
 * the FAT chain in that copy. file_index maps each cluster to the nodes touching it, so find_file
 * tests only those nodes plus the ones kept outside the cluster range. The index is module-wide
 * state, and find_file holds index_mutex across both the update and the lookup.
 */
#include "engine/file_locator.h"

#include "engine/cluster_geometry.h"
#include "engine/fat_tables.h"
#include "engine/volume_state.h"

#include <QMutex>
#include <QMutexLocker>

#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

// Calls `visit(start, length)` for every stretch of device bytes the entry's
// data occupies; stops when `visit` returns true. True when it stopped.
template <typename Visit>
bool for_each_extent(const direntry_t& entry, int copy, std::int64_t shift, Visit&& visit)
{
    const std::int64_t first = entry.fat();
    if (copy == -1) {
        // A first cluster of 1 or more starts at that cluster's position; a value of 0 or below is
        // added to cluster2 as it stands. The shift is not applied in this contiguous case.
        const std::int64_t start = first >= 1 ? calc_cluster_pos(first) : cluster2 + first;
        return entry.size() > 0 && visit(start, static_cast<std::int64_t>(entry.size()));
    }
    // Only copies 0 and 1 are walked, and a zero cluster size yields no stretches at all.
    if ((copy != 0 && copy != 1) || cluster_size == 0)
        return false;
    const bool folder = entry.is_directory();
    // Files stop once their size, rounded up to whole clusters, is used up. Directories follow the
    // chain to its end, since their size does not bound them.
    std::int64_t remaining = round_to_cluster(entry.size());
    chain_marks& marks = chain_marks::begin(max_cluster);
    std::int64_t cluster = first;
    // The walk ends at a cluster that test_and_mark reports, so a chain that loops back on itself
    // stops instead of looping forever.
    while (is_chain_cluster(cluster) && (folder || remaining > 0) && !marks.test_and_mark(cluster)) {
        if (visit(calc_cluster_pos(cluster) + shift, static_cast<std::int64_t>(cluster_size)))
            return true;
        remaining -= cluster_size;
        cluster = fat_next(static_cast<int>(cluster), copy);
    }
    return false;
}

using node_key = std::tuple<int, std::uint32_t, int, std::uint32_t, std::uint8_t>;

// The fields that decide where a node's bytes lie; if any of them changes, the node's old links no
// longer match its data.
node_key key_of(const dir_t& node)
{
    return {node.fat(), node.size(), node.fat_copy, node.shift, node.attr};
}

// Nodes by the clusters their data touches (cluster numbers of unshifted
// positions). Nodes touching bytes outside the cluster range are kept in a
// list of their own and always tried.
class file_index {
public:
    // Brings the index up to date with the subtree walked (`nodes` in depth-first order).
    void update(const std::vector<dir_t*>& nodes)
    {
        // Cluster numbers and chains depend on every value in this tuple, so any change to one of
        // them makes every stored link stale.
        const auto geometry = std::make_tuple(cluster2, cluster_size, max_cluster, fattype, fat_change_count());
        // Nodes not seen before are added incrementally. A known node whose key changed forces a
        // full rebuild, because links cannot be removed one by one. Nodes that have left the
        // subtree stay indexed, and find_file skips them.
        bool rebuild = geometry != indexed_geometry;
        std::vector<dir_t*> fresh;
        for (dir_t* node : nodes) {
            const auto found = known.find(node);
            if (found == known.end())
                fresh.push_back(node);
            else if (found->second != key_of(*node))
                rebuild = true;
        }
        if (rebuild) {
            known.clear();
            // One list head per cluster number below max_cluster; -1 marks an empty list.
            heads.assign(static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0)), -1);
            links.clear();
            outside.clear();
            indexed_geometry = geometry;
            fresh = nodes;
        }
        for (dir_t* node : fresh)
            add(node);
    }

    template <typename Visit>
    void candidates(std::int64_t cluster, Visit&& visit) const
    {
        // Each cluster's nodes form a singly linked chain through links, newest first, ending at
        // -1.
        if (cluster >= 0 && static_cast<std::size_t>(cluster) < heads.size())
            for (std::int32_t at = heads[static_cast<std::size_t>(cluster)]; at != -1; at = links[static_cast<std::size_t>(at)].second)
                visit(links[static_cast<std::size_t>(at)].first);
        for (const dir_t* node : outside)
            visit(node);
    }

private:
    void add(dir_t* node)
    {
        known[node] = key_of(*node);
        bool out = false;
        std::int64_t last_key = -1;
        // Skips a repeat of the previous cluster, so a stretch ending in cluster 7 and the next
        // one starting in 7 link the node there only once.
        const auto note = [&](std::int64_t key) {
            if (key == last_key)
                return;
            last_key = key;
            if (key < 0 || static_cast<std::size_t>(key) >= heads.size()) {
                out = true;
                return;
            }
            links.emplace_back(node, heads[static_cast<std::size_t>(key)]);
            heads[static_cast<std::size_t>(key)] = static_cast<std::int32_t>(links.size() - 1);
        };
        for_each_extent(*node, node->fat_copy, node->shift, [&](std::int64_t start, std::int64_t length) {
            const std::int64_t from = calc_cluster_num(start);
            const std::int64_t to = calc_cluster_num(start + length - 1);
            // Data before cluster 2, or a stretch spanning more clusters than there are, puts the
            // node on the outside list and ends the walk. Single keys beyond the range also set
            // out, but the walk continues.
            if (from < 2 || to - from > static_cast<std::int64_t>(heads.size())) {
                out = true;
                return true;
            }
            for (std::int64_t key = from; key <= to; ++key)
                note(key);
            return false;
        });
        if (out)
            outside.push_back(node);
    }

    std::tuple<std::int64_t, std::uint32_t, std::int32_t, int, std::uint64_t> indexed_geometry{-1, 0, -1, -1, 0};
    std::unordered_map<const dir_t*, node_key> known;
    std::vector<std::int32_t> heads;
    std::vector<std::pair<const dir_t*, std::int32_t>> links;
    std::vector<const dir_t*> outside;
};

// Guards cluster_index, which every find_file call shares and updates.
QMutex index_mutex;
file_index cluster_index;

} // namespace

bool check_file(const direntry_t& entry, int copy, std::int64_t shift, std::int64_t offset, std::int64_t* position)
{
    // before counts the bytes of the stretches already passed. With 4096-byte clusters, an offset
    // 100 bytes into the third stretch gives position 8192 + 100 = 8292.
    std::int64_t before = 0;
    return for_each_extent(entry, copy, shift, [&](std::int64_t start, std::int64_t length) {
        if (offset >= start && offset < start + length) {
            if (position)
                *position = before + (offset - start);
            return true;
        }
        before += length;
        return false;
    });
}

dir_t* find_file(dir_t& node, std::int64_t offset, std::int64_t* position)
{
    // The subtree in depth-first order, each node with its place in it.
    std::vector<dir_t*> order;
    std::unordered_map<const dir_t*, std::size_t> place;
    // Depth-first preorder; children are pushed in reverse so they are visited in their listed
    // order.
    std::vector<dir_t*> stack{&node};
    while (!stack.empty()) {
        dir_t* current = stack.back();
        stack.pop_back();
        // emplace keeps the first place if a node is reached twice.
        place.emplace(current, order.size());
        order.push_back(current);
        const std::vector<dir_t*> kids = current->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(*it);
    }

    QMutexLocker lock(&index_mutex);
    cluster_index.update(order);
    dir_t* best = nullptr;
    std::size_t best_place = 0;
    std::int64_t best_position = 0;
    // Candidates outside this subtree, or at or after the current best place, are skipped, so the
    // result is the earliest node in depth-first order whose data holds the offset.
    cluster_index.candidates(calc_cluster_num(offset), [&](const dir_t* candidate) {
        const auto found = place.find(candidate);
        if (found == place.end() || (best && found->second >= best_place))
            return;
        std::int64_t at = 0;
        if (check_file(*candidate, candidate->fat_copy, candidate->shift, offset, &at)) {
            // Taken from order to get the non-const pointer the index stores as const.
            best = order[found->second];
            best_place = found->second;
            best_position = at;
        }
    });
    if (best && position)
        *position = best_position;
    return best;
}
