#include "engine/recovery/contiguous_reader.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cstring>

file_t::file_t(std::int32_t start)
{
    cluster = start;
}

bool file_t::load()
{
    if (loaded == cluster)
        return true;
    data.resize(cluster_size);
    if (cread(cluster, data.data(), cluster_size, cluster_shift, true) != static_cast<std::int64_t>(cluster_size)) {
        loaded = -1;
        return false;
    }
    loaded = cluster;
    return true;
}

unsigned long file_t::read(unsigned char* buf, unsigned long n)
{
    if (cluster_size == 0)
        return 0;
    const std::int64_t start_position = position;
    unsigned long left = n;
    while (left > 0) {
        if (offset >= cluster_size) {
            if (!next()) {
                position = start_position;
                return 0;
            }
            offset = 0;
        }
        const std::uint32_t take = static_cast<std::uint32_t>(std::min<unsigned long>(left, cluster_size - offset));
        if (buf) {
            if (!load()) {
                position = start_position;
                return 0;
            }
            std::memcpy(buf, data.data() + offset, take);
            buf += take;
        }
        offset += take;
        position += take;
        left -= take;
    }
    return n;
}

bool file_t::peek(unsigned char* buf, unsigned long n) const
{
    file_t copy = *this;
    return copy.read(buf, n) == n;
}

bool file_t::seek(std::int64_t target)
{
    while (position < target) {
        const std::int64_t step = std::min<std::int64_t>(target - position, 1 << 30);
        if (read(nullptr, static_cast<unsigned long>(step)) == 0)
            return false;
    }
    return position == target;
}

std::uint32_t file_t::get32(bool big_endian)
{
    unsigned char b[4];
    if (read(b, 4) != 4)
        return 0xFFFFFFFFu;
    if (big_endian)
        return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
    return le::get32(b);
}
