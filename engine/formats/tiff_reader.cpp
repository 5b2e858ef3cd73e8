/*
 * Reads TIFF headers and directory entries from bytes in memory, answers tag requests by walking
 * directories, names camera raw types, and sizes TIFF data on disk one cluster at a time.
 * load_tiff_header yields the byte order and first offset; read_tiff_tags sets up a tiff_walk_t
 * and calls read_tiff_ifd for each directory, which reads entries with read_tiff_entry and fills
 * matching requests through store_value. The walk's visited set and budget are shared by every
 * directory read in it. calc_tiff_minsize walks the main chain itself, calling grow_tiff_buffer
 * before each read because its buffer holds only the clusters fetched so far.
 */
#include "engine/formats/tiff_reader.h"

#include "engine/formats/tiff_extent.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <new>

namespace {

std::uint16_t get16(const unsigned char* p, bool big_endian)
{
    // Example: the magic bytes 2A 00 read little-endian, or 00 2A read big-endian, both give 42.
    return big_endian ? static_cast<std::uint16_t>((p[0] << 8) | p[1])
                      : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const unsigned char* p, bool big_endian)
{
    // The bytes are widened to 32 bits before shifting, so b0 << 24 with its high bit set stays an
    // unsigned word.
    const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return big_endian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

std::uint64_t get64(const unsigned char* p, bool big_endian)
{
    const std::uint64_t first = get32(p, big_endian);
    const std::uint64_t second = get32(p + 4, big_endian);
    // The first four bytes are the high word in big-endian data and the low word in little-endian
    // data.
    return big_endian ? (first << 32) | second : (second << 32) | first;
}

// Bytes left between `cursor` and `end`; never negative.
std::ptrdiff_t room(const unsigned char* cursor, const unsigned char* end)
{
    // A null cursor counts as no room, so read_tiff_entry fails instead of reading through it.
    return cursor && end > cursor ? end - cursor : 0;
}

// A floating value as an unsigned 32-bit integer: negative and NaN give 0,
// anything from 2^32 on gives the largest value.
std::uint32_t float_to_u32(double value)
{
    if (std::isnan(value) || value <= 0)
        return 0;
    // 4294967296.0 is 2^32; anything below it fits, and the cast drops the fraction, so 3.9 gives
    // 3.
    if (value >= 4294967296.0)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(value);
}

// Element `i` of a numeric value as the 32-bit word stored for it.
std::uint32_t element_value(const unsigned char* p, int type, bool big_endian)
{
    switch (type) {
    case TIFF_BYTE:
        return p[0];
    case TIFF_SBYTE:
        // Sign-extended to 32 bits: byte FF becomes -1 and is stored as FFFFFFFF.
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(p[0])));
    case TIFF_SHORT:
        return get16(p, big_endian);
    case TIFF_SSHORT:
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(get16(p, big_endian))));
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_IFD:
        return get32(p, big_endian);
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL: {
        const std::uint32_t numerator = get32(p, big_endian);
        const std::uint32_t denominator = get32(p + 4, big_endian);
        // Integer quotient of two unsigned words: 300/1 gives 300, 7/2 gives 3, and a zero
        // denominator gives 0.
        return denominator == 0 ? 0 : numerator / denominator;
    }
    case TIFF_FLOAT: {
        const std::uint32_t bits = get32(p, big_endian);
        float value;
        // memcpy carries the bit pattern into a float without breaking aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        return float_to_u32(value);
    }
    case TIFF_DOUBLE: {
        const std::uint64_t bits = get64(p, big_endian);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return float_to_u32(value);
    }
    default:
        return 0;
    }
}

// The types element_value can convert; ASCII, UNDEFINED and unknown types are not among them.
bool is_numeric_type(int type)
{
    switch (type) {
    case TIFF_BYTE:
    case TIFF_SHORT:
    case TIFF_LONG:
    case TIFF_RATIONAL:
    case TIFF_SBYTE:
    case TIFF_SSHORT:
    case TIFF_SLONG:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT:
    case TIFF_DOUBLE:
    case TIFF_IFD:
        return true;
    default:
        return false;
    }
}

