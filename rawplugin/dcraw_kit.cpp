/*
 * Runs one LibRaw decode the way the dcraw command line would, starting from _DCRAW::main. main
 * parses the options, opens the input through fs and wraps it in a DCRAWDataStream, which a
 * DCRAWSession reads. After open_datastream, take_identification copies the camera facts into
 * _DCRAW's fields, and the run then does one of three things: reports them, writes the embedded
 * thumbnail, or unpacks and processes the picture into a PPM or PGM file. The session pointer is
 * shared state: the private steps and the LibRaw callbacks reach LibRaw through it, so they may
 * run only while main holds it, and it returns to null when main leaves its block. When both
 * target sides are set, a callback after colour conversion shrinks the image in place.
 */
#include "rawplugin/dcraw_kit.h"

#include "rawplugin/dcraw_datastream.h"
#include "rawplugin/dcraw_std.h"

#include <libraw/libraw.h>

#include <cstring>
#include <ctime>
#include <string>
#include <utility>

namespace {

// Text from the file with control characters left out, so that it cannot
// break the line- and item-based texts it is put into.
QByteArray printable(const char* text, std::size_t size)
{
    QByteArray result;
    // Stops at the first NUL or after size bytes, whichever comes first, so a field that fills its
    // whole array with no terminator is still read only within the array.
    for (std::size_t i = 0; i < size && text[i]; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Keeps bytes from 0x20 up, except DEL. Bytes 0x80 and above pass because c is unsigned.
        // For example, "AB\tC" becomes "ABC".
        if (c >= 0x20 && c != 0x7F)
            result.append(char(c));
    }
    return result;
}

// Frees the images returned by dcraw_make_mem_image and dcraw_make_mem_thumb through
// LibRaw::dcraw_clear_mem, so ProcessedImage releases them on every early return.
struct ProcessedImageDeleter
{
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageDeleter>;

} // namespace

// One LibRaw run; reaches the callbacks LibRaw keeps to its subclasses.
class DCRAWSession : public LibRaw
{
public:
    explicit DCRAWSession(_DCRAW* kit) : kit(kit)
    {
        // Both handlers get this session as their context, which data_error and memory_error cast
        // back to reach the kit's standard error.
        set_dataerror_handler(&DCRAWSession::data_error, this);
        set_memerror_handler(&DCRAWSession::memory_error, this);
    }

    void thumbnailize_after_colour_conversion()
    {
        // write_picture calls this before dcraw_process, so the shrink runs inside processing,
        // after RGB conversion.
        callbacks.post_converttorgb_cb = &DCRAWSession::after_colour_conversion;
    }

