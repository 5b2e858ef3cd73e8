// libFuzzer target: FAT type scoring, chain walks, chain checks, the reverse
// FAT and in-memory repairs on arbitrary tables. The first byte picks the
// FAT type and how far max_cluster reaches past the table; the rest is the
// table, held in a heap buffer of its exact size.

#include "quiet_sink.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_chain_printer.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type_scoring.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietSink sink;
    set_engine_sink(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    input_size = 0;
    reset_volume();
    fattype = options % 3;
    fats[0].assign(data + 1, data + size);
    fats[1].assign(data + 1, data + size);
    const std::size_t len = fats[0].size();
    max_cluster = static_cast<std::int32_t>(fat_entry_limit(static_cast<std::int64_t>(len), fattype) + ((options >> 2) & 3));
    cluster_size = 512;
    cluster2 = 0;

    const unsigned char* copies[2] = {fats[0].data(), (options & 0x10) ? fats[1].data() : nullptr};
    choose_fat_type(copies, len, true);
    build_reverse_fat(0);
    grow_cluster_maps();
    char text[256];
    for (std::int32_t first = 0; first < max_cluster && first < 64; ++first) {
        check_fat_chain(first, static_cast<std::uint64_t>(first) * 700, false);
        calc_last_cluster(first, 0);
        print_fat_chain(first, 1000, text, sizeof text, (options & 0x20) != 0);
    }

    // Repairs after the tables were sized for every cluster, as the passes do.
    init_fat_maps();
    for (std::int32_t first = 2; first < max_cluster && first < 40; first += 7) {
        fix_fat(first, static_cast<std::uint64_t>(first) * 300, first & 1);
        mark_as_used(first, 2000, first & 1, false);
        fat_prev(first + 1, first & 1);
    }
    return 0;
}