// Pointers that read_tiff_ifd hands on as further directories to walk; SubIFDs (330) is not among
// them.
bool is_sub_ifd_tag(int tag)
{
    return tag == TIFF_TAG_EXIF_IFD || tag == TIFF_TAG_GPS_IFD || tag == TIFF_TAG_INTEROPERABILITY_IFD;
}

// Stores the entry's value into the request; false when the value does not
// lie within the data or its type cannot be read.
bool store_value(const tiff_walk_t& walk, const tiff_entry_t& entry, tiff_tag_request& request)
{
    // Size times count in 64 bits, so no count can wrap: three RATIONALs make 24 bytes. Up to 4
    // bytes sit inline in value_field; larger values lie at offset entry.value and must end within
    // walk.len.
    const int size = tiff_type_size(entry.type);
    const std::int64_t bytes = static_cast<std::int64_t>(size) * entry.count;
    const unsigned char* value = entry.value_field;
    if (bytes > 4) {
        if (static_cast<std::int64_t>(entry.value) + bytes > walk.len)
            return false;
        value = walk.data + entry.value;
    }
    auto* out = static_cast<unsigned char*>(request.buffer);
    // Without a buffer the capacity is 0, so nothing is copied or stored, yet the entry still
    // counts as met.
    const std::int32_t capacity = out ? std::max(request.size, 0) : 0;

    if (entry.type == TIFF_ASCII) {
        if (entry.count == 0)
            return false;
        // At most `capacity` bytes are copied and the last one copied is set to 0: a 20-byte date
        // in a 1024-byte buffer keeps 19 characters plus its NUL.
        const std::int64_t copied = std::min<std::int64_t>(capacity, entry.count);
        if (copied > 0) {
            std::memcpy(out, value, static_cast<std::size_t>(copied));
            out[copied - 1] = 0;
        }
        return true;
    }
    if (!is_numeric_type(entry.type))
        return false;

    // `found` is also the write position, so a later entry with the same tag appends after the
    // values already stored. Example: capacity 6 and three SHORTs store 4 bytes, then 2 narrow
    // bytes, found 6.
    for (std::uint32_t i = 0; i < entry.count && request.found < capacity; ++i) {
        const std::uint32_t word = element_value(value + static_cast<std::int64_t>(i) * size, entry.type,
                                                 walk.big_endian);
        const std::int32_t left = capacity - request.found;
        unsigned char* at = out + request.found;
        if (left >= 4) {
            // The word is stored in host order, not in the file's byte order.
            std::memcpy(at, &word, 4);
            request.found += 4;
            continue;
        }
        // A narrow store fills the last room and ends the entry.
        if (left >= 2) {
            const auto narrow = static_cast<std::uint16_t>(word);
            std::memcpy(at, &narrow, 2);
            request.found += 2;
        } else {
            *at = static_cast<unsigned char>(word);
            request.found += 1;
        }
        break;
    }
    return true;
}

// Swapping with an empty vector frees the memory, which clear() would keep.
void release(std::vector<unsigned char>& buffer)
{
    std::vector<unsigned char>().swap(buffer);
}

} // namespace

// Element sizes; BYTE, ASCII, SBYTE, UNDEFINED and unknown types fall to 1.
int tiff_type_size(int type)
{
    switch (type) {
    case TIFF_SHORT:
    case TIFF_SSHORT:
        return 2;
    case TIFF_LONG:
    case TIFF_SLONG:
    case TIFF_FLOAT:
    case TIFF_IFD:
        return 4;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_DOUBLE:
        return 8;
    default:
        return 1;
    }
}