    // The kit that runs this session. It is set once, and the static callbacks use it to reach fs
    // and DCRAW_thumbnailize.
    _DCRAW* const kit;

private:
    static void after_colour_conversion(void* context)
    {
        // The context arrives as a LibRaw pointer, so it is cast to LibRaw first and then down to
        // the session that registered the callback.
        auto* session = static_cast<DCRAWSession*>(static_cast<LibRaw*>(context));
        session->kit->DCRAW_thumbnailize();
    }
    static void data_error(void* context, const char*, const int offset)
    {
        auto* kit = static_cast<DCRAWSession*>(context)->kit;
        // A negative offset is reported as an unexpected end of file; any other offset is reported
        // as corrupt data near that offset, printed in hex.
        if (offset < 0)
            kit->fs._fprintf(kit->fs.standard_error, "%s: Unexpected end of file\n", kDCRAWInputName);
        else
            kit->fs._fprintf(kit->fs.standard_error, "%s: Corrupt data near 0x%x\n", kDCRAWInputName,
                             unsigned(offset));
    }
    static void memory_error(void* context, const char*, const char* where)
    {
        auto* kit = static_cast<DCRAWSession*>(context)->kit;
        // A null location is printed as "?" so that the format never receives a null string.
        kit->fs._fprintf(kit->fs.standard_error, "%s: Out of memory in %s\n", kDCRAWInputName,
                         where ? where : "?");
    }
};

_DCRAW::_DCRAW() = default;
_DCRAW::~_DCRAW() = default;

bool _DCRAW::box_average(std::uint16_t (*image)[4], int* width, int* height, int target_width,
                         int target_height)
{
    if (!image || !width || !height)
        return false;
    // Widened to 64 bits so that products such as y * h and w * m below cannot overflow int.
    const qint64 w = *width, h = *height;
    // m is the longer target side, and it becomes the longer side of the result. For example,
    // targets 160 x 120 give m = 160.
    const qint64 m = target_width > target_height ? target_width : target_height;
    if (w <= 0 || h <= 0 || target_width <= 0 || target_height <= 0)
        return false;
    qint64 new_width, new_height;
    // The longer source side is set to m and the other side is scaled by the same ratio. A 4000 x
    // 3000 picture with m = 160 takes the else branch: 160 wide and 3000 * 160 / 4000 = 120 high.
    if (w < h) {
        new_height = m;
        new_width = w * m / h;
    } else {
        new_width = m;
        new_height = h * m / w;
    }
    // A side is never made larger, and an extreme aspect ratio still keeps
    // one row or column; boxes are therefore at least one pixel.
    new_width = qBound<qint64>(1, new_width, w);
    new_height = qBound<qint64>(1, new_height, h);
    // Already small enough: nothing to shrink.
    if (new_width == w && new_height == h)
        return false;
    // Box sides are the truncated ratios. For 4000 / 160 and 3000 / 120 both are 25, so each new
    // pixel averages a 25 x 25 box. Because new sides never exceed old ones, each box side is at
    // least 1.
    const int box_width = int(double(w) / double(new_width));
    const int box_height = int(double(h) / double(new_height));
    const qint64 box_area = qint64(box_width) * box_height;
    // Written in place: every new pixel lies at or before the first source
    // pixel of its box, and later boxes start later still.
    for (qint64 y = 0; y < new_height; ++y) {
        // Box origins come from exact integer division, not from multiples of the box size. Since
        // floor((n-1)h/n) + floor(h/n) is at most h, the last box ends at or before the edge.
        const qint64 top = y * h / new_height;
        for (qint64 x = 0; x < new_width; ++x) {
            const qint64 left = x * w / new_width;
            // 64-bit sums are used so that any box of 16-bit samples fits.
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (qint64 row = top; row < top + box_height; ++row) {
                const std::uint16_t(*pixel)[4] = image + row * w + left;
                for (int column = 0; column < box_width; ++column)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += pixel[column][c];
            }
            // The average is truncated by integer division.
            for (int c = 0; c < 4; ++c)
                image[y * new_width + x][c] = std::uint16_t(sum[c] / std::uint64_t(box_area));
        }
    }
    *width = int(new_width);
    *height = int(new_height);
    // True only here, after width and height have been replaced with the new sides.
    return true;
}

void _DCRAW::DCRAW_thumbnailize()
{
    // Runs from the post-conversion callback. It does nothing without a session and image buffer,
    // or when box_average leaves the picture unchanged.
    if (!session || !session->imgdata.image)
        return;
    libraw_image_sizes_t& sizes = session->imgdata.sizes;
    int w = sizes.width, h = sizes.height;
    if (!box_average(session->imgdata.image, &w, &h, target_width, target_height))
        return;
    // Sets the visible and the internal sizes alike, so that LibRaw's later steps read only the
    // shrunken image.
    sizes.width = sizes.iwidth = ushort(w);
    sizes.height = sizes.iheight = ushort(h);
    // The output's white point is taken from the histogram, which must count
    // the pixels that are left.
    auto* histogram = session->get_internal_data_pointer()->output_data.histogram;
    if (histogram) {
        // sizeof(*histogram) is one channel's row of counts, so this clears four channels.
        std::memset(histogram, 0, sizeof(*histogram) * 4);
        // Counts only the first colors channels, at most four.
        const int colors = session->imgdata.idata.colors < 4 ? session->imgdata.idata.colors : 4;
        const qint64 pixels = qint64(w) * h;
        for (qint64 i = 0; i < pixels; ++i)
            for (int c = 0; c < colors; ++c)
                histogram[c][session->imgdata.image[i][c] >> 3]++;
    }
}

void _DCRAW::take_identification()
{
    // Copies what open_datastream found into the public fields so that they outlive the session.
    // make and model are filtered by printable, and the thumbnail offset comes from LibRaw's
    // internal data rather than from the thumbnail struct.
    const libraw_data_t& data = session->imgdata;
    make = printable(data.idata.make, sizeof data.idata.make);
    model = printable(data.idata.model, sizeof data.idata.model);
    width = data.sizes.width;
    height = data.sizes.height;
    thumb_offset = session->get_internal_data_pointer()->internal_data.toffset;
    thumb_length = data.thumbnail.tlength;
    thumb_width = data.thumbnail.twidth;
    thumb_height = data.thumbnail.theight;
}

// main calls this only on the identify and thumbnail paths, after take_identification has set
// thumb_offset and thumb_length. Because of the && chain, unpack_thumb is not called when either
// of them is zero.
void _DCRAW::unpack_thumbnail()
{
    // LibRaw settles how it would write the thumbnail only when it unpacks it:
    // a JPEG is copied out as it is, anything else gets converted. A failure
    // here can end the session, so decoding the picture never comes here.
    thumb_is_jpeg = thumb_offset != 0 && thumb_length != 0 && session->unpack_thumb() == LIBRAW_SUCCESS
                    && session->imgdata.thumbnail.tformat == LIBRAW_THUMBNAIL_JPEG;
}

void _DCRAW::report(const char* name, bool verbose)
{
    DCRAWFileInterface* out = fs.standard_output;
    // Standard output is enabled only for the report: it is set here and cleared again on both
    // returns.
    fs.standard_output->enabled = true;
    const libraw_data_t& data = session->imgdata;
    if (!verbose) {
        fs._fprintf(out, "%s is a %s %s image.\n", name, make.constData(), model.constData());
        fs.standard_output->enabled = false;
        return;
    }
    fs._fprintf(out, "Filename: %s\n", name);
    // A zero timestamp prints no line, and neither does a failure of localtime_r or strftime.
    if (data.other.timestamp) {
        std::tm local{};
        char when[64];
        const std::time_t stamp = data.other.timestamp;
        if (localtime_r(&stamp, &local) && std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &local))
            fs._fprintf(out, "Timestamp: %s\n", when);
    }
    fs._fprintf(out, "Camera: %s %s\n", make.constData(), model.constData());
    const QByteArray artist = printable(data.other.artist, sizeof data.other.artist);
    if (!artist.isEmpty())
        fs._fprintf(out, "Owner: %s\n", artist.constData());
    if (data.idata.dng_version) {
        const unsigned v = data.idata.dng_version;
        // The version packs four bytes, most significant first, so 0x01040000 prints as 1.4.0.0.
        fs._fprintf(out, "DNG Version: %u.%u.%u.%u\n", v >> 24 & 255, v >> 16 & 255, v >> 8 & 255, v & 255);
    }
    fs._fprintf(out, "ISO speed: %d\n", int(data.other.iso_speed));
    float shutter = data.other.shutter;
    // Exposures under one second print as a fraction: 0.004 prints "1/250.0 sec".
    if (shutter > 0 && shutter < 1)
        fs._fprintf(out, "Shutter: 1/%0.1f sec\n", double(1 / shutter));
    else
        fs._fprintf(out, "Shutter: %0.1f sec\n", double(shutter));
    fs._fprintf(out, "Aperture: f/%0.1f\n", double(data.other.aperture));
    fs._fprintf(out, "Focal length: %0.1f mm\n", double(data.other.focal_len));
    fs._fprintf(out, "Embedded ICC profile: %s\n", data.color.profile ? "yes" : "no");
    fs._fprintf(out, "Number of raw images: %u\n", data.idata.raw_count);
    if (data.sizes.pixel_aspect != 1)
        fs._fprintf(out, "Pixel Aspect Ratio: %0.6f\n", data.sizes.pixel_aspect);
    if (thumb_offset)
        fs._fprintf(out, "Thumb size:  %4d x %d\n", thumb_width, thumb_height);
    fs._fprintf(out, "Full size:   %4d x %d\n", data.sizes.raw_width, data.sizes.raw_height);
    fs._fprintf(out, "Image size:  %4d x %d\n", width, height);
    // Stretches one side to square the pixels: pixel_aspect 0.5 doubles the height and 2.0 doubles
    // the width, both rounded. Flip bit 4 swaps the two sides.
    int out_width = width, out_height = height;
    if (data.sizes.pixel_aspect > 0 && data.sizes.pixel_aspect < 1)
        out_height = int(out_height / data.sizes.pixel_aspect + 0.5);
    if (data.sizes.pixel_aspect > 1)
        out_width = int(out_width * data.sizes.pixel_aspect + 0.5);
    if (data.sizes.flip & 4)
        std::swap(out_width, out_height);
    fs._fprintf(out, "Output size: %4d x %d\n", out_width, out_height);
    fs._fprintf(out, "Raw colors: %d\n", data.idata.colors);
    if (data.idata.filters) {
        char pattern[17];
        // Sixteen letters: i >> 1 is the row (0 to 7) and i & 1 is the column. Each colour index
        // is looked up in cdesc. Out-of-range indices and unprintable letters become '?'.
        for (int i = 0; i < 16; ++i) {
            const int c = session->fcol(i >> 1, i & 1);
            const char letter = c >= 0 && c < 4 ? data.idata.cdesc[c] : '?';
            pattern[i] = letter >= 0x20 && letter < 0x7F ? letter : '?';
        }
        pattern[16] = 0;
        fs._fprintf(out, "Filter pattern: %s\n", pattern);
    }
    fs._fprintf(out, "Daylight multipliers:");
    // Capped at four even when colors is larger.
    for (int c = 0; c < data.idata.colors && c < 4; ++c)
        fs._fprintf(out, " %f", double(data.color.pre_mul[c]));
    fs._fprintf(out, "\n");
    // Printed only when the first camera multiplier is positive, and then all four are printed.
    if (data.color.cam_mul[0] > 0) {
        fs._fprintf(out, "Camera multipliers:");
        for (int c = 0; c < 4; ++c)
            fs._fprintf(out, " %f", double(data.color.cam_mul[c]));
        fs._fprintf(out, "\n");
    }
    fs.standard_output->enabled = false;
}

