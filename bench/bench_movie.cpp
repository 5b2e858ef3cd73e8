// A movie for the recovery benchmark's card image (a development tool):
//   bench_movie FILE BYTES
// Writes an MP4 of BYTES bytes of movie data whose "moov" comes last, as
// cameras write it, with the structure the tests' media writer gives it,
// and prints its size and SHA-1.

#include "media_writer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 bytes = args.size() == 3 ? args[2].toLongLong() : 0;
    if (bytes < 1024) {
        std::fprintf(stderr, "usage: bench_movie FILE BYTES\n");
        return 2;
    }
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "bench_movie: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    test_support::media::Sink out(file);
    if (!test_support::media::write_mp4(out, bytes, 1) || !file.flush()) {
        std::fprintf(stderr, "bench_movie: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    std::printf("size: %lld\nsha1: %s\n", static_cast<long long>(out.size()), out.digest().toHex().constData());
    return 0;
}