tiff_byte_order_t load_tiff_header(const void* data, std::size_t len, tiff_header_t* out)
{
    // sizeof(tiff_header_t) is 8, the whole header.
    if (!data || len < sizeof(tiff_header_t))
        return TIFF_NO_HEADER;
    const auto* p = static_cast<const unsigned char*>(data);
    bool big_endian;
    if (p[0] == 'I' && p[1] == 'I')
        big_endian = false;
    else if (p[0] == 'M' && p[1] == 'M')
        big_endian = true;
    else
        return TIFF_NO_HEADER;
    // `out` may be null when only the byte order is wanted.
    if (out) {
        out->byte_order[0] = p[0];
        out->byte_order[1] = p[1];
        out->magic = get16(p + 2, big_endian);
        out->first_ifd = get32(p + 4, big_endian);
    }
    return big_endian ? TIFF_BIG_ENDIAN : TIFF_LITTLE_ENDIAN;
}

void swap_tiff_entry(tiff_header_t* header)
{
    // Swaps the bytes of each field: magic 0x2A00 becomes 0x002A; byte_order is left as it is.
    header->magic = static_cast<std::uint16_t>((header->magic >> 8) | (header->magic << 8));
    const std::uint32_t v = header->first_ifd;
    header->first_ifd = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

bool is_tiff_file(const void* data, std::size_t len, bool ifd_within_data)
{
    tiff_header_t header;
    if (load_tiff_header(data, len, &header) == TIFF_NO_HEADER)
        return false;
    // An offset of 7 or less would point into the 8-byte header itself.
    if (header.first_ifd <= 7 || (ifd_within_data && header.first_ifd >= len))
        return false;
    return header.magic == TIFF_MAGIC || header.magic == TIFF_MAGIC_RW2 || header.magic == TIFF_MAGIC_ORF ||
           header.magic == TIFF_MAGIC_ORF_S;
}

bool read_tiff_entry(const unsigned char** cursor, const unsigned char* end, tiff_entry_t* out, bool big_endian)
{
    // A reference to the caller's pointer, so each advance stays visible to the caller, even when
    // a later field fails.
    const unsigned char*& p = *cursor;
    if (room(p, end) < 2)
        return false;
    out->tag = get16(p, big_endian);
    p += 2;
    if (room(p, end) < 2)
        return false;
    out->type = get16(p, big_endian);
    p += 2;
    if (room(p, end) < 4)
        return false;
    out->count = get32(p, big_endian);
    p += 4;
    if (room(p, end) < 4)
        return false;
    out->value = get32(p, big_endian);
    // Points at the stored 4 bytes so 1- and 2-byte inline elements are read in file order, not
    // from the host-order word.
    out->value_field = p;
    p += 4;
    return true;
}

bool read_tiff_ifd(tiff_walk_t& walk, std::uint32_t offset, tiff_tag_request* items, int count, int* wanted,
                   std::set<std::uint32_t>* sub_ifds, std::uint32_t* next_ifd)
{
    // Marked before the bounds check, so a directory that fails is also known as visited.
    walk.visited.insert(offset);
    if (next_ifd)
        *next_ifd = 0;
    // Each directory costs one budget unit and each entry another, all charged to the one budget
    // of the walk.
    if (static_cast<std::int64_t>(offset) + 2 > walk.len || --walk.budget < 0)
        return false;
    const unsigned char* end = walk.data + walk.len;
    // The 16-bit count allows up to 65535 entries; each is bounds-checked by read_tiff_entry.
    const int entries = get16(walk.data + offset, walk.big_endian);
    const unsigned char* cursor = walk.data + offset + 2;
    for (int i = 0; i < entries && *wanted > 0; ++i) {
        tiff_entry_t entry;
        if (--walk.budget < 0 || !read_tiff_entry(&cursor, end, &entry, walk.big_endian))
            return false;
        // A pointer to the directory itself or to one already read is not queued again.
        if (sub_ifds && is_sub_ifd_tag(entry.tag) && entry.value != offset && !walk.visited.count(entry.value))
            sub_ifds->insert(entry.value);
        tiff_tag_request* request = nullptr;
        // Linear search; the first request with the entry's tag receives its value.
        for (int k = 0; k < count; ++k) {
            if (items[k].tag == entry.tag) {
                request = &items[k];
                break;
            }
        }
        if (!request)
            continue;
        // A request counts toward `wanted` only while its found is 0; numeric stores raise found,
        // text leaves it 0.
        if (request->found == 0)
            --*wanted;
        if (!store_value(walk, entry, *request))
            return false;
    }
    // Next offset after the entries: a directory at 8 with 10 entries has it at 130, so 134 bytes
    // must be present.
    if (next_ifd && *wanted > 0) {
        const std::int64_t at = static_cast<std::int64_t>(offset) + 2 + 12 * static_cast<std::int64_t>(entries);
        if (at + 4 > walk.len)
            return false;
        *next_ifd = get32(walk.data + at, walk.big_endian);
    }
    return true;
}

bool read_tiff_tags(const unsigned char* tiff, std::int64_t len, tiff_tag_request* items, int count, int wanted,
                    int follow)
{
    // Zeroed first, so a tag never met reads as 0 or as empty text.
    for (int k = 0; k < count; ++k) {
        if (items[k].buffer && items[k].size > 0)
            std::memset(items[k].buffer, 0, static_cast<std::size_t>(items[k].size));
        items[k].found = 0;
    }
    tiff_header_t header;
    const tiff_byte_order_t order =
        len > 0 ? load_tiff_header(tiff, static_cast<std::size_t>(len), &header) : TIFF_NO_HEADER;
    if (order == TIFF_NO_HEADER)
        return false;

    tiff_walk_t walk;
    walk.data = tiff;
    walk.len = len;
    walk.big_endian = order == TIFF_BIG_ENDIAN;

    // Directory pointers met at the top level: the first directory and, with
    // follow 1, its chain.
    std::set<std::uint32_t> top_subs;
    // With follow 0 no pointers are collected, so only the first directory is read.
    std::set<std::uint32_t>* collect = follow != 0 ? &top_subs : nullptr;
    std::uint32_t next = 0;
    // Follow 2 collects pointers but passes no next_ifd, so the chain is not followed.
    if (!read_tiff_ifd(walk, header.first_ifd, items, count, &wanted, collect, follow == 1 ? &next : nullptr))
        return false;
    if (follow == 1) {
        // The chain stops at a zero offset, at a directory already read, or once every wanted
        // request is met.
        while (wanted > 0 && next != 0 && !walk.visited.count(next)) {
            if (!read_tiff_ifd(walk, next, items, count, &wanted, collect, &next))
                return false;
        }
    }

    // Pointed-to directories depth first, lowest offset first at each level,
    // kept on an explicit stack so no file can exhaust the call stack.
    std::vector<std::set<std::uint32_t>> pending;
    if (!top_subs.empty())
        pending.push_back(std::move(top_subs));
    while (!pending.empty() && wanted > 0) {
        // A stack of offset sets: taking the lowest offset of the top set and pushing that
        // directory's own pointers above it gives depth-first order.
        std::set<std::uint32_t>& level = pending.back();
        if (level.empty()) {
            pending.pop_back();
            continue;
        }
        const std::uint32_t offset = *level.begin();
        level.erase(level.begin());
        // It may have been reached through the chain or another pointer after it was queued.
        if (walk.visited.count(offset))
            continue;
        std::set<std::uint32_t> subs;
        if (!read_tiff_ifd(walk, offset, items, count, &wanted, &subs, nullptr))
            return false;
        if (!subs.empty())
            pending.push_back(std::move(subs));
    }
    return true;
}

bool get_exif_date(const unsigned char* tiff, std::int64_t len, char* out)
{
    tiff_tag_request requests[3];
    const std::int32_t tags[3] = {TIFF_TAG_DATE_TIME, TIFF_TAG_DATE_TIME_ORIGINAL, TIFF_TAG_DATE_TIME_DIGITIZED};
    for (int k = 0; k < 3; ++k) {
        requests[k].tag = tags[k];
        // All three tags share one buffer and wanted is 1, so the first date met in walk order
        // ends the walk and stays.
        requests[k].buffer = out;
        requests[k].size = TIFF_TEXT_SIZE;
    }
    // A missing date leaves the zeroed buffer, whose first byte is 0.
    return read_tiff_tags(tiff, len, requests, 3, 1, 1) && out[0] != 0;
}

namespace {

bool model_is_one_of(const char* model, std::initializer_list<const char*> models)
{
    for (const char* name : models)
        if (std::strcmp(model, name) == 0)
            return true;
    return false;
}

// Sony wrote SRF only from the DSC-F828 and SR2 only from the DSC-R1; every
// later camera (DSLR-, NEX-, SLT-, ILCE-, ILCA-, DSC-RX...) writes ARW.
const char* sony_raw_type(const char* model)
{
    if (model_is_one_of(model, {"DSC-F828"}))
        return "SRF";
    if (model_is_one_of(model, {"DSC-R1"}))
        return "SR2";
    return "ARW";
}

// Panasonic's raws of the RW2 magic: the cameras before 2008 named them RAW,
// every later one RW2.
const char* panasonic_raw_type(const char* model)
{
    // Exact model names; any other model on this magic is named RW2.
    const bool old = model_is_one_of(model, {"DMC-FZ8", "DMC-FZ18", "DMC-FZ30", "DMC-FZ50", "DMC-L1", "DMC-L10",
                                             "DMC-LX1", "DMC-LX2", "DIGILUX 3", "D-LUX2", "D-LUX3", "V-LUX1"});
    return old ? "RAW" : "RW2";
}

} // namespace

const char* get_raw_type_from_exif(const unsigned char* tiff, std::int64_t len, bool* is_raw, unsigned* dimensions)
{
    if (is_raw)
        *is_raw = false;
    // Each numeric request has 4 bytes of room, so it keeps only the first element as one word.
    std::uint32_t sub_ifds = 0, width = 0, height = 0, fff = 0, dng_version = 0;
    char make[TIFF_TEXT_SIZE];
    char model[TIFF_TEXT_SIZE];
    tiff_tag_request requests[7] = {
        {TIFF_TAG_SUB_IFDS, &sub_ifds, 4, 0},     {TIFF_TAG_MAKE, make, TIFF_TEXT_SIZE, 0},
        {TIFF_TAG_MODEL, model, TIFF_TEXT_SIZE, 0}, {TIFF_TAG_IMAGE_WIDTH, &width, 4, 0},
        {TIFF_TAG_IMAGE_LENGTH, &height, 4, 0},   {TIFF_TAG_HASSELBLAD_FFF, &fff, 4, 0},
        {TIFF_TAG_DNG_VERSION, &dng_version, 4, 0},
    };
    // Follow 0 reads the first directory only; wanted 7 means the walk reads all its entries.
    if (!read_tiff_tags(tiff, len, requests, 7, 7, 0))
        return nullptr;
    if (dimensions) {
        dimensions[0] = width;
        dimensions[1] = height;
    }
    tiff_header_t header;
    // Its result is not checked because read_tiff_tags has already found the header; the magic is
    // needed below.
    load_tiff_header(tiff, static_cast<std::size_t>(len), &header);
    // Only the make is lowercased for the comparisons; the model is matched as stored.
    for (char* c = make; *c; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));

    auto starts = [](const char* text, const char* prefix) {
        return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
    };
    // Marks the file raw even when the type it returns is null.
    auto raw = [is_raw](const char* type) {
        if (is_raw)
            *is_raw = true;
        return type;
    };
    // A DNG keeps the make of the camera or phone that wrote it.
    if (requests[6].found > 0)
        return raw("DNG");
    // The order of checks matters: the DNG version tag is tested first, and make checks run before
    // magic checks.
    if (std::strstr(make, "kodak")) {
        if (starts(model, "DCS"))
            return raw("DCR");
        if (std::strstr(model, "DC120") || std::strstr(model, "P850"))
            return raw("KDC");
        return raw(nullptr);
    }
    // Named only when the first directory has a SubIFDs tag; otherwise raw without a type.
    if (starts(make, "nikon"))
        return raw(requests[0].found > 0 ? "NEF" : nullptr);
    if (starts(make, "canon"))
        return raw("CR2");
    if (starts(make, "sony"))
        return raw(sony_raw_type(model));
    // No model and a 680 by 680 picture count as raw without a type.
    if (model[0] == 0 && width == 680 && height == 680)
        return raw(nullptr);
    if (starts(make, "pentax"))
        return raw("PEF");
    if (std::strcmp(make, "hasselblad") == 0 && std::strstr(model, "H3D"))
        return raw("3FR");
    if (header.magic == TIFF_MAGIC_ORF || header.magic == TIFF_MAGIC_ORF_S)
        return raw("ORF");
    if (header.magic == TIFF_MAGIC_RW2)
        return raw(panasonic_raw_type(model));
    // This branch returns FFF without setting is_raw.
    if (requests[5].found > 0)
        return "FFF";
    return nullptr;
}

