#include "engine/output/read_size_cap.h"

#include "engine/formats/file_types.h"
#include "engine/fat/volume_state.h"

#include <algorithm>

namespace {
// Files are read whole into memory up to this size (the largest movie kept
// before movies could reach what FAT holds); larger ones are copied by
// streaming.
constexpr std::int64_t largest_read_whole = 716800000;
} // namespace

std::int64_t in_memory_size_cap(const char* ext)
{
    std::int64_t cap = std::min(get_max_file_size(ext), largest_read_whole);
    if (is_picture_file(ext))
        cap = std::max(cap, largest_picture_size());
    if (cluster_size != 0 && max_cluster > 2)
        cap = std::min(cap, std::int64_t(max_cluster - 2) * cluster_size);
    return cap;
}
