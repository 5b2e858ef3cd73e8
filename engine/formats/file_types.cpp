/*
 * Types buffers and classifies extensions through the format table; get_file_type tries the
 * signature table first, then each format's header test in table order.
 */
#include "engine/formats/file_types.h"

#include "engine/fat/dir_node.h"
#include "engine/formats/format_crw.h"
#include "engine/formats/format_x3f.h"
#include "engine/formats/signatures.h"

#include <cstring>

const char* get_file_type(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return nullptr;
    // The signature table (loaded only by the drive scan) comes first.
    if (const char* name = get_file_signature(data, length))
        return name;
    // The first match wins, so where header tests overlap, the table's order decides the type.
    for (const file_format* format : file_formats())
        if (format->header && format->header(data, length))
            return format->type;
    return nullptr;
}

bool is_uniform(const void* data, int length)
{
    if (length < 2)
        return true;
    // Each byte equals the one before it.
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Comparing the buffer with itself shifted by one byte matches only when every byte equals its
    // neighbour, hence the first: "aaa" compares "aa" with "aa".
    return std::memcmp(bytes, bytes + 1, static_cast<std::size_t>(length - 1)) == 0;
}

namespace {

format_kind kind_of(const char* ext)
{
    const file_format* format = format_of_extension(ext);
    // An unknown or null extension falls in no class.
    return format ? format->kind : format_kind::other;
}

} // namespace

bool is_video_file(const char* ext) { return kind_of(ext) == format_kind::movie; }

bool is_jpg_file(const char* ext) { return kind_of(ext) == format_kind::jpeg_picture; }

bool is_raw_file(const char* ext) { return kind_of(ext) == format_kind::raw_picture; }

bool is_picture_file(const char* ext)
{
    const format_kind kind = kind_of(ext);
    return kind == format_kind::picture || kind == format_kind::jpeg_picture || kind == format_kind::raw_picture;
}

bool is_document_file(const char* ext) { return kind_of(ext) == format_kind::document; }

std::int64_t get_max_file_size(const char* ext)
{
    const file_format* format = format_of_extension(ext);
    // An extension with no format gets the default cap.
    return format ? format_max_size(*format) : DEFAULT_MAX_FILE_SIZE;
}

bool is_crw_or_x3f(const dir_t* node)
{
    // Compares the first three bytes exactly, so unlike the classes this test is case-sensitive.
    return node && (std::memcmp(node->ext, crw_format.type, 3) == 0 || std::memcmp(node->ext, x3f_format.type, 3) == 0);
}
