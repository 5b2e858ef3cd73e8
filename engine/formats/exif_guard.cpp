/*
 * Walks a JPEG's markers to its first APP1 segment and hands the TIFF data after "Exif" to a
 * callback. The plausibility test uses this to read four size tags through read_tiff_tags, and
 * rejects more than 8 values or any value above 10,000. hide_exif_thumbnail needs the EXIF APP1
 * segment right after SOI and zeroes IFD0's link to the next directory in place.
 */
#include "engine/formats/exif_guard.h"

#include "engine/formats/tiff_reader.h"

#include <cstring>

namespace {

bool has_segment(unsigned m)
{
    // False for the markers that carry no length field: 01, D0 to D9, the FF fill byte and 00.
    return m != 0x01 && !(m >= 0xD0 && m <= 0xD9) && m != 0xFF && m != 0x00;
}

std::uint16_t get16(const unsigned char* p, bool big)
{
    return big ? static_cast<std::uint16_t>((p[0] << 8) | p[1]) : static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t get32(const unsigned char* p, bool big)
{
    const std::uint32_t b0 = p[0], b1 = p[1], b2 = p[2], b3 = p[3];
    return big ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

} // namespace

int with_jpeg_exif(const unsigned char* data, std::int64_t len,
                   const std::function<int(const unsigned char*, std::int64_t)>& fn)
{
    if (!data || len < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    std::int64_t pos = 2;
    while (pos + 4 <= len) {
        if (data[pos] != 0xFF)
            return 0;
        const unsigned m = data[pos + 1];
        // Standalone markers have no length, so the walk steps over their two bytes only.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        // Start of scan, or a marker without a length, ends the walk: entropy-coded data follows,
        // not markers.
        if (!has_segment(m) || m == 0xDA)
            return 0;
        // The length counts its own two bytes but not the marker. From pos 2 with field 16, the
        // next marker is at 2 + 2 + 16 = 20.
        const std::int64_t field = (std::int64_t(data[pos + 2]) << 8) | data[pos + 3];
        if (field < 2)
            return 0;
        if (m == 0xE1) {
            const unsigned char* segment = data + pos + 4;
            const std::int64_t body = std::min(field - 2, len - (pos + 4));
            if (body > 13 && std::memcmp(segment, "Exif", 5) == 0)
                return fn(segment + 6, len - (pos + 4 + 6));
            // Only the first APP1 segment is examined, even when it is not EXIF.
            return 0;
        }
        pos += 2 + field;
    }
    return 0;
}

bool jpeg_exif_plausible(const unsigned char* data, std::int64_t len)
{
    bool has_exif = false;
    const int verdict = with_jpeg_exif(data, len, [&](const unsigned char* tiff, std::int64_t tiff_len) {
        has_exif = true;
        // Nine words of room: a ninth value tells that there were more than 8.
        std::uint32_t values[4][9];
        const std::int32_t tags[4] = {282, 283, 40962, 40963};
        tiff_tag_request requests[4];
        for (int k = 0; k < 4; ++k) {
            requests[k].tag = tags[k];
            requests[k].buffer = values[k];
            requests[k].size = sizeof values[k];
        }
        if (!read_tiff_tags(tiff, tiff_len, requests, 4, 4, 1))
            return -1;
        for (int k = 0; k < 4; ++k) {
            // found is taken as a byte count and divided into 32-bit words; 9 or more words means
            // the tag held more values than the 8 allowed.
            const int count = requests[k].found / 4;
            if (count > 8)
                return -1;
            for (int i = 0; i < count; ++i)
                if (values[k][i] > 10000)
                    return -1;
        }
        return 1;
    });
    // A failed tag read gives -1 and so false; no EXIF APP1 at all gives true.
    return !has_exif || verdict == 1;
}

void hide_exif_thumbnail(unsigned char* data, std::int64_t len)
{
    if (!data || len < 20)
        return;
    static const unsigned char start[] = {0xFF, 0xD8, 0xFF, 0xE1};
    // Fixed offsets: the length field sits at 4, "Exif" at 6 and the TIFF header at 12.
    if (std::memcmp(data, start, 4) != 0 || std::memcmp(data + 6, "Exif", 5) != 0)
        return;
    unsigned char* tiff = data + 12;
    const std::int64_t tiff_len = len - 12;
    // "MM" means big-endian, and anything else is read little-endian; three magic values are
    // accepted.
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    const std::uint16_t magic = get16(tiff + 2, big);
    if (magic != 42 && magic != 0x4F52 && magic != 0x5352)
        return;
    const std::int64_t ifd = get32(tiff + 4, big);
    if (ifd + 2 > tiff_len)
        return;
    const std::int64_t entries = get16(tiff + ifd, big);
    // IFD0 is a 2-byte count, then 12-byte entries, then the 4-byte offset of the next directory.
    // With IFD0 at 8 and 10 entries, the link is at 8 + 2 + 120 = 130.
    const std::int64_t link = ifd + 2 + 12 * entries;
    // The link must lie wholly inside, at least 16 bytes before the end.
    if (link + 4 > tiff_len || 12 + link + 16 > len)
        return;
    // A zero next offset ends the directory chain.
    std::memset(tiff + link, 0, 4);
}
