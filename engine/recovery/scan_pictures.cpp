/*
 * Collects the bytes of each picture the scan finds, from its header cluster on, and hands the
 * finished bytes with a node built for it to the thumbnail receiver. held_bytes counts the bytes
 * in every collector and in every handed-over buffer until its last holder lets it go; add gives a
 * picture up when the count would pass SCAN_PICTURE_BOUND. The thumbnails report back into made,
 * which the file's registration can claim once.
 */
#include "engine/recovery/scan_pictures.h"

#include "engine/fat/dir_node.h"
#include "engine/fat/volume_runs.h"
#include "engine/core/shared_state.h"
#include "engine/recovery/recovery_hooks.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace {

std::atomic<std::int64_t> held_bytes{0};

// A scanned picture and the file registered for it share the identity of
// their bytes and the size, as the key of the thumbnail cache does.
using picture_key = std::pair<chain_key, std::uint32_t>;

std::mutex made_mutex;
std::set<picture_key> made;

picture_key key_of(const dir_t& node)
{
    return {chain_identity(node), node.size()};
}

// The file the recovery registers for a picture found by its header: a chain
// in the first FAT copy from the header's cluster, unshifted, on the volume
// the scan reads.
dir_t picture_node(std::int32_t cluster, std::uint32_t size)
{
    direntry_t e{};
    // Blank-padded to the 11 bytes of a short name, so the node's name reads as PICTURE with the
    // extension JPG.
    std::memset(e.name, ' ', 11);
    std::memcpy(e.name, "PICTURE", 7);
    std::memcpy(e.ext, "JPG", 3);
    e.set_fat(cluster);
    e.set_size(size);
    dir_t node{lfn_t(e, std::string())};
    node.fat_copy = 0;
    node.shift = 0;
    node.volume = static_cast<std::uint8_t>(held_volume());
    return node;
}

} // namespace

scan_picture_t::~scan_picture_t()
{
    drop();
}

scan_picture_t::scan_picture_t(scan_picture_t&& other) noexcept
    : bytes(std::move(other.bytes)), cluster(other.cluster), on(other.on)
{
    // Emptied so that the moved-from object's drop subtracts nothing and the bytes stay counted
    // once.
    other.bytes.clear();
    other.on = false;
}

scan_picture_t& scan_picture_t::operator=(scan_picture_t&& other) noexcept
{
    if (this != &other) {
        drop();
        bytes = std::move(other.bytes);
        cluster = other.cluster;
        on = other.on;
        other.bytes.clear();
        other.on = false;
    }
    return *this;
}

void scan_picture_t::start(std::int32_t first_cluster)
{
    drop();
    cluster = first_cluster;
    on = true;
}

void scan_picture_t::add(const unsigned char* data, std::size_t length)
{
    if (!on || length == 0)
        return;
    const auto n = static_cast<std::int64_t>(length);
    // fetch_add reserves the bytes in one step across collectors; with 63 MB held, a 2 MB add
    // gives 65 MB, past the 64 MB bound, so the 2 MB is taken back and the whole picture is let
    // go.
    if (held_bytes.fetch_add(n) + n > SCAN_PICTURE_BOUND) {
        held_bytes -= n;
        drop();
        return;
    }
    try {
        bytes.insert(bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        held_bytes -= n;
        drop();
    }
}

void scan_picture_t::hand_over(std::int64_t size)
{
    // A size past the bytes collected cannot be handed over whole, and one past 0xFFFFFFFF does
    // not fit the 32-bit size the node takes.
    if (!on || size <= 0 || size > static_cast<std::int64_t>(bytes.size()) || size > 0xFFFFFFFFLL) {
        drop();
        return;
    }
    const std::int64_t spare = static_cast<std::int64_t>(bytes.size()) - size;
    bytes.resize(static_cast<std::size_t>(size));
    // With 3 MB collected for a 2.5 MB picture, the 0.5 MB past its end stops counting here and
    // the 2.5 MB when the deleter runs.
    held_bytes -= spare;
    on = false;
    // The bytes count against the bound until the thumbnails let them go.
    std::shared_ptr<std::vector<unsigned char>> data(new std::vector<unsigned char>(std::move(bytes)),
                                                     [](std::vector<unsigned char>* held) {
                                                         held_bytes -= static_cast<std::int64_t>(held->size());
                                                         delete held;
                                                     });
    bytes.clear();
    hand_scanned_picture(picture_node(cluster, static_cast<std::uint32_t>(size)), std::move(data));
}

void scan_picture_t::drop()
{
    held_bytes -= static_cast<std::int64_t>(bytes.size());
    // Swapping with an empty vector releases the capacity too; the count was kept by size, so size
    // is what is subtracted.
    std::vector<unsigned char>().swap(bytes);
    on = false;
}

bool scan_pictures_wanted()
{
    return render_thumbnails && takes_scanned_pictures();
}

void note_scanned_thumbnail(const dir_t& node)
{
    const std::lock_guard<std::mutex> lock(made_mutex);
    made.insert(key_of(node));
}

bool scanned_thumbnail_made(const dir_t& node)
{
    // Only first-copy, unshifted nodes, as picture_node makes them, can match a scanned picture.
    if (node.fat_copy != 0 || node.shift != 0)
        return false;
    const std::lock_guard<std::mutex> lock(made_mutex);
    return made.count(key_of(node)) != 0;
}

bool claim_scanned_thumbnail(const dir_t& node)
{
    if (node.fat_copy != 0 || node.shift != 0)
        return false;
    const std::lock_guard<std::mutex> lock(made_mutex);
    // erase reports true for the first claim only, so the made thumbnail is taken over once.
    return made.erase(key_of(node)) != 0;
}

void forget_scanned_thumbnails()
{
    const std::lock_guard<std::mutex> lock(made_mutex);
    std::set<picture_key>().swap(made);
}

std::int64_t scan_picture_bytes_held()
{
    return held_bytes.load();
}
