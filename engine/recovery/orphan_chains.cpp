#include "engine/recovery/orphan_chains.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_iterator.h"
#include "engine/io/device_io.h"
#include "engine/io/sector_reader.h"
#include "engine/fat/read_range.h"
#include "engine/core/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/fat/fat_tables.h"
#include "engine/formats/byte_source.h"
#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"
#include "engine/recovery/found_file.h"
#include "engine/recovery/generated_names.h"
#include "engine/recovery/lost_entries.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes of the sound chain from `head`, 0 when it is void.
std::int64_t chain_length(int head)
{
    const std::int64_t eoc = fat_eoc[fat_type_index(fattype)];
    chain_marks& marks = chain_marks::begin(max_cluster);
    std::int64_t length = 0;
    std::int64_t cluster = head;
    while (cluster < eoc) {
        if (cluster < 2 || cluster >= max_cluster)
            return 0;
        const auto at = static_cast<std::size_t>(cluster);
        if ((at < used_clusters.size() && used_clusters[at]) || fat_prev_count(static_cast<int>(cluster), 0) > 1 ||
            marks.test_and_mark(cluster))
            return 0;
        length += cluster_size;
        cluster = fat_next(static_cast<int>(cluster), 0);
        if (cluster < 0)
            return 0;
    }
    return length;
}

// The bytes of a sound chain of FAT copy 0 from `head`, `length` bytes long.
class chain_source : public byte_source {
public:
    chain_source(int head, std::int64_t length) : head_(head), length_(length), cluster_(head) {}

    std::size_t read(std::int64_t at, unsigned char* out, std::size_t n) override
    {
        std::size_t copied = 0;
        while (copied < n && at >= 0 && at < length_) {
            const std::int64_t within = at % cluster_size;
            if (!move_to(at / cluster_size))
                break;
            const std::int64_t amount =
                std::min({static_cast<std::int64_t>(n - copied), cluster_size - within, length_ - at});
            if (wio_read_display(calc_cluster_pos(cluster_) + within, out + copied, static_cast<std::uint32_t>(amount),
                                 true) != amount)
                break;
            copied += static_cast<std::size_t>(amount);
            at += amount;
        }
        return copied;
    }

private:
    // Follows the chain to its `index`-th cluster.
    bool move_to(std::int64_t index)
    {
        if (index < index_) {
            index_ = 0;
            cluster_ = head_;
        }
        for (; index_ < index; ++index_) {
            cluster_ = fat_next(cluster_, 0);
            if (cluster_ < 2 || cluster_ >= max_cluster)
                return false;
        }
        return true;
    }

    int head_;
    std::int64_t length_;
    int cluster_;
    std::int64_t index_ = 0;
};

// A chain's file ends where its structure says when that lies in its last
// cluster: the rest of that cluster is slack, not the file's.
std::int64_t file_size_in_chain(int head, std::int64_t length, const char* type)
{
    chain_source file(head, length);
    const std::int64_t told = structure_size(type, file, length);
    return told > length - cluster_size && told <= length ? told : length;
}

} // namespace

int recover_orphan_chains(dir_t& found, int* counter)
{
    int count = 0;
    std::vector<unsigned char> buffer(cluster_size);
    const std::int64_t minimum = std::max<std::int64_t>(2048, cluster_size);
    cluster_iterator_t it;
    it.cluster = 0;
    while (it.next()) {
        const int c = it.cluster;
        if (c >= max_cluster)
            break;
        if ((c & 0xFFF) == 0) {
            pause_point();
            // Free clusters take no stop from the iterator: millions of them
            // past a small volume on a large disk would hold a Cancel.
            if (cancelled())
                break;
            wio_read_range.progress(c);
        }
        // A free cluster is no chain (the common case on a wiped card, told
        // without the reverse table).
        if (fat_next(c, 0) == 0 || is_chain_cluster(fat_prev(c, 0)))
            continue; // not the head of a chain
        const std::int64_t length = chain_length(c);
        if (length <= minimum)
            continue;
        cread(c, buffer.data(), cluster_size, 0, true);
        const char* type = get_file_type(buffer.data(), static_cast<int>(cluster_size));
        // A head that could not be read is no evidence against the file its
        // sound chain holds: it is kept, of no known type.
        if (!type && wio_unreadable_sectors_in(calc_cluster_pos(c), 512) == 0)
            continue;
        // A live entry naming more than this chain holds (the rest of its
        // chain was lost): the chain comes back under the entry's name, as
        // what it holds, marked incomplete when registered.
        const auto named = lost_entries.find(c);
        if (named != lost_entries.end() && !named->second.is_deleted() && !named->second.is_directory() &&
            static_cast<std::int64_t>(named->second.size()) > length) {
            dir_t& folder = lost_entry_folder(c, found);
            dir_t* node = folder.add_unique_entry(named->second, 0, 0);
            lost_entries.erase(named);
            if (register_found_file(*node, false, name_source::card_entry))
                ++count;
            continue;
        }
        direntry_t e{};
        set_generated_name(e, 'F', (*counter)++, type);
        e.set_fat(c);
        e.set_size(static_cast<std::uint32_t>(std::min<std::int64_t>(file_size_in_chain(c, length, type), LARGEST_FAT_FILE)));
        dir_t* node = found.add_unique_entry(lfn_t(e, std::string()), 0, 0);
        if (register_found_file(*node, false, name_source::generated))
            ++count;
    }
    return count;
}
