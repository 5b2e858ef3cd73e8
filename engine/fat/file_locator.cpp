/*
 * Finds which directory node's data holds a given device byte. for_each_extent turns an entry's
 * first cluster, FAT copy and shift into stretches of device bytes: one run for copy -1, or
 * cluster by cluster along the chain. check_file tests one entry with it and works out the byte's
 * place in the entry's data. find_file takes the shared mutex, lets file_index walk the subtree
 * and update its map from cluster numbers to nodes, then checks only the nodes listed for the
 * offset's cluster plus those kept outside. The index lasts between calls and is rebuilt when the
 * geometry, the FAT change count or a known node's key changes.
 */
#include "engine/fat/file_locator.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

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
        // For copy -1 a first cluster of 1 or more is placed by calc_cluster_pos; a smaller value
        // is taken as a byte offset from cluster2.
        const std::int64_t start = first >= 1 ? calc_cluster_pos(first) : cluster2 + first;
        // An empty entry occupies no bytes, so `visit` is never called.
        return entry.size() > 0 && visit(start, static_cast<std::int64_t>(entry.size()));
    }
    if ((copy != 0 && copy != 1) || cluster_size == 0)
        return false;
    const bool folder = entry.is_directory();
    // Rounding up makes the last partial cluster count. Folders ignore `remaining` and run to the
    // chain's end.
    std::int64_t remaining = round_to_cluster(entry.size());
    // The marks are sized by max_cluster, and a chain that comes back to a cluster it already
    // walked stops there.
    chain_marks& marks = chain_marks::begin(max_cluster);
    std::int64_t cluster = first;
    while (is_chain_cluster(cluster) && (folder || remaining > 0) && !marks.test_and_mark(cluster)) {
        // The shift moves each cluster's device position, but the chain is still followed by the
        // unshifted cluster numbers.
        if (visit(calc_cluster_pos(cluster) + shift, static_cast<std::int64_t>(cluster_size)))
            return true;
        remaining -= cluster_size;
        cluster = fat_next(static_cast<int>(cluster), copy);
    }
    return false;
}

using node_key = std::tuple<int, std::uint32_t, int, std::uint32_t, std::uint8_t>;

// These are the fields that decide where a node's data lies. A known node whose key differs from
// the one indexed forces a full rebuild.
node_key key_of(const dir_t& node)
{
    return {node.fat(), node.size(), node.fat_copy, node.shift, node.attr};
}

// Nodes by the clusters their data touches (cluster numbers of unshifted
// positions). Nodes touching bytes outside the cluster range are kept in a
// list of their own and always tried. Every walk stamps the nodes it meets
// with their depth-first place, so nodes that left the tree are never
// answered.
class file_index {
public:
    // Walks the subtree from `top`, brings the index up to date with it and
    // returns its nodes in depth-first order.
    const std::vector<dir_t*>& walk(dir_t& top)
    {
        // Each walk gets a new stamp. Nodes not met again keep an older one, and candidates skips
        // them.
        ++stamp;
        order.clear();
        // A change to the cluster layout, the FAT type or the FAT contents makes every indexed
        // extent stale.
        const auto geometry = std::make_tuple(cluster2, cluster_size, max_cluster, fattype, fat_change_count());
        bool rebuild = geometry != indexed_geometry;
        fresh.clear();
        // Children are pushed last-to-first so they pop first-to-last, giving plain preorder. A
        // node's `place` is its index in `order`.
        std::vector<dir_t*> stack{&top};
        while (!stack.empty()) {
            dir_t* current = stack.back();
            stack.pop_back();
            const node_key key = key_of(*current);
            // A new node's stamp and place are set just below. Its extents are indexed only after
            // the walk.
            auto [it, inserted] = known.try_emplace(current, known_node{key, 0, 0});
            if (inserted)
                fresh.push_back(current);
            else if (it->second.key != key)
                rebuild = true;
            it->second.stamp = stamp;
            it->second.place = order.size();
            order.push_back(current);
            const std::size_t count = current->child_count();
            for (std::size_t i = count; i-- > 0;)
                if (dir_t* kid = current->child(i))
                    stack.push_back(kid);
        }
        // A rebuild drops every link and indexes all nodes of this walk afresh. `known` is
        // refilled because clearing it also dropped the entries just stamped.
        if (rebuild) {
            known.clear();
            // One head per cluster number below max_cluster, all zero ("no link"). A negative
            // max_cluster gives an empty table.
            reset_zeroed(heads, static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0)));
            links.clear();
            outside.clear();
            indexed_geometry = geometry;
            for (std::size_t i = 0; i < order.size(); ++i)
                known[order[i]] = known_node{key_of(*order[i]), stamp, i};
            fresh = order;
        }
        // Without a rebuild only unseen nodes are added. Links of known nodes stay valid because
        // neither their keys nor the geometry changed.
        for (dir_t* node : fresh)
            add(node);
        return order;
    }

    // Calls `visit(node, place)` for the nodes of the last walk whose data
    // may hold bytes of `cluster`.
    template <typename Visit>
    void candidates(std::int64_t cluster, Visit&& visit) const
    {
        // Links and `outside` are pruned only by a rebuild, so nodes missing from `known` or
        // stamped by an earlier walk are filtered here.
        const auto offer = [&](const dir_t* node) {
            const auto found = known.find(node);
            if (found != known.end() && found->second.stamp == stamp)
                visit(found->second.place);
        };
        if (cluster >= 0 && static_cast<std::size_t>(cluster) < heads.size())
            for (std::int32_t at = heads[static_cast<std::size_t>(cluster)] - 1; at != -1; at = links[static_cast<std::size_t>(at)].second)
                offer(links[static_cast<std::size_t>(at)].first);
        // Nodes outside the cluster range are offered for every cluster.
        for (const dir_t* node : outside)
            offer(node);
    }

