#include "engine/output/read_size_cap.h"

#include "engine/formats/file_types.h"
#include "engine/fat/volume_state.h"

#include <algorithm>

std::int64_t in_memory_size_cap(const char* ext)
{
    std::int64_t cap = get_max_file_size(ext);
    if (is_picture_file(ext))
        cap = std::max(cap, largest_picture_size());
    if (cluster_size != 0 && max_cluster > 2)
        cap = std::min(cap, std::int64_t(max_cluster - 2) * cluster_size);
    return cap;
}