bool grow_tiff_buffer(std::vector<unsigned char>& buffer, std::int64_t first_cluster, std::int64_t wanted)
{
    // The volume's cluster size; 0 means the geometry is not known.
    const std::int64_t unit = cluster_size;
    if (unit == 0) {
        release(buffer);
        return false;
    }
    if (wanted <= static_cast<std::int64_t>(buffer.size()))
        return true;
    // Rounded up to whole clusters: unit 4096 and wanted 5000 give 8192.
    const std::int64_t rounded = (wanted + unit - 1) / unit * unit;
    // tiff_format.max_size is the largest TIF this code keeps.
    if (rounded >= tiff_format.max_size) {
        release(buffer);
        return false;
    }
    // The last cluster needed is first_cluster + rounded/unit - 1: cluster 100 and 8192 bytes of
    // 4096 reach cluster 101.
    if (first_cluster + rounded / unit - 1 >= max_cluster) {
        msg(INTS("TIFF data from cluster %lld runs past the last cluster"), first_cluster);
        release(buffer);
        return false;
    }
    // Whole clusters are read, so a partial last cluster is read again.
    const std::int64_t start = static_cast<std::int64_t>(buffer.size()) / unit * unit;
    try {
        buffer.resize(static_cast<std::size_t>(rounded));
    } catch (const std::bad_alloc&) {
        release(buffer);
        return false;
    }
    const auto length = static_cast<std::uint32_t>(rounded - start);
    // Reads from the cluster after those held, into the buffer at that position; a short read
    // fails and releases the buffer.
    if (cread(first_cluster + start / unit, buffer.data() + start, length, cluster_shift, true) != length) {
        release(buffer);
        return false;
    }
    return true;
}