private:
    struct known_node {
        node_key key;
        std::uint64_t stamp;
        std::size_t place;
    };

    void add(dir_t* node)
    {
        bool out = false;
        // Consecutive repeats are dropped. With a half-cluster shift, each stretch covers clusters
        // k and k+1 and the next starts in k+1, which is linked once.
        std::int64_t last_key = -1;
        const auto note = [&](std::int64_t key) {
            if (key == last_key)
                return;
            last_key = key;
            // A key outside the table marks the node as outside; in-range keys already noted keep
            // their links.
            if (key < 0 || static_cast<std::size_t>(key) >= heads.size()) {
                out = true;
                return;
            }
            links.emplace_back(node, heads[static_cast<std::size_t>(key)] - 1);
            heads[static_cast<std::size_t>(key)] = static_cast<std::int32_t>(links.size());
        };
        for_each_extent(*node, node->fat_copy, node->shift, [&](std::int64_t start, std::int64_t length) {
            const std::int64_t from = calc_cluster_num(start);
            const std::int64_t to = calc_cluster_num(start + length - 1);
            // A stretch before cluster 2, or one spanning more clusters than the table has, sends
            // the node to `outside` and stops its walk.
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
    std::unordered_map<const dir_t*, known_node> known;
    // Per cluster, the first of its links plus one (0: none), so that
    // clusters no file lies in keep their zero pages.
    zeroed_vector<std::int32_t> heads;
    // Each link pairs a node with the index of the next link for the same cluster, -1 ending the
    // list.
    std::vector<std::pair<const dir_t*, std::int32_t>> links;
    std::vector<const dir_t*> outside;
    std::vector<dir_t*> order;
    std::vector<dir_t*> fresh;
    std::uint64_t stamp = 0;
};

// The index is shared by every find_file call and `walk` changes it, so calls are serialized by
// this mutex.
QMutex index_mutex;
file_index cluster_index;

} // namespace

bool check_file(const direntry_t& entry, int copy, std::int64_t shift, std::int64_t offset, std::int64_t* position)
{
    // `before` sums the earlier stretches. With 4096-byte clusters, byte 100 of the third cluster
    // walked is at position 8292.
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
    QMutexLocker lock(&index_mutex);
    const std::vector<dir_t*>& order = cluster_index.walk(node);
    dir_t* best = nullptr;
    std::size_t best_place = 0;
    std::int64_t best_position = 0;
    // Stretches are indexed by calc_cluster_num of the device positions they cover, the same
    // mapping applied to `offset` here.
    cluster_index.candidates(calc_cluster_num(offset), [&](std::size_t place) {
        // Candidates arrive in no set order. Skipping places at or after the best keeps the
        // earliest depth-first match and spares its check.
        if (best && place >= best_place)
            return;
        const dir_t* candidate = order[place];
        std::int64_t at = 0;
        if (check_file(*candidate, candidate->fat_copy, candidate->shift, offset, &at)) {
            best = order[place];
            best_place = place;
            best_position = at;
        }
    });
    if (best && position)
        *position = best_position;
    return best;
}
