/*
 * Writes a plain-text log of the volume parameters held in shared state. dev_log_path picks the
 * location and write_dev_log opens it in "w" mode, which truncates any old log, prints one line
 * per value, mostly as hex and some also in decimal, then closes it.
 */
#include "engine/fat/dev_log.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_utils.h"
#include "engine/fat/fat_tables.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"

#include <cinttypes>
#include <cstdio>

std::string dev_log_path()
{
    if (test_mode)
        return test_prefix + "dev.log";
    return (debug_path_base() + QStringLiteral("dev.log")).toStdString();
}

void write_dev_log()
{
    const std::string path = dev_log_path();
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::perror("fopen");
        return;
    }
    // Casting to unsigned long long matches %llX; a negative offset such as -1 prints as
    // FFFFFFFFFFFFFFFF.
    const auto hex = [](std::int64_t value) { return static_cast<unsigned long long>(value); };
    // Only the printed note depends on this: a zero in either size marks the record's size as
    // ignored.
    const bool ignored = found_pbr_size == 0 || size_from_pbr == 0;
    // Indexed by fat_type_index: 0 gives 12, 1 gives 16, 2 gives 32.
    static const int bits[3] = {12, 16, 32};
    std::fprintf(file, "; TIDEWHISTLE DEVICE PARAMETERS LOG FILE\n");
    std::fprintf(file, "; device size   : 0x%llX (%lld)\n", hex(original_device_size), static_cast<long long>(original_device_size));
    std::fprintf(file, "; size from pbr : 0x%llX (%lld)%s\n", hex(found_pbr_size), static_cast<long long>(found_pbr_size),
                 ignored ? " => ignored" : "");
    std::fprintf(file, "; input size    : 0x%llX (%lld)\n", hex(input_size), static_cast<long long>(input_size));
    std::fprintf(file, "; pbr offset    : 0x%llX\n", hex(pbr_offset));
    std::fprintf(file, "; fat offsets   : 0x%llX 0x%llX\n", hex(fat_offset[0]), hex(fat_offset[1]));
    std::fprintf(file, "; root offset   : 0x%llX\n", hex(root_offset));
    std::fprintf(file, "; cluster2      : 0x%llX\n", hex(cluster2));
    std::fprintf(file, "; cluster size  : %u\n", static_cast<unsigned>(cluster_size));
    // When widened_from is set (not -1), the log names the type before widening rather than the
    // current fattype.
    std::fprintf(file, "; fattype       : FAT%d\n", bits[fat_type_index(widened_from != -1 ? widened_from : fattype)]);
    std::fprintf(file, "; fat size      : %u\n", static_cast<unsigned>(fatsize));
    std::fprintf(file, "; allocated fat : %u\n", static_cast<unsigned>(allocated_fatsize));
    std::fprintf(file, "; max cluster   : %u\n", static_cast<unsigned>(max_cluster));
    std::fclose(file);
}