std::int64_t calc_tiff_minsize(const unsigned char* first_cluster_data, std::int64_t first_cluster,
                               std::vector<unsigned char>& out)
{
    // Emptied first, so every failure below leaves `out` empty.
    release(out);
    if (cluster_size == 0 || !first_cluster_data)
        return 0;
    std::vector<unsigned char> buffer;
    try {
        // The first cluster is copied so the caller's data is left as it is.
        buffer.assign(first_cluster_data, first_cluster_data + cluster_size);
    } catch (const std::bad_alloc&) {
        return 0;
    }

    std::int64_t needed = 0;
    tiff_header_t header;
    const tiff_byte_order_t order = load_tiff_header(buffer.data(), buffer.size(), &header);
    if (order != TIFF_NO_HEADER) {
        const bool big_endian = order == TIFF_BIG_ENDIAN;
        std::set<std::uint32_t> visited;
        std::int64_t budget = TIFF_WALK_BUDGET;
        std::uint32_t offset = header.first_ifd;
        // Stops on a zero offset, a directory already seen, or a spent budget.
        while (offset != 0 && visited.insert(offset).second && --budget >= 0) {
            const std::int64_t at = offset;
            // The 2-byte entry count at `at` must be present before it is read.
            if (!grow_tiff_buffer(buffer, first_cluster, at + 6))
                return 0;
            const int entries = get16(buffer.data() + at, big_endian);
            const std::int64_t after = at + 2 + 12 * static_cast<std::int64_t>(entries);
            // All entries plus the 4-byte next pointer: a directory at 8 with 12 entries needs 158
            // bytes.
            if (!grow_tiff_buffer(buffer, first_cluster, after + 4))
                return 0;
            const unsigned char* cursor = buffer.data() + at + 2;
            const unsigned char* end = buffer.data() + buffer.size();
            bool complete = true;
            for (int i = 0; i < entries; ++i) {
                tiff_entry_t entry;
                // A spent budget or a short entry ends the walk, but the extent found so far is
                // kept.
                if (--budget < 0 || !read_tiff_entry(&cursor, end, &entry, big_endian)) {
                    complete = false;
                    break;
                }
                const std::int64_t bytes = static_cast<std::int64_t>(tiff_type_size(entry.type)) * entry.count;
                // Inline values need no room beyond the entry; only out-of-line values extend the
                // file.
                if (bytes > 4)
                    needed = std::max(needed, static_cast<std::int64_t>(entry.value) + bytes);
            }
            if (!complete)
                break;
            offset = get32(buffer.data() + after, big_endian);
        }
    }
    // One last grow covers the furthest value named, reading every cluster up to it.
    if (needed > static_cast<std::int64_t>(buffer.size()) && !grow_tiff_buffer(buffer, first_cluster, needed))
        return 0;
    out = std::move(buffer);
    // The result is whole clusters, at least the furthest directory or value met.
    return static_cast<std::int64_t>(out.size());
}

