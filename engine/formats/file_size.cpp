/*
 * Answers size questions through the format table: calc_file_size applies the exact-size rule of
 * the first format whose sized_when test, or header test when sized_when is null, takes the data,
 * and structure_size runs the walk of the format named by type.
 */
#include "engine/formats/file_size.h"

#include "engine/formats/format_table.h"

std::int64_t calc_file_size(const unsigned char* data, std::size_t length)
{
    if (!data || length == 0)
        return 0;
    const std::int64_t len = static_cast<std::int64_t>(length);
    for (const file_format* format : file_formats()) {
        if (!format->exact_size)
            continue;
        const auto applies = format->sized_when ? format->sized_when : format->header;
        if (applies(data, len))
            return format->exact_size(data, length);
    }
    // No format with a size rule took the data.
    return -1;
}

std::int64_t structure_size(const char* type, byte_source& file, std::int64_t limit)
{
    const file_format* format = format_of_type(type);
    if (!format || !format->walk_size)
        return 0;
    return format->walk_size(file, limit);
}
