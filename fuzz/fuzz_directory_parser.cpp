// libFuzzer target: directory recognition and parsing on arbitrary sectors.
// The first byte chooses the options, the rest is the directory data.

#include "quiet_sink.h"

#include "engine/io/device_io.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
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
    // An exact copy on the heap, so that a read past its end is caught.
    const std::vector<unsigned char> bytes(data + 1, data + size);
    const std::size_t len = bytes.size();

    input_size = std::int64_t(64) * 1024 * 1024;
    max_cluster = 0x0FFFFFF0;
    fattype = (options >> 2) % 3;

    dir_entry_map entries;
    parse_dir_entries(bytes.data(), static_cast<int>(len / 32), &entries, options & 1);
    for (const auto& [cluster, entry] : entries) {
        (void)cluster;
        (void)entry.lfn();
        (void)entry.get_ext();
    }
    if (len >= 64)
        has_dot_entries(bytes.data());

    // As a whole cluster: the largest power of two from 512 that fits.
    if (len >= 512) {
        std::uint32_t unit = 512;
        while (unit < 65536 && unit * 2 <= len)
            unit *= 2;
        cluster_size = unit;
        dir_entry_map cluster_entries;
        is_dir_cluster(2, bytes.data(), &cluster_entries, options & 2);
    }
    return 0;
}