int _DCRAW::write_picture(const char* name, bool half_size)
{
    session->imgdata.params.half_size = half_size ? 1 : 0;
    // -1 in either target side means no shrink. The callback has to be in place before
    // dcraw_process runs.
    if (target_width != -1 && target_height != -1)
        session->thumbnailize_after_colour_conversion();
    if (session->unpack() != LIBRAW_SUCCESS || session->dcraw_process() != LIBRAW_SUCCESS)
        return 1;
    int error = 0;
    // ProcessedImage frees the image on every return below.
    ProcessedImage picture(session->dcraw_make_mem_image(&error));
    // Only 8-bit bitmaps with one or three colours are written, because these are what the P5 and
    // P6 headers below describe.
    if (!picture || picture->type != LIBRAW_IMAGE_BITMAP || picture->bits != 8
        || (picture->colors != 1 && picture->colors != 3))
        return 1;
    // The byte count is worked out from the sides in 64 bits and checked against data_size, so the
    // write reads no more than the buffer holds.
    const qint64 bytes = qint64(picture->width) * picture->height * picture->colors;
    if (bytes <= 0 || qint64(picture->data_size) < bytes)
        return 1;
    const std::string output_name = std::string(name) + (picture->colors == 1 ? ".pgm" : ".ppm");
    DCRAWFileInterface* out = fs._fopen(output_name.c_str(), "wb");
    if (!out)
        return 1;
    fs._fprintf(out, "P%d\n%d %d\n%d\n", picture->colors == 1 ? 5 : 6, picture->width,
                picture->height, 255);
    const bool written = fs._fwrite(picture->data, 1, std::size_t(bytes), out) == std::size_t(bytes);
    fs._fclose(out);
    if (!written)
        return 1;
    // The output size is recorded only after a complete write.
    output_width = picture->width;
    output_height = picture->height;
    return 0;
}

