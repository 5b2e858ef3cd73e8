// Timings of file typing and exact sizes over card-sized data:
//   file_typing_bench [megabytes]
// get_file_type on every 512-byte sector of pseudo-random data (256 MB unless
// given) and of data full of '%' (the worst case of the PDF search), then the
// JPEG walk and the PDF end search over a 20 MB file.

#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void report(const char* what, QElapsedTimer& timer, double megabytes)
{
    const double ms = static_cast<double>(timer.restart());
    std::printf("%-44s %8.0f ms  %8.0f MB/s\n", what, ms, ms > 0 ? megabytes * 1000.0 / ms : 0.0);
}

int type_every_sector(const std::vector<unsigned char>& data)
{
    int typed = 0;
    for (std::size_t at = 0; at + 512 <= data.size(); at += 512)
        typed += get_file_type(data.data() + at, 512) != nullptr;
    return typed;
}

} // namespace

int main(int argc, char** argv)
{
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
    const std::size_t size = megabytes << 20;
    std::vector<unsigned char> data(size);
    std::uint32_t seed = 12345;
    for (auto& byte : data) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(seed >> 24);
    }
    QElapsedTimer timer;
    timer.start();
    int typed = type_every_sector(data);
    report("get_file_type, random sectors", timer, static_cast<double>(megabytes));
    std::printf("  (%d sectors typed)\n", typed);

    std::memset(data.data(), '%', data.size());
    timer.restart();
    typed = type_every_sector(data);
    report("get_file_type, sectors of '%'", timer, static_cast<double>(megabytes));

    // A JPEG of 20 MB of scan data with stuffed bytes, then its end.
    std::vector<unsigned char> jpeg(20u << 20, 0x11);
    const unsigned char start[] = {0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x02};
    std::memcpy(jpeg.data(), start, sizeof start);
    for (std::size_t at = 4096; at + 1 < jpeg.size(); at += 4096) {
        jpeg[at] = 0xFF;
        jpeg[at + 1] = 0x00;
    }
    jpeg[jpeg.size() - 2] = 0xFF;
    jpeg[jpeg.size() - 1] = 0xD9;
    timer.restart();
    const long long jpeg_size = calc_file_size(jpeg.data(), jpeg.size());
    report("calc_file_size, 20 MB JPEG", timer, 20.0);
    std::printf("  (size %lld)\n", jpeg_size);

    // A PDF of 20 MB with many '%' but one end marker.
    std::vector<unsigned char> pdf(20u << 20, '%');
    std::memcpy(pdf.data(), "%PDF-1.4\n", 9);
    std::memcpy(pdf.data() + pdf.size() - 7, "%%EOF\r\n", 7);
    timer.restart();
    const long long pdf_size = calc_file_size(pdf.data(), pdf.size());
    report("calc_file_size, 20 MB PDF full of '%'", timer, 20.0);
    std::printf("  (size %lld)\n", pdf_size);
    return 0;
}
