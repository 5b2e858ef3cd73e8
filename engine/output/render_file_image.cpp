/*
 * Decodes a recovered file's bytes into a thumbnail-sized picture while holding thumb_section. The
 * extension and size decide whether the file is rendered at all. The bytes are then read from the
 * card or taken as given, and their EXIF thumbnail is hidden. Raw files, known by extension or by
 * TIFF camera tags, go to the "raw" image reader; everything else goes to get_thumb. The shared
 * last_scaled_rect is cleared before decoding and used for cropping afterwards, so the section
 * keeps it to one rendering at a time.
 */
#include "engine/output/render_file_image.h"

#include "engine/core/engine_utils.h"
#include "engine/formats/exif_guard.h"
#include "engine/fat/file_reader.h"
#include "engine/formats/file_types.h"
#include "engine/output/read_size_cap.h"
#include "engine/core/shared_state.h"
#include "engine/output/thumb_decoder.h"
#include "engine/formats/tiff_reader.h"

#include <QBuffer>
#include <QImageReader>
#include <QMutexLocker>

#include <cctype>
#include <new>
#include <vector>

namespace {

// Raw files through the "raw" format, asked for the target size.
QImage render_raw(const std::vector<unsigned char>& data, SIZE target)
{
    QBuffer buffer;
    // fromRawData does not copy: the buffer reads the caller's vector in place, and the vector
    // outlives it.
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer, "raw");
    reader.setAllocationLimit(thumb_allocation_limit_mb);
    const QSize box(target.width, target.height);
    // A reader that can scale while decoding is asked for the box directly; otherwise the full
    // picture is shrunk afterwards, keeping its aspect ratio.
    const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
    if (scales)
        reader.setScaledSize(box);
    QImage image = reader.read();
    if (!image.isNull() && !scales)
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation);
    return image;
}

} // namespace

std::string render_extension(const lfn_t& entry)
{
    std::string ext;
    for (unsigned char c : entry.ext) {
        if (c == ' ')
            break;
        ext += static_cast<char>(std::toupper(c));
    }
    if (ext.empty())
        ext = entry.get_ext();
    if (ext == "THM")
        ext = "JPG";
    return ext;
}

namespace {

// Whether the entry is rendered at all: by its size and extension.
bool renders(const lfn_t& entry, const std::string& ext)
{
    const std::int64_t size = entry.size();
    // Example: a 150,000,000-byte file that is not a picture is skipped outside test mode, while a
    // picture of that size goes on to the cap check.
    if (size > max_non_picture_render_size && !is_picture_file(ext.c_str()) && !test_mode)
        return false;
    return size > 0 && size <= in_memory_size_cap(ext.c_str());
}

// Renders the entry's bytes; the caller holds the thumbnail section.
QImage render_bytes(const std::string& ext, std::vector<unsigned char>& data, SIZE target, SIZE* out)
{
    const auto size = static_cast<std::int64_t>(data.size());
    hide_exif_thumbnail(data.data(), size);

    last_scaled_rect = Rect();
    bool raw = is_raw_file(ext.c_str());
    if (!raw && is_tiff_file(data.data(), data.size())) {
        // TIFF-based raw files (DNG and others) tell their nature in the
        // camera tags; a TIF also tells its size there.
        bool is_raw = false;
        unsigned dimensions[2] = {0, 0};
        const char* type = get_raw_type_from_exif(data.data(), size, &is_raw, dimensions);
        // For a TIF the size from its tags goes to out; the decoded natural size below is not
        // given for it.
        if (ext == "TIF" && out) {
            out->width = int(std::min<unsigned>(dimensions[0], INT32_MAX));
            out->height = int(std::min<unsigned>(dimensions[1], INT32_MAX));
        }
        raw = type != nullptr || is_raw;
    }
    if (raw)
        return render_raw(data, target);

    if (is_jpg_file(ext.c_str()) && !jpeg_exif_plausible(data.data(), size))
        return QImage();
    SIZE natural;
    QImage world = get_thumb(data.data(), size, target, &natural, color_depth);
    if (world.isNull())
        return QImage();
    if (out && ext != "TIF")
        *out = natural;
    // A non-empty rectangle left by get_thumb crops the picture; an empty one returns it whole.
    const Rect r = last_scaled_rect;
    if (r.right > 0 && r.bottom > 0)
        return world.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return world;
}

} // namespace

QImage render_file_image(const lfn_t& entry, int fat_copy, unsigned long shift, SIZE target, SIZE* out)
{
    // out is cleared before any early return, so callers see width 0 when nothing was rendered.
    QMutexLocker section(thumb_section);
    if (out)
        out->width = 0;
    const std::string ext = render_extension(entry);
    if (!renders(entry, ext))
        return QImage();
    const std::int64_t size = entry.size();

    std::vector<unsigned char> data;
    try {
        // Zeros where a short chain leaves bytes unread.
        data.assign(static_cast<size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    if (!read_file(data.data(), size, entry.fat(), fat_copy, static_cast<std::int64_t>(shift)))
        return QImage();
    return render_bytes(ext, data, target, out);
}

QImage render_file_data(const lfn_t& entry, std::vector<unsigned char>& data, SIZE target, SIZE* out)
{
    QMutexLocker section(thumb_section);
    if (out)
        out->width = 0;
    const std::string ext = render_extension(entry);
    // The given bytes must match the entry's size exactly, or nothing is rendered.
    if (!renders(entry, ext) || data.size() != static_cast<std::size_t>(entry.size()))
        return QImage();
    return render_bytes(ext, data, target, out);
}
