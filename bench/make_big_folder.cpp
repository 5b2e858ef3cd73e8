// Fixture maker for the structure benchmark (a development tool):
//   make_big_folder IMAGE ENTRIES [--same-name]
// Formats a 48 MiB FAT32 card image with mkfs.fat (512-byte clusters) and
// writes a folder BIG into its root holding ENTRIES short-name files
// (F0000001.TXT ...), each of 100 bytes in a cluster of its own, straight
// into the folder's directory clusters and both FATs, the way a camera that
// never deletes fills a folder; with --same-name every entry is called
// IMG_0001.JPG, as a damaged card can give. A FAT folder holds at most 65,534 such
// entries beside "." and "..". Then:
//   recover_bench --no-copy --no-plain-read IMAGE OUT   (structure_seconds)

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <cstdio>
#include <cstring>

namespace {

constexpr qint64 image_bytes = 48LL << 20;
constexpr qint64 sector = 512;
constexpr int max_entries = 65534;
constexpr quint32 end_of_chain = 0x0FFFFFFF;

QByteArray short_entry(const char name[11], quint8 attr, quint32 cluster, quint32 size)
{
    QByteArray entry(32, '\0');
    std::memcpy(entry.data(), name, 11);
    entry[11] = char(attr);
    qToLittleEndian(quint16(cluster >> 16), entry.data() + 20);
    qToLittleEndian(quint16(cluster & 0xFFFF), entry.data() + 26);
    qToLittleEndian(size, entry.data() + 28);
    return entry;
}

bool format(const QString& image)
{
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(image_bytes))
        return false;
    file.close();
    QString tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    QProcess mkfs;
    mkfs.start(tool, {QStringLiteral("-F"), QStringLiteral("32"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("--invariant"), image});
    return mkfs.waitForFinished(60000) && mkfs.exitStatus() == QProcess::NormalExit && mkfs.exitCode() == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool same_name = args.size() == 3 && args[2] == QLatin1String("--same-name");
    bool ok = args.size() == 2 || same_name;
    const int entries = ok ? args[1].toInt(&ok) : 0;
    if (!ok || entries < 1 || entries > max_entries) {
        std::fprintf(stderr, "usage: make_big_folder IMAGE ENTRIES [--same-name] (1 to %d entries)\n", max_entries);
        return 2;
    }
    const QString image = args[0];
    if (!format(image)) {
        std::fprintf(stderr, "make_big_folder: mkfs.fat failed on %s\n", qPrintable(image));
        return 1;
    }
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "make_big_folder: cannot open %s\n", qPrintable(image));
        return 1;
    }
    const QByteArray boot = file.read(sector);
    const qint64 reserved = qFromLittleEndian<quint16>(boot.constData() + 14);
    const int fats = quint8(boot[16]);
    const qint64 fat_bytes = qint64(qFromLittleEndian<quint32>(boot.constData() + 36)) * sector;
    const quint32 root_cluster = qFromLittleEndian<quint32>(boot.constData() + 44);
    const qint64 data = (reserved + fats * fat_bytes / sector) * sector;
    const auto cluster_at = [&](quint32 cluster) { return data + (qint64(cluster) - 2) * sector; };

    // The folder's clusters follow the root's, then one cluster per file.
    const quint32 folder = root_cluster + 1;
    const quint32 folder_clusters = quint32(((qint64(entries) + 2) * 32 + sector - 1) / sector);
    const quint32 first_file = folder + folder_clusters;
    if (cluster_at(first_file + quint32(entries)) > image_bytes) {
        std::fprintf(stderr, "make_big_folder: %d entries do not fit\n", entries);
        return 1;
    }

    QByteArray fat(int(fat_bytes), '\0');
    file.seek(reserved * sector);
    fat = file.read(fat_bytes);
    const auto chain = [&](quint32 cluster, quint32 next) { qToLittleEndian(next, fat.data() + 4 * cluster); };
    for (quint32 c = folder; c < folder + folder_clusters; ++c)
        chain(c, c + 1 < folder + folder_clusters ? c + 1 : end_of_chain);
    for (quint32 c = first_file; c < first_file + quint32(entries); ++c)
        chain(c, end_of_chain);
    for (int copy = 0; copy < fats; ++copy) {
        file.seek(reserved * sector + copy * fat_bytes);
        file.write(fat);
    }

    file.seek(cluster_at(root_cluster));
    file.write(short_entry("BIG        ", 0x10, folder, 0));
    QByteArray directory;
    directory.reserve(int(folder_clusters * sector));
    directory += short_entry(".          ", 0x10, folder, 0);
    directory += short_entry("..         ", 0x10, 0, 0);
    char name[12];
    for (int i = 0; i < entries; ++i) {
        if (same_name)
            std::memcpy(name, "IMG_0001JPG", sizeof name);
        else
            std::snprintf(name, sizeof name, "F%07dTXT", i + 1);
        directory += short_entry(name, 0x20, first_file + quint32(i), 100);
    }
    directory.append(QByteArray(int(folder_clusters * sector) - directory.size(), '\0'));
    file.seek(cluster_at(folder));
    file.write(directory);
    QByteArray contents(100, 'x');
    if (same_name) {
        // A JPEG's start and end, so the entries pass the content check of
        // their extension.
        const QByteArray start = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
        contents.replace(0, start.size(), start);
        contents.replace(contents.size() - 2, 2, QByteArray::fromHex("ffd9"));
    }
    for (int i = 0; i < entries; ++i) {
        file.seek(cluster_at(first_file + quint32(i)));
        file.write(contents);
    }
    if (!file.flush()) {
        std::fprintf(stderr, "make_big_folder: writing %s failed\n", qPrintable(image));
        return 1;
    }
    std::printf("%s: folder BIG with %d entries\n", qPrintable(image), entries);
    return 0;
}
