/*
 * Builds the one list of known formats and answers lookups over it. make_table puts the formats
 * with header tests first, in the order they are tried, then appends the name-only entries: brand
 * kinds, OLE2 document kinds, TIFF raw kinds and extension-only formats. file_formats builds the
 * list once, on the first call. The lookups by type or extension scan it in that order and return
 * the first match; format_max_size maps the USER_SIZE_LIMIT marker onto max_file_size.
 */
#include "engine/formats/format_table.h"

#include "engine/formats/format_asf.h"
#include "engine/formats/format_bmp.h"
#include "engine/formats/format_crw.h"
#include "engine/formats/format_dss.h"
#include "engine/formats/format_gif.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_mp3.h"
#include "engine/formats/format_mpeg.h"
#include "engine/formats/format_mrw.h"
#include "engine/formats/format_mts.h"
#include "engine/formats/format_ole2.h"
#include "engine/formats/format_pdf.h"
#include "engine/formats/format_png.h"
#include "engine/formats/format_psd.h"
#include "engine/formats/format_quicktime.h"
#include "engine/formats/format_raf.h"
#include "engine/formats/format_raw.h"
#include "engine/formats/format_rdc.h"
#include "engine/formats/format_riff.h"
#include "engine/formats/format_rtf.h"
#include "engine/formats/format_x3f.h"
#include "engine/formats/tiff_reader.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

// The limit format_max_size returns for every format marked USER_SIZE_LIMIT; a change applies to
// all of them at the next call.
std::int64_t max_file_size = LARGEST_FAT_FILE;

namespace {

// Known by their extension alone: raw pictures no header test tells from a
// TIFF, and text documents.
constexpr file_format named_formats[] = {
    {.type = "BMQ", .kind = format_kind::raw_picture},
    {.type = "BAY", .kind = format_kind::raw_picture},
    {.type = "TAX", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
    {.type = "TXT", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
};

std::vector<const file_format*> make_table()
{
    // The type tests in the order they are tried.
    std::vector<const file_format*> table = {
        &raw_format, &ole2_format,      &rtf_format,  &png_format, &mp3_format, &bmp_format,
        &jpeg_format, &gif_format,      &avi_format,  &wav_format, &dss_format, &quicktime_format,
        &asf_format,  &mpeg_format,     &tiff_format, &crw_format, &mrw_format, &raf_format,
        &x3f_format,  &rdc_format,      &pdf_format,  &psd_format, &mts_format,
    };
    // Appended after every tested format, so on any shared name the tested format is found first.
    for (std::span<const file_format> names :
         {std::span<const file_format>(quicktime_brand_formats), std::span<const file_format>(ole2_document_formats),
          std::span<const file_format>(tiff_raw_formats), std::span<const file_format>(named_formats)})
        for (const file_format& format : names)
            table.push_back(&format);
    return table;
}

// Case-insensitive against the type and each other name: "mov" names the "MOV" format.
bool names(const file_format& format, const char* ext)
{
    if (strcasecmp(ext, format.type) == 0)
        return true;
    return std::any_of(format.other_names.begin(), format.other_names.end(),
                       [ext](const char* name) { return strcasecmp(ext, name) == 0; });
}

} // namespace

const std::vector<const file_format*>& file_formats()
{
    // A function-local static: built on the first call, once, with initialisation the language
    // makes thread-safe.
    static const std::vector<const file_format*> table = make_table();
    return table;
}

// Exact, case-sensitive match on the type; null gives null.
const file_format* format_of_type(const char* type)
{
    if (!type)
        return nullptr;
    for (const file_format* format : file_formats())
        if (std::strcmp(type, format->type) == 0)
            return format;
    return nullptr;
}

// The first format in table order that names the extension; null when none does or `ext` is null.
const file_format* format_of_extension(const char* ext)
{
    if (!ext)
        return nullptr;
    for (const file_format* format : file_formats())
        if (names(*format, ext))
            return format;
    return nullptr;
}

std::int64_t format_max_size(const file_format& format)
{
    return format.max_size == USER_SIZE_LIMIT ? max_file_size : format.max_size;
}

// Covers all three picture kinds, each limit passed through format_max_size. RAF is a raw picture
// with a fixed limit of 102,400,000, so the result is never below that, even when max_file_size is
// smaller.
std::int64_t largest_picture_size()
{
    std::int64_t largest = 0;
    for (const file_format* format : file_formats()) {
        const format_kind kind = format->kind;
        if (kind == format_kind::picture || kind == format_kind::jpeg_picture || kind == format_kind::raw_picture)
            largest = std::max(largest, format_max_size(*format));
    }
    return largest;
}
