#include "engine/fat/cluster_size_check.h"

#include "engine/fat/directory_parser.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type.h"
#include "engine/fat/read_range.h"
#include "engine/io/sector_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t SECTOR = 512;
// A few hundred root entries, a few folders and a few dozen files decide;
// more would only cost reads.
constexpr std::int64_t ROOT_BYTES = 16384;
constexpr int MAX_FOLDERS = 16;
constexpr int MAX_FILES = 64;
constexpr int MAX_DEPTH = 3;
// A chain longer than this tells nothing more (a movie of 512 MB in clusters
// of 512 bytes).
constexpr std::int64_t MAX_CHAIN = 1 << 20;

// Reads `length` bytes; false when they cannot all be read.
bool read_bytes(std::int64_t offset, unsigned char* buffer, std::int64_t length)
{
    return offset >= 0 && wio_read_display(offset, buffer, static_cast<std::uint32_t>(length), false) == length;
}

bool sector_unreadable(std::int64_t offset)
{
    return wio_unreadable_sectors_in(offset, SECTOR) > 0;
}

// Entries of one FAT copy, read from the card a block at a time.
class table_reader {
public:
    table_reader(std::int64_t offset, std::int64_t bytes) : offset_(offset), bytes_(bytes) {}

    // Entry `n` of the table read as `type`; -1 past the table's end.
    std::int64_t entry(int type, std::int64_t n)
    {
        const int t = fat_type_index(type);
        const std::int64_t at = n * fat_nibbles[t] / 2;
        const std::int64_t width = t == FAT32 ? 4 : 2;
        if (n < 0 || at + width > bytes_)
            return -1;
        if (block_at_ < 0 || at < block_at_ || at + width > block_at_ + block_length_) {
            block_at_ = at / SECTOR * SECTOR;
            block_length_ = std::min<std::int64_t>(BLOCK, (bytes_ - block_at_ + SECTOR - 1) / SECTOR * SECTOR);
            block_ok_ = read_bytes(offset_ + block_at_, block_, block_length_) &&
                        wio_unreadable_sectors_in(offset_ + block_at_, block_length_) == 0;
        }
        if (!block_ok_) {
            failed_ = true;
            return -1;
        }
        const unsigned char* p = block_ + (at - block_at_);
        switch (t) {
        case FAT12: {
            const unsigned pair = le::get16(p);
            return (n & 1) != 0 ? pair >> 4 : pair & 0xFFF;
        }
        case FAT16:
            return le::get16(p);
        default:
            return le::get32(p) & 0x0FFFFFFF;
        }
    }

    // A block of the table could not be read since the last call.
    bool take_failure()
    {
        const bool failed = failed_;
        failed_ = false;
        return failed;
    }

private:
    static constexpr std::int64_t BLOCK = 4096;
    std::int64_t offset_;
    std::int64_t bytes_;
    unsigned char block_[BLOCK] = {};
    std::int64_t block_at_ = -1;
    std::int64_t block_length_ = 0;
    bool block_ok_ = false;
    bool failed_ = false;
};

enum class chain_vote { none, agree, disagree };

// Whether the chain from `first`, read as `type` in a volume of `clusters`,
// holds `needed` clusters and then ends. A chain that runs into a free entry
// or a bad mark is damaged and tells nothing, nor does a table that cannot
// be read; one that leaves the volume does not fit it.
chain_vote vote_on_chain(table_reader& table, int type, std::int64_t first, std::int64_t clusters, std::int64_t needed)
{
    const int t = fat_type_index(type);
    std::int64_t length = 1;
    std::int64_t cluster = first;
    for (;;) {
        const std::int64_t next = table.entry(type, cluster);
        if (table.take_failure())
            return chain_vote::none;
        if (next >= fat_eoc[t])
            return length == needed ? chain_vote::agree : chain_vote::disagree;
        if (next < 2 || next == fat_bad[t])
            return chain_vote::none;
        if (next >= clusters + 2 || length == needed)
            return chain_vote::disagree;
        cluster = next;
        ++length;
    }
}

// One cluster size's look at the volume.
class voter {
public:
    voter(const record_geometry& g, table_reader& table, int text_type, cluster_size_votes& votes)
        : g_(g), table_(table), text_type_(text_type), votes_(votes)
    {
    }

    void vote()
    {
        std::int64_t offset = g_.root_offset;
        std::int64_t length = std::min(g_.root_bytes, ROOT_BYTES);
        if (g_.type == FAT32) {
            offset = g_.data_offset + (static_cast<std::int64_t>(g_.root_cluster) - 2) * g_.cluster_size;
            length = std::min<std::int64_t>(g_.cluster_size, ROOT_BYTES);
        }
        if (length < SECTOR)
            return;
        std::vector<unsigned char> root(static_cast<std::size_t>(length));
        if (read_bytes(offset, root.data(), length))
            entries(root.data(), offset, length, 0);
    }

private:
    // The entries of directory data read at `offset`, up to its end mark, or
    // to a sector that reads as no directory (past the folder's cluster).
    void entries(const unsigned char* data, std::int64_t offset, std::int64_t length, int depth)
    {
        for (std::int64_t s = 0; s + SECTOR <= length; s += SECTOR) {
            const unsigned char* sector = data + s;
            if (sector_unreadable(offset + s))
                continue;
            if (!parse_dir_entries(sector, static_cast<int>(SECTOR / sizeof(direntry_t)), nullptr, false))
                return;
            for (std::size_t i = 0; i < SECTOR / sizeof(direntry_t); ++i) {
                direntry_t e;
                std::memcpy(&e, sector + i * sizeof e, sizeof e);
                if (e.is_end())
                    return;
                entry(e, depth);
            }
        }
    }

