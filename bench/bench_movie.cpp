// A movie for the recovery benchmark's card image (a development tool):
//   bench_movie [--avi] FILE BYTES
// Writes an MP4 of BYTES bytes of movie data whose "moov" comes last, as
// cameras write it (with --avi an MJPEG AVI of frames of 512 KB), with the
// structure the tests' media writer gives it, and prints its size and SHA-1.

#include "media_writer.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool avi = args.size() > 1 && args[1] == QLatin1String("--avi");
    if (avi)
        args.removeAt(1);
    const qint64 bytes = args.size() == 3 ? args[2].toLongLong() : 0;
    constexpr qint64 frame_bytes = 512 * 1024;
    if (bytes < 1024 || (avi && bytes / frame_bytes > 1000000)) {
        std::fprintf(stderr, "usage: bench_movie [--avi] FILE BYTES\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_movie: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    test_support::media::Sink out(file);
    const bool written = avi ? test_support::media::write_mjpeg_avi(out, static_cast<int>(std::max<qint64>(bytes / frame_bytes, 1)), frame_bytes, 1)
                             : test_support::media::write_mp4(out, bytes, 1);
    if (!written || !file.flush()) {
        std::fprintf(stderr, "bench_movie: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    std::printf("size: %lld\nsha1: %s\n", static_cast<long long>(out.size()), out.digest().toHex().constData());
    return 0;
}
