/*
 * Parses the PPM or PGM stream that a decoder writes into an 8-bit RGB buffer, however the bytes
 * are split across writes, and passes each write on unchanged to the next sink. write first feeds
 * bytes to parse_header, which gathers at most kMaxHeader bytes. Once a complete header is read,
 * parse_header checks the sizes and allocates a zeroed buffer. The rest of that write, and every
 * later write, goes to take_pixels, and the _DCRAWPPM state keeps the column, row and channel
 * reached between writes. Once rejected is set, nothing more is parsed, but writes are still
 * passed on.
 */
#include "rawplugin/dcraw_ppm.h"

#include <cstring>
#include <new>

namespace {

// NeedMore means the text read so far could still become a valid header once more bytes arrive.
enum class Scan { Done, NeedMore, Bad };

bool is_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a decimal number at text[*at] after optional white space; the number
// counts only once a byte after it has arrived (it might still grow).
Scan read_number(const char* text, int length, int* at, long* value)
{
    int i = *at;
    while (i < length && is_space(text[i]))
        ++i;
    if (i >= length)
        return Scan::NeedMore;
    if (text[i] < '0' || text[i] > '9')
        return Scan::Bad;
    long number = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        number = number * 10 + (text[i] - '0');
        // Numbers above 100000000 are refused at once, which also keeps number well within the
        // range of long.
        if (number > 100000000)
            return Scan::Bad;
        ++i;
    }
    // A number that runs to the end of the text is not final yet: "P6 12" may still become "P6
    // 120".
    if (i >= length)
        return Scan::NeedMore;
    *value = number;
    *at = i;
    return Scan::Done;
}

// "P5" or "P6", width, height and maximum value, then one white-space byte.
// On Done, *end is the index just past that byte.
Scan scan_header(const char* text, int length, long* width, long* height, long* maximum, int* end)
{
    // Each byte is checked only once it has arrived, so a wrong first byte is refused before a
    // second one comes.
    if (length >= 1 && text[0] != 'P')
        return Scan::Bad;
    if (length >= 2 && text[1] != '5' && text[1] != '6')
        return Scan::Bad;
    if (length < 2)
        return Scan::NeedMore;
    int at = 2;
    long* fields[] = {width, height, maximum};
    for (long* field : fields) {
        const Scan scan = read_number(text, length, &at, field);
        if (scan != Scan::Done)
            return scan;
    }
    // A Done result leaves at on a byte that has arrived, so text[at] is in range.
    if (!is_space(text[at]))
        return Scan::Bad;
    *end = at + 1;
    return Scan::Done;
}

} // namespace

qint64 DCRAWPPM::parse_header(const unsigned char* data, qint64 n)
{
    // Gather the header into a bounded, terminated buffer: it may arrive in
    // pieces, and pixels may follow it in the same write.
    const int before = header_length;
    const qint64 room = kMaxHeader - header_length;
    // take never exceeds room, so header_length stays at most kMaxHeader and the terminator still
    // fits in the extra byte.
    const int take = int(n < room ? n : room);
    std::memcpy(header + header_length, data, size_t(take));
    header_length += take;
    header[header_length] = 0;

    long width = 0, height = 0, maximum = 0;
    int end = 0;
    const Scan scan = scan_header(header, header_length, &width, &height, &maximum, &end);
    // An unfinished header waits for more writes only while the buffer has room. A full buffer
    // with no complete header is rejected.
    if (scan == Scan::NeedMore && header_length < kMaxHeader)
        return -1;
    if (scan != Scan::Done) {
        rejected = true;
        return -1;
    }
    // Sizes are checked in 64 bits before anything is allocated.
    const qint64 rounded = width & ~7L;
    if (maximum < 1 || maximum > 255 || width > kMaxSide || height < 1 || height > kMaxSide
        || rounded == 0 || rounded * height > kMaxPixels) {
        rejected = true;
        return -1;
    }
    // rounded * height is at most kMaxPixels, so three bytes per pixel stays within size_t.
    const qint64 bytes = rounded * height * 3;
    rgb.reset(new (std::nothrow) unsigned char[size_t(bytes)]);
    if (!rgb) {
        rejected = true;
        return -1;
    }
    // Zeroed so that rows which never arrive read as black.
    std::memset(rgb.get(), 0, size_t(bytes));
    state.header_pending = false;
    state.input_width = int(width);
    state.channels = header[1] == '5' ? 1 : 3;
    rounded_width = int(rounded);
    picture_height = int(height);
    // end counts from the start of the gathered header, so subtracting the bytes held before this
    // write gives the header bytes in data. For example, 10 bytes held and a header ending at 15
    // mean 5 bytes of data were header.
    return end - before;
}

void DCRAWPPM::take_pixels(const unsigned char* data, qint64 n)
{
    unsigned char* out = rgb.get();
    // Bytes after the last row are ignored.
    for (qint64 i = 0; i < n && state.row < picture_height; ++i) {
        const unsigned char byte = data[i];
        // Columns past rounded_width are read but not stored, so a 1023-wide row still advances
        // through all 1023 input pixels.
        if (state.column < rounded_width) {
            unsigned char* pixel = out + (qint64(state.row) * rounded_width + state.column) * 3;
            // A grey byte is copied into all three channels.
            if (state.channels == 1)
                pixel[0] = pixel[1] = pixel[2] = byte;
            else
                pixel[state.channel] = byte;
        }
        if (++state.channel >= state.channels) {
            state.channel = 0;
            if (++state.column >= state.input_width) {
                state.column = 0;
                ++state.row;
            }
        }
    }
}

qint64 DCRAWPPM::write(const void* buffer, qint64 n)
{
    // A negative size, or a null buffer with a positive size, is refused before anything is parsed
    // or passed on.
    if (n < 0 || (n > 0 && !buffer))
        return -1;
    const auto* data = static_cast<const unsigned char*>(buffer);
    if (state.header_pending && !rejected && n > 0) {
        const qint64 used = parse_header(data, n);
        if (used >= 0)
            take_pixels(data + used, n - used);
    } else if (!state.header_pending) {
        take_pixels(data, n);
    }
    // Each accepted write is passed on whole, even after parsing has rejected the stream, and the
    // next sink's result is returned.
    if (next)
        return next->write(buffer, n);
    return n;
}

void DCRAWPPM::close()
{
    if (next)
        next->close();
}

bool DCRAWPPM::complete() const
{
    // Needs the buffer and all picture_height rows, so a stream cut short stays incomplete.
    return rgb && state.row >= picture_height;
}