int _DCRAW::write_thumbnail(const char* name, DCRAWFileInterface* input, qint64 input_size)
{
    // Either value being zero after take_identification counts as no thumbnail.
    if (!thumb_offset || !thumb_length) {
        fs._fprintf(fs.standard_error, "%s has no thumbnail.\n", name);
        return 1;
    }
    if (thumb_is_jpeg) {
        // Copied byte for byte: the embedded JPEG as the camera wrote it.
        if (thumb_offset < 0 || thumb_length > input_size || thumb_offset > input_size - thumb_length)
            return 1;
        // The JPEG is read straight from the input file at thumb_offset, not taken from LibRaw's
        // copy.
        QByteArray bytes(thumb_length, Qt::Uninitialized);
        if (fs._fseek(input, thumb_offset, DCRAWFileInterface::FromStart) != 0
            || fs._fread(bytes.data(), 1, std::size_t(thumb_length), input) != std::size_t(thumb_length))
            return 1;
        DCRAWFileInterface* out = fs._fopen((std::string(name) + ".thumb.jpg").c_str(), "wb");
        if (!out)
            return 1;
        const bool written = fs._fwrite(bytes.constData(), 1, std::size_t(thumb_length), out)
                             == std::size_t(thumb_length);
        fs._fclose(out);
        if (!written)
            return 1;
        output_width = thumb_width;
        output_height = thumb_height;
        return 0;
    }
    int error = 0;
    // Any other thumbnail is built in memory by LibRaw, which can return either a bitmap or JPEG
    // data.
    ProcessedImage thumbnail(session->dcraw_make_mem_thumb(&error));
    if (!thumbnail)
        return 1;
    std::string output_name = std::string(name) + ".thumb.";
    qint64 bytes = thumbnail->data_size;
    if (thumbnail->type == LIBRAW_IMAGE_BITMAP) {
        if (thumbnail->colors != 3 || thumbnail->bits != 8)
            return 1;
        // For a bitmap, only the pixel bytes are written after a P6 header; JPEG data is written
        // as data_size bytes, unchanged.
        bytes = qint64(thumbnail->width) * thumbnail->height * 3;
        if (bytes <= 0 || qint64(thumbnail->data_size) < bytes)
            return 1;
        output_name += "ppm";
    } else if (thumbnail->type == LIBRAW_IMAGE_JPEG) {
        output_name += "jpg";
    } else {
        return 1;
    }
    DCRAWFileInterface* out = fs._fopen(output_name.c_str(), "wb");
    if (!out)
        return 1;
    if (thumbnail->type == LIBRAW_IMAGE_BITMAP)
        fs._fprintf(out, "P6\n%d %d\n255\n", thumbnail->width, thumbnail->height);
    const bool written = fs._fwrite(thumbnail->data, 1, std::size_t(bytes), out) == std::size_t(bytes);
    fs._fclose(out);
    if (!written)
        return 1;
    // A bitmap carries its own size; for JPEG data the size found during identification is used.
    output_width = thumbnail->type == LIBRAW_IMAGE_BITMAP ? thumbnail->width : thumb_width;
    output_height = thumbnail->type == LIBRAW_IMAGE_BITMAP ? thumbnail->height : thumb_height;
    return 0;
}

