// Timings of the FAT analysis on large synthetic volumes:
//   fat_analysis_bench [scan-image-bytes]
// FAT type scoring of a FAT32 table of 8,000,000 entries, rebuilding its
// reverse FAT, locating bytes among 20,000 files, and the volume scan over a
// sparse image (4 GB unless given), which reads its full window.

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type_scoring.h"
#include "engine/fat/file_locator.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

void report(const char* what, QElapsedTimer& timer)
{
    std::printf("%-40s %8lld ms\n", what, static_cast<long long>(timer.restart()));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 scan_bytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : (4LL << 30);
    QElapsedTimer timer;

    // A FAT32 table of chains of 40 clusters.
    const int entries = 8000000;
    input_size = 0;
    reset_volume();
    fattype = FAT32;
    max_cluster = entries;
    cluster_size = 4096;
    cluster2 = 1 << 20;
    alloc_fats(static_cast<std::uint32_t>(entries) * 4, true); // a table about to be filled
    for (int c = 2; c < entries; ++c)
        le::put32(fats[0].data() + 4 * c, (c % 40 == 0) ? 0x0FFFFFFFu : static_cast<std::uint32_t>(c + 1));
    fats[1] = fats[0];
    timer.start();
    const long long score = score_fat_type(fats[0].data(), static_cast<std::size_t>(entries) * 4, FAT32);
    std::printf("score %lld\n", score);
    report("type scoring, 8,000,000 FAT32 entries", timer);
    build_reverse_fat(0);
    report("reverse FAT rebuild", timer);
    init_fat_maps();
    report("init_fat_maps", timer);
    for (int i = 0; i < 100000; ++i)
        fix_fat_entry(2 + (i * 7919) % (entries - 2), -1, 0);
    fat_prev(5, 0);
    report("100,000 repairs and a question", timer);

    dir_t tree;
    for (int i = 0; i < 20000; ++i) {
        direntry_t e{};
        std::memcpy(e.name, "IMG_0001JPG", 11);
        e.attr = ATTR_ARCHIVE;
        e.set_fat(41 + 40 * i);
        e.set_size(40 * 4096);
        tree.add_entry(lfn_t(e, std::string()), 0);
    }
    std::int64_t position = 0;
    find_file(tree, calc_cluster_pos(50), &position);
    report("find_file, first call (index built)", timer);
    for (int i = 0; i < 1000; ++i)
        find_file(tree, calc_cluster_pos(41 + 40 * (i * 13 % 20000) + 5), &position);
    report("find_file, 1,000 more calls", timer);
    reset_volume();

    QTemporaryDir dir;
    QFile sparse(dir.filePath(QStringLiteral("blank.img")));
    if (!sparse.open(QIODevice::WriteOnly) || !sparse.resize(scan_bytes))
        return 1;
    sparse.close();
    input = wio_open_file(QFile::encodeName(sparse.fileName()).constData(), false);
    input_size = original_device_size = scan_bytes;
    timer.restart();
    get_size_from_pbr();
    report("volume scan of an empty card", timer);
    wio_close(input);
    return 0;
}
