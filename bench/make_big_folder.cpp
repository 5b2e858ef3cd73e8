// Fixture maker for the structure benchmark (a development tool):
//   make_big_folder IMAGE ENTRIES [--same-name | --pictures] [--folders N] [--deleted-to-end]
// Formats a 48 MiB FAT32 card image with mkfs.fat (512-byte clusters) and
// writes a folder BIG into its root holding ENTRIES short-name files
// (F0000001.TXT ...), each of 100 bytes in a cluster of its own, straight
// into the folder's directory clusters and both FATs, the way a camera that
// never deletes fills a folder; with --same-name every entry is called
// IMG_0001.JPG, as a damaged card can give; with --pictures the entries are
// IMG00001.JPG ... . The JPG entries hold a JPEG's start and end around
// garbage: they look like pictures but never decode. With --folders N the
// entries are shared out among the folders BIG01 ... BIGnn (up to 16), as a
// camera fills one folder after another. With --deleted-to-end every entry
// is deleted and names a file from its cluster to the card's end, its
// clusters free: the lost entries the analysis claims one by one. A FAT
// folder holds at most 65,534 entries beside "." and "..". Then:
//   recover_bench --no-copy --no-plain-read IMAGE OUT   (structure_seconds)
//   recover_bench --options 0x72d --no-copy --no-plain-read IMAGE OUT
//                                     (thumbnail_seconds, failed pictures hidden)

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
// What the root folder's one cluster holds.
constexpr int max_folders = 16;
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
    bool same_name = false;
    bool pictures = false;
    int folders = 1;
    bool deleted_to_end = false;
    bool ok = args.size() >= 2;
    for (int i = 2; ok && i < args.size(); ++i) {
        if (args[i] == QLatin1String("--same-name"))
            same_name = true;
        else if (args[i] == QLatin1String("--pictures"))
            pictures = true;
        else if (args[i] == QLatin1String("--deleted-to-end"))
            deleted_to_end = true;
        else if (args[i] == QLatin1String("--folders") && i + 1 < args.size())
            folders = args[++i].toInt(&ok);
        else
            ok = false;
    }
    const int entries = ok ? args[1].toInt(&ok) : 0;
    if (!ok || (same_name && pictures) || folders < 1 || folders > max_folders || entries < folders ||
        (entries + folders - 1) / folders > max_entries) {
        std::fprintf(stderr,
                     "usage: make_big_folder IMAGE ENTRIES [--same-name | --pictures] [--folders N] [--deleted-to-end]\n"
                     "       (1 to %d folders, 1 to %d entries in each)\n",
                     max_folders, max_entries);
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

    QByteArray fat(int(fat_bytes), '\0');
    file.seek(reserved * sector);
    fat = file.read(fat_bytes);
    const auto chain = [&](quint32 cluster, quint32 next) { qToLittleEndian(next, fat.data() + 4 * cluster); };

    QByteArray contents(100, 'x');
    if (same_name || pictures) {
        // A JPEG's start and end, so the entries pass the content check of
        // their extension.
        const QByteArray start = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
        contents.replace(0, start.size(), start);
        contents.replace(contents.size() - 2, 2, QByteArray::fromHex("ffd9"));
    }

    // Each folder's clusters, then one cluster per file of it; the folders
    // follow the root's cluster one after another.
    QByteArray root_directory;
    quint32 next_cluster = root_cluster + 1;
    int written = 0;
    for (int f = 0; f < folders; ++f) {
        const int in_folder = entries / folders + (f < entries % folders ? 1 : 0);
        const quint32 folder = next_cluster;
        const quint32 folder_clusters = quint32(((qint64(in_folder) + 2) * 32 + sector - 1) / sector);
        const quint32 first_file = folder + folder_clusters;
        next_cluster = first_file + quint32(in_folder);
        if (cluster_at(next_cluster) > image_bytes) {
            std::fprintf(stderr, "make_big_folder: %d entries do not fit\n", entries);
            return 1;
        }
        for (quint32 c = folder; c < first_file; ++c)
            chain(c, c + 1 < first_file ? c + 1 : end_of_chain);
        for (quint32 c = first_file; c < next_cluster && !deleted_to_end; ++c)
            chain(c, end_of_chain);

        char name[32];
        if (folders == 1)
            std::snprintf(name, sizeof name, "BIG        ");
        else
            std::snprintf(name, sizeof name, "BIG%02d      ", f + 1);
        root_directory += short_entry(name, 0x10, folder, 0);
        QByteArray directory;
        directory.reserve(int(folder_clusters * sector));
        directory += short_entry(".          ", 0x10, folder, 0);
        directory += short_entry("..         ", 0x10, 0, 0);
        for (int i = 0; i < in_folder; ++i) {
            const int number = written + i + 1;
            char text[32];
            if (same_name)
                std::snprintf(text, sizeof text, "IMG_0001JPG");
            else if (pictures)
                std::snprintf(text, sizeof text, "IMG%05dJPG", number % 100000);
            else
                std::snprintf(text, sizeof text, "F%07dTXT", number);
            if (deleted_to_end) {
                text[0] = char(0xE5);
                const quint32 cluster = first_file + quint32(i);
                directory += short_entry(text, 0x20, cluster, quint32(image_bytes - cluster_at(cluster)));
            } else {
                directory += short_entry(text, 0x20, first_file + quint32(i), 100);
            }
        }
        directory.append(QByteArray(int(folder_clusters * sector) - directory.size(), '\0'));
        file.seek(cluster_at(folder));
        file.write(directory);
        for (int i = 0; i < in_folder; ++i) {
            file.seek(cluster_at(first_file + quint32(i)));
            file.write(contents);
        }
        written += in_folder;
    }
    for (int copy = 0; copy < fats; ++copy) {
        file.seek(reserved * sector + copy * fat_bytes);
        file.write(fat);
    }
    file.seek(cluster_at(root_cluster));
    file.write(root_directory);
    if (!file.flush()) {
        std::fprintf(stderr, "make_big_folder: writing %s failed\n", qPrintable(image));
        return 1;
    }
    if (folders == 1)
        std::printf("%s: folder BIG with %d entries\n", qPrintable(image), entries);
    else
        std::printf("%s: folders BIG01 to BIG%02d with %d entries in all\n", qPrintable(image), folders, entries);
    return 0;
}