    void entry(const direntry_t& e, int depth)
    {
        if (e.is_long_name_piece() || (e.attr & (ATTR_VOLUME | 0xC0)) != 0 || e.name[0] == '.')
            return;
        if (!e.is_deleted() && !is_plausible_short_name(e))
            return;
        std::int64_t first = e.fat_lo();
        if (g_.type == FAT32)
            first |= static_cast<std::int64_t>(e.fat_hi() & 0x0FFF) << 16;
        if (first < 2)
            return;
        // A deleted folder keeps its dot entries until its cluster is used
        // again; a deleted file keeps no chain.
        if (e.is_directory())
            folder(first, depth);
        else if (!e.is_deleted() && e.size() > 0)
            file(first, e.size());
    }

    // A folder's first cluster begins with its dot entries, the first one
    // naming the cluster itself.
    void folder(std::int64_t first, int depth)
    {
        if (folders_ >= MAX_FOLDERS)
            return;
        ++folders_;
        if (first >= g_.clusters + 2) {
            ++votes_.disagree;
            return;
        }
        const std::int64_t offset = g_.data_offset + (first - 2) * g_.cluster_size;
        unsigned char sector[SECTOR];
        if (!read_bytes(offset, sector, SECTOR) || sector_unreadable(offset))
            return;
        direntry_t dot;
        std::memcpy(&dot, sector, sizeof dot);
        std::int64_t named = dot.fat_lo();
        if (g_.type == FAT32)
            named |= static_cast<std::int64_t>(dot.fat_hi() & 0x0FFF) << 16;
        if (!has_dot_entries(sector) || named != first) {
            ++votes_.disagree;
            return;
        }
        ++votes_.agree;
        if (depth < MAX_DEPTH)
            entries(sector, offset, SECTOR, depth + 1);
    }

    // A file's chain holds as many clusters as its size needs.
    void file(std::int64_t first, std::uint32_t size)
    {
        if (files_ >= MAX_FILES)
            return;
        ++files_;
        if (first >= g_.clusters + 2) {
            ++votes_.disagree;
            return;
        }
        const std::int64_t needed = (static_cast<std::int64_t>(size) + g_.cluster_size - 1) / g_.cluster_size;
        if (needed > MAX_CHAIN)
            return;
        // A volume counted as FAT12 may carry a table of the type its text
        // names, as a camera's small FAT16 does.
        const int types[2] = {g_.type, g_.type != FAT32 && text_type_ != g_.type ? text_type_ : -1};
        bool against = false;
        for (const int type : types) {
            if (type < 0)
                continue;
            const chain_vote vote = vote_on_chain(table_, type, first, g_.clusters, needed);
            if (vote == chain_vote::agree) {
                ++votes_.agree;
                return;
            }
            against = against || vote == chain_vote::disagree;
        }
        if (against)
            ++votes_.disagree;
    }

    const record_geometry& g_;
    table_reader& table_;
    int text_type_;
    cluster_size_votes& votes_;
    int folders_ = 0;
    int files_ = 0;
};

} // namespace

std::vector<cluster_size_votes> count_cluster_size_votes(const pbr_t& record, const std::vector<record_geometry>& layouts)
{
    std::vector<cluster_size_votes> votes(layouts.size());
    if (layouts.empty())
        return votes;
    // Every size places the FATs alike: read the first copy that begins as a
    // FAT (a zeroed first copy leaves the chains to the second).
    const record_geometry& any = layouts.front();
    std::int64_t table = any.fat_offset[0];
    unsigned char head[SECTOR];
    if (any.fat_offset[1] >= 0 && !(read_bytes(table, head, SECTOR) && is_valid_fat(head, SECTOR)))
        table = any.fat_offset[1];
    table_reader reader(table, any.fat_bytes);
    const int text_type = fat_type_from_text(record);
    for (std::size_t i = 0; i < layouts.size(); ++i)
        voter(layouts[i], reader, text_type == FAT32 ? -1 : text_type, votes[i]).vote();
    return votes;
}

std::size_t choose_cluster_size(const std::vector<cluster_size_votes>& votes, const std::vector<record_geometry>& layouts,
                                std::uint32_t record_cluster_size, int text_type)
{
    const std::size_t none = layouts.size();
    std::size_t record = none;
    bool any_vote = false;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        if (layouts[i].cluster_size == record_cluster_size)
            record = i;
        any_vote = any_vote || votes[i].agree != 0 || votes[i].disagree != 0;
    }
    if (!any_vote) {
        // A quick-formatted card: an empty FAT and root give no votes. The
        // record's size stands when the clusters it makes are of the type
        // its text names; else the smallest size whose clusters are, as a
        // formatter sizes the FAT for the clusters it makes.
        const auto named_type = [&](std::size_t i) { return text_type < 0 || layouts[i].type == text_type; };
        if (record != none && named_type(record))
            return record;
        for (std::size_t i = 0; i < layouts.size(); ++i)
            if (named_type(i))
                return i;
        return record == none ? none : 0;
    }
    // Another size must be borne out by the card, not merely be less wrong,
    // and by more than one entry where it replaces the record's: a stray
    // "." entry or chain does not move a sound record's size.
    const auto net = [&votes](std::size_t i) { return votes[i].agree - votes[i].disagree; };
    const int least = record == none ? 1 : 2;
    std::size_t best = record;
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (net(i) >= least && (best == none || net(i) > net(best)))
            best = i;
    return best;
}
