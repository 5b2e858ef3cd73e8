#pragma once
// Running the whole recovery on a card image built at test time, and finding
// what it recovered in the tree.

#include "fat_volume_fixture.h"

#include "engine/io/device_cache.h"
#include "engine/fat/dir_node.h"
#include "engine/fat/file_reader.h"
#include "engine/recovery/recovery_driver.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace recovery_fixture {

// Counts the ends of the recovery besides keeping the texts.
class EndCountingSink : public fat_fixture::RecordingSink {
public:
    void engine_recovery_end(bool cancelled_) override
    {
        ++ends;
        last_cancelled = cancelled_;
    }
    int ends = 0;
    bool last_cancelled = false;
};

// A camera-like JPEG picture written by Qt.
inline QByteArray picture(int seed, QSize size = QSize(160, 120))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    test_support::CardImageBuilder::make_picture(size, seed).save(&buffer, "JPG", 90);
    return bytes;
}

// A photograph-like picture: a gradient under noise, which compresses badly
// (about 2.5 MB at the default size).
inline QByteArray noisy_picture(int seed, QSize size = QSize(2400, 1800))
{
    QRandomGenerator random(static_cast<quint32>(seed));
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = static_cast<int>(random.bounded(48));
            line[x] = qRgb((x / 10 + noise + seed) & 0xFF, (y / 8 + noise) & 0xFF, (noise * 3) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

// Formats the image again as a camera's quick format does (keeping
// `cluster_sectors` when above 0): the files are then found by their data.
inline bool quick_format(const QString& image, int fat_bits, int cluster_sectors = 0)
{
    QProcess mkfs;
    QString tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    QStringList arguments = {QStringLiteral("-F"), QString::number(fat_bits)};
    if (cluster_sectors > 0)
        arguments << QStringLiteral("-s") << QString::number(cluster_sectors);
    mkfs.start(tool, arguments << image);
    return mkfs.waitForFinished(-1) && mkfs.exitCode() == 0;
}

// The options of a quick recovery, without thumbnails or a device cache.
inline void set_quick_options()
{
    ignore_fat = false;
    expert_mode = false;
    truncate_uniform = true;
    test_mode = false;
    render_thumbnails = false;
    ask_sizes = false;
    cache_input = false;
    forced_fattype = FAT_AUTO;
}

// Runs the recovery on the image; the input stays open for reading results.
inline void run_recovery(const QString& image)
{
    input_name = QFile::encodeName(image).toStdString();
    Recover();
}

inline QByteArray node_bytes(const dir_t* node)
{
    QByteArray data(static_cast<qsizetype>(node->size()), '\0');
    if (!read_file(reinterpret_cast<unsigned char*>(data.data()), node->size(), node->fat(), node->fat_copy, node->shift))
        return {};
    return data;
}

// Every file node under `top` with its path ("DCIM/100TEST/IMG_0001.JPG").
struct FoundFile {
    QString path;
    const dir_t* node;
};

inline std::vector<FoundFile> all_files(const dir_t& top)
{
    std::vector<FoundFile> out;
    struct Pending {
        const dir_t* node;
        QString path;
    };
    std::vector<Pending> pending{{&top, QString()}};
    while (!pending.empty()) {
        const Pending p = pending.back();
        pending.pop_back();
        for (const dir_t* kid : p.node->children()) {
            const QString path = p.path.isEmpty() ? QString::fromStdString(kid->lfn())
                                                  : p.path + QLatin1Char('/') + QString::fromStdString(kid->lfn());
            if (is_dir_entry(kid))
                pending.push_back({kid, path});
            else
                out.push_back({path, kid});
        }
    }
    return out;
}

// Every written file back with its bytes (under `renamed` when the row
// changes its name; `gone` left out), and no path twice.
inline void expect_files(const std::vector<FoundFile>& files, const test_support::CardImageBuilder& card,
                         const QStringList& written, const QHash<QString, QString>& renamed, const QStringList& gone,
                         bool folders_lost)
{
    QHash<QString, int> seen;
    for (const FoundFile& f : files)
        ++seen[f.path];
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 recovered %2 times").arg(it.key()).arg(it.value())));
    for (const QString& path : written) {
        if (gone.contains(path))
            continue;
        const QString wanted = renamed.value(path, path);
        // After a quick format the names come from the folders' own clusters.
        const auto matches = [&](const FoundFile& f) {
            return folders_lost ? f.path.section(QLatin1Char('/'), -1) == wanted.section(QLatin1Char('/'), -1) : f.path == wanted;
        };
        const auto it = std::find_if(files.begin(), files.end(), matches);
        QStringList found;
        for (const FoundFile& f : files)
            found << f.path;
        QVERIFY2(it != files.end(), qPrintable(QStringLiteral("%1 not recovered as %2; recovered: %3").arg(path, wanted, found.join(", "))));
        QVERIFY2(node_bytes(it->node) == card.contents(path), qPrintable(QStringLiteral("%1 recovered with other bytes").arg(path)));
    }
}

} // namespace recovery_fixture
