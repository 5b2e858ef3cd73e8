// Pictures for the recovery benchmark's card image (a development tool):
//   bench_pictures FOLDER COUNT [WIDTH HEIGHT]
// Writes COUNT camera-like JPEG files IMG_0001.JPG ... into FOLDER: a
// gradient under noise, so each compresses like a photograph (about 1 to
// 2 MB at 2048 x 1536).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 && args.size() != 5) {
        std::fprintf(stderr, "usage: bench_pictures FOLDER COUNT [WIDTH HEIGHT]\n");
        return 2;
    }
    const QString folder = args[1];
    const int count = args[2].toInt();
    const int width = args.size() == 5 ? args[3].toInt() : 2048;
    const int height = args.size() == 5 ? args[4].toInt() : 1536;
    if (count <= 0 || width <= 0 || height <= 0 || !QDir().mkpath(folder)) {
        std::fprintf(stderr, "bench_pictures: bad arguments\n");
        return 2;
    }
    QRandomGenerator random(12345);
    for (int n = 1; n <= count; ++n) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                const int noise = static_cast<int>(random.bounded(48));
                line[x] = qRgb((x * 255 / width + noise + n * 7) & 0xFF, (y * 255 / height + noise) & 0xFF, (noise * 3 + n) & 0xFF);
            }
        }
        const QString path = QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')));
        if (!image.save(path, "JPG", 90)) {
            std::fprintf(stderr, "bench_pictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