bool is_tiff_header(const unsigned char* data, std::int64_t length)
{
    tiff_header_t header;
    const auto len = static_cast<std::size_t>(length);
    // Without ifd_within_data the first directory may lie beyond this sector, but its offset must
    // stay below the TIF cap.
    return is_tiff_file(data, len, false) && load_tiff_header(data, len, &header) != TIFF_NO_HEADER &&
           static_cast<std::int64_t>(header.first_ifd) < tiff_format.max_size;
}

bool is_tiff_content(const unsigned char* data, std::int64_t length)
{
    // The first directory may lie anywhere, even beyond these bytes.
    return is_tiff_file(data, static_cast<std::size_t>(length), false);
}

namespace {
// Both byte-order marks at offset 0, the start bytes by which files are found.
constexpr start_pair starts[] = {{0, 'I', 'I'}, {0, 'M', 'M'}};
} // namespace

// Joins the TIFF functions above into one file format entry; max_size caps grow_tiff_buffer and
// is_tiff_header.
constinit const file_format tiff_format = {
    .type = "TIF",
    .kind = format_kind::picture,
    .header = is_tiff_header,
    .walk_size = walk_tiff_size,
    .max_size = 102400000,
    .uniform_run_after = 4096000,
    .content_check = is_tiff_content,
    .holds_previews = true,
    .starts = starts,
};

// Entries holding only a type and kind, one for each raw type get_raw_type_from_exif can return.
constinit const file_format tiff_raw_formats[13] = {
    {.type = "3FR", .kind = format_kind::raw_picture}, {.type = "ARW", .kind = format_kind::raw_picture},
    {.type = "CR2", .kind = format_kind::raw_picture}, {.type = "DCR", .kind = format_kind::raw_picture},
    {.type = "DNG", .kind = format_kind::raw_picture}, {.type = "FFF", .kind = format_kind::raw_picture},
    {.type = "KDC", .kind = format_kind::raw_picture}, {.type = "NEF", .kind = format_kind::raw_picture},
    {.type = "ORF", .kind = format_kind::raw_picture}, {.type = "PEF", .kind = format_kind::raw_picture},
    {.type = "RW2", .kind = format_kind::raw_picture}, {.type = "SR2", .kind = format_kind::raw_picture},
    {.type = "SRF", .kind = format_kind::raw_picture},
};
