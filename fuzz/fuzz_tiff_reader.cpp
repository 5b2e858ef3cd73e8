// libFuzzer target: the TIFF and EXIF reader on arbitrary bytes, as a buffer
// and as a card whose clusters the minimum-size search reads.

#include "quiet_sink.h"

#include "engine/io/device_io.h"
#include "engine/formats/tiff_reader.h"
#include "engine/fat/volume_state.h"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

// The card the minimum-size search reads: an in-memory file refilled per input.
int card()
{
    static const int fd = memfd_create("tiff-card", MFD_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static QuietSink sink;
    set_engine_sink(&sink);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy on the heap, so that a read past its end is caught.
    const std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* tiff = bytes.data();
    const auto len = static_cast<std::int64_t>(size);

    is_tiff_file(tiff, size);
    is_tiff_file(tiff, size, false);

    // Numbers, text and directory pointers into buffers of odd sizes.
    std::uint32_t width[3];
    unsigned char narrow[3];
    char make[16];
    unsigned char exif[7];
    char date[20];
    tiff_tag_request requests[] = {
        {TIFF_TAG_IMAGE_WIDTH, width, sizeof width, 0}, {273, narrow, sizeof narrow, 0},
        {TIFF_TAG_MAKE, make, sizeof make, 0},          {TIFF_TAG_EXIF_IFD, exif, sizeof exif, 0},
        {TIFF_TAG_DATE_TIME_ORIGINAL, date, sizeof date, 0},
        {TIFF_TAG_GPS_IFD, nullptr, 0, 0},
    };
    const int count = static_cast<int>(sizeof requests / sizeof requests[0]);
    for (int follow = 0; follow < 3; ++follow)
        read_tiff_tags(tiff, len, requests, count, count, follow);

    char text[TIFF_TEXT_SIZE];
    get_exif_date(tiff, len, text);
    bool is_raw = false;
    unsigned dimensions[2] = {0, 0};
    get_raw_type_from_exif(tiff, len, &is_raw, dimensions);

    if (size >= 512 && card() != -1) {
        const int fd = card();
        if (ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size)) {
            input = fd;
            input_size = original_device_size = len;
            reset_read_state();
            cluster2 = 0;
            cluster_size = 512;
            cluster_shift = 0;
            max_cluster = static_cast<std::int32_t>(size / 512 + 2);
            std::vector<unsigned char> out;
            calc_tiff_minsize(tiff, 2, out);
            input = -1;
        }
    }
    return 0;
}