int _DCRAW::main(int argc, const char** argv)
{
    bool identify_only = false, verbose = false, half_size = false, thumbnail = false;
    if (argc < 2 || !argv)
        return 1;
    // Every argument except the last is an option, and the last is always the input name, so a
    // lone "-i" is taken as a file name.
    for (int i = 1; i < argc - 1; ++i) {
        const char* option = argv[i];
        if (!option)
            return 1;
        if (std::strcmp(option, "-i") == 0)
            identify_only = true;
        else if (std::strcmp(option, "-v") == 0)
            verbose = true;
        else if (std::strcmp(option, "-h") == 0)
            half_size = true;
        else if (std::strcmp(option, "-e") == 0)
            thumbnail = true;
        else {
            fs._fprintf(fs.standard_error, "Unknown option \"%s\".\n", option);
            return 1;
        }
    }
    const char* name = argv[argc - 1];
    if (!name)
        return 1;
    DCRAWFileInterface* input = fs._fopen(name, "rb");
    if (!input) {
        fs._fprintf(fs.standard_error, "%s: cannot open\n", name);
        // Returns 2 when the input cannot be opened and 1 for the other failures.
        return 2;
    }
    try {
        // The stream outlives the session that reads it.
        DCRAWDataStream stream(fs, input);
        // Forget is declared after owned, so on leaving the block the pointer is cleared first,
        // then owned destroys the session, and the stream goes last.
        auto owned = std::make_unique<DCRAWSession>(this);
        session = owned.get();
        struct Forget
        {
            DCRAWSession*& session;
            ~Forget() { session = nullptr; }
        } forget{session};

        // Any failure to open is reported as an unsupported format.
        if (session->open_datastream(&stream) != LIBRAW_SUCCESS) {
            fs._fprintf(fs.standard_error, "%s: unsupported file format\n", name);
            return 1;
        }
        take_identification();
        // -i is checked before -e and -h, so it wins over both. This path also unpacks the
        // thumbnail, which sets thumb_is_jpeg.
        if (identify_only) {
            unpack_thumbnail();
            report(name, verbose);
            return 0;
        }
        if (thumbnail) {
            unpack_thumbnail();
            // The thumbnail is passed the input and the stream's size so that a JPEG can be copied
            // straight from the file within its bounds.
            return write_thumbnail(name, input, stream.size());
        }
        return write_picture(name, half_size);
    } catch (...) {
        // Out of memory while handling the file's data: a failed run.
        return 1;
    }
}
