/*
 * Describes a FAT card image through chained setters: files to stage go into a temporary folder,
 * and the resulting tool actions are stored in call order. build then runs make_card_image.sh
 * through bash, passing the fixed options followed by those actions. It returns either the image
 * path or the first error noted while staging, and any noted error stops later builds. The bytes
 * given for each card path are kept under a lower-cased key so tests can compare them afterwards.
 * write_unlisted_pictures reads a finished image's boot sector and writes JPEG data straight into
 * the data area without adding folder entries.
 */
#include "card_image_builder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QProcess>
#include <QStandardPaths>

namespace test_support {

namespace {

// Returns the script's path only when the file exists in the folder; an empty folder or a missing
// file gives an empty string.
QString script_in(const QString& folder)
{
    if (folder.isEmpty())
        return QString();
    const QString path = QDir(folder).filePath(QStringLiteral("make_card_image.sh"));
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

// A failed temporary folder is only noted here, so build reports it later.
CardImageBuilder::CardImageBuilder()
{
    if (!work.isValid())
        note_error(QStringLiteral("cannot make a temporary folder: %1").arg(work.errorString()));
}

CardImageBuilder& CardImageBuilder::set_size(qint64 bytes)
{
    size = bytes;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_fat(int bits)
{
    fat = bits;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_sectors_per_cluster(int count)
{
    sectors_per_cluster = count;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_mbr(int start_sector)
{
    mbr_start = start_sector;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_partition_type(int type)
{
    partition_type = type;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_label(const QString& text)
{
    label = text;
    return *this;
}

CardImageBuilder& CardImageBuilder::add_file(const QString& card_path, const QByteArray& bytes)
{
    const QString source = stage_path(QStringLiteral(".bin"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        note_error(QStringLiteral("cannot stage %1 in %2: %3")
                       .arg(card_path, source, file.errorString()));
        return *this;
    }
    file.close();
    actions << QStringLiteral("--add") << source << card_path;
    // The bytes are recorded only after staging succeeds, so contents never holds data that was
    // not added.
    written.insert(key(card_path), bytes);
    return *this;
}

// The staged file is grown with resize and no bytes are written; the old record is dropped, so
// contents gives an empty array for this path.
CardImageBuilder& CardImageBuilder::add_sparse_file(const QString& card_path, qint64 size)
{
    const QString source = stage_path(QStringLiteral(".bin"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) {
        note_error(QStringLiteral("cannot stage %1 in %2: %3").arg(card_path, source, file.errorString()));
        return *this;
    }
    actions << QStringLiteral("--add") << source << card_path;
    written.remove(key(card_path));
    return *this;
}

CardImageBuilder& CardImageBuilder::add_jpeg(const QString& card_path, QSize size_px, int seed,
                                             int quality)
{
    const QString source = stage_path(QStringLiteral(".jpg"));
    QImageWriter writer(source, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(make_picture(size_px, seed))) {
        note_error(QStringLiteral("cannot write the JPEG picture for %1: %2")
                       .arg(card_path, writer.errorString()));
        return *this;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        note_error(QStringLiteral("cannot read back %1: %2").arg(source, file.errorString()));
        return *this;
    }
    actions << QStringLiteral("--add") << source << card_path;
    // The file is read back so the record holds the encoded bytes exactly as they go onto the
    // card.
    written.insert(key(card_path), file.readAll());
    return *this;
}

CardImageBuilder& CardImageBuilder::make_folder(const QString& card_path)
{
    actions << QStringLiteral("--mkdir") << card_path;
    return *this;
}

CardImageBuilder& CardImageBuilder::set_attributes(const QString& card_path, const QString& flags)
{
    actions << QStringLiteral("--attrib") << card_path << flags;
    return *this;
}

CardImageBuilder& CardImageBuilder::delete_file(const QString& card_path)
{
    actions << QStringLiteral("--delete") << card_path;
    return *this;
}

CardImageBuilder& CardImageBuilder::delete_tree(const QString& card_path)
{
    actions << QStringLiteral("--delete-tree") << card_path;
    return *this;
}

// An unknown or sparse path gives an empty array; the lookup ignores case and leading slashes.
QByteArray CardImageBuilder::contents(const QString& card_path) const
{
    return written.value(key(card_path));
}

qint64 CardImageBuilder::partition_offset() const
{
    return qint64(mbr_start) * 512;
}

// Fixed options come first and the recorded actions follow in call order; optional settings are
// left out while they keep their unset values.
QStringList CardImageBuilder::arguments(const QString& output) const
{
    QStringList args{QStringLiteral("--output"), output,
                     QStringLiteral("--size"), QString::number(size),
                     QStringLiteral("--fat"), QString::number(fat)};
    if (sectors_per_cluster > 0)
        args << QStringLiteral("--cluster-sectors") << QString::number(sectors_per_cluster);
    if (!label.isEmpty())
        args << QStringLiteral("--label") << label;
    if (mbr_start > 0)
        args << QStringLiteral("--mbr=%1").arg(mbr_start);
    // The type goes out in hexadecimal, so type 12 is passed as "c".
    if (partition_type >= 0)
        args << QStringLiteral("--part-type") << QString::number(partition_type, 16);
    return args + actions;
}

// A staging error noted earlier wins over everything else, so nothing is run.
CardImageResult CardImageBuilder::build(const QString& output)
{
    if (!first_error.isEmpty())
        return {QString(), first_error};
    QString error;
    const QString script = script_path(&error);
    if (script.isEmpty())
        return {QString(), error};
    // Run through bash: the script need not keep its executable bit.
    const QString bash = QStandardPaths::findExecutable(QStringLiteral("bash"));
    if (bash.isEmpty())
        return {QString(), QStringLiteral("bash not found in PATH")};

    // With no output given, each build gets a new numbered image in the temporary folder:
    // card-1.img, then card-2.img.
    const QString image = output.isEmpty()
        ? work.filePath(QStringLiteral("card-%1.img").arg(++images))
        : output;
    QProcess process;
    process.setProgram(bash);
    process.setArguments(QStringList{script} + arguments(image));
    // The script reads from the null device, so it cannot block waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return {QString(), QStringLiteral("cannot start %1: %2").arg(bash, process.errorString())};
    // No limit of our own: a large card on a loaded machine may take long,
    // and CTest's timeout still ends a test that hangs.
    if (!process.waitForFinished(-1))
        return {QString(), QStringLiteral("%1 did not finish: %2").arg(script, process.errorString())};
    const QString messages = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return {QString(), QStringLiteral("make_card_image.sh failed (exit %1): %2")
                               .arg(process.exitCode())
                               .arg(messages.isEmpty() ? QStringLiteral("no message") : messages)};
    }
    return {image, QString()};
}

// TW_FIXTURES is tried first, then tests/fixtures under TW_SOURCE_DIR; an error text is filled in
// only when both fail and a pointer is given.
QString CardImageBuilder::script_path(QString* error)
{
    QString path = script_in(qEnvironmentVariable("TW_FIXTURES"));
    if (path.isEmpty()) {
        const QString source = qEnvironmentVariable("TW_SOURCE_DIR");
        if (!source.isEmpty())
            path = script_in(QDir(source).filePath(QStringLiteral("tests/fixtures")));
    }
    if (path.isEmpty() && error) {
        *error = QStringLiteral("make_card_image.sh not found: set TW_FIXTURES to tests/fixtures "
                                "or TW_SOURCE_DIR to the source folder (tw_add_test sets both)");
    }
    return path;
}

QString CardImageBuilder::write_unlisted_pictures(const QString& image, qint64 volume_offset, int count,
                                                  QSize size_px, int quality)
{
    QFile card(image);
    if (!card.open(QIODevice::ReadWrite) || !card.seek(volume_offset))
        return QStringLiteral("cannot open %1").arg(image);
    const QByteArray boot = card.read(512);
    if (boot.size() != 512)
        return QStringLiteral("no boot sector in %1").arg(image);
    auto u16 = [&](int at) { return qint64(quint8(boot[at])) | qint64(quint8(boot[at + 1])) << 8; };
    auto u32 = [&](int at) { return u16(at) | u16(at + 2) << 16; };
    // Boot sector fields are read little-endian, following the FAT layout.
    const qint64 sector = u16(11);
    const qint64 cluster = sector * quint8(boot[13]);
    // FAT32 keeps its FAT size in 32 bits and its root folder in the data
    // area: the pictures go after the root folder's cluster.
    const bool fat32 = u16(22) == 0;
    const qint64 fat_sectors = fat32 ? u32(36) : u16(22);
    if (sector == 0 || cluster == 0 || fat_sectors == 0)
        return QStringLiteral("not a FAT volume");
    // The root entry count is multiplied by 32 bytes and rounded up to whole sectors: 500 entries
    // make 16000 bytes, which rounds up to 16384 with 512-byte sectors; on FAT32 the count is 0.
    const qint64 root_bytes = (u16(17) * 32 + sector - 1) / sector * sector;
    // Data starts after the reserved sectors and every FAT copy: 32 reserved sectors plus 2 FATs
    // of 100 sectors at 512 bytes make 118784 bytes past the volume start, plus the root area.
    const qint64 data = volume_offset + (u16(14) + quint8(boot[16]) * fat_sectors) * sector + root_bytes;
    // Data clusters are numbered from 2, so with root cluster 2 and 2048-byte clusters the first
    // picture starts at data plus 2048, right after the root folder.
    qint64 at = fat32 ? data + (u32(44) - 1) * cluster : data;
    for (int i = 0; i < count; ++i) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(quality);
        if (!writer.write(make_picture(size_px, i)))
            return QStringLiteral("cannot make picture %1").arg(i);
        // The image file is never grown: writing stops at the first picture that would not fit.
        if (at + bytes.size() > card.size())
            return QStringLiteral("the card is full after %1 pictures").arg(i);
        if (!card.seek(at) || card.write(bytes) != bytes.size())
            return QStringLiteral("cannot write picture %1").arg(i);
        // Each picture starts on a cluster boundary, so 5000 bytes with 2048-byte clusters move
        // the next start on by 6144.
        at += (bytes.size() + cluster - 1) / cluster * cluster;
    }
    return QString();
}

// Draws two colour ramps (red growing to the right, green growing down) under 16-pixel checker
// squares that are darkened to half; seed shifts the squares by 5 pixels per step and sets the
// blue level.
QImage CardImageBuilder::make_picture(QSize size_px, int seed)
{
    QImage image(size_px, QImage::Format_RGB32);
    // Clamping to 1 avoids division by zero for an empty size; such an image has no lines, so the
    // loops do not run.
    const int width = qMax(1, size_px.width());
    const int height = qMax(1, size_px.height());
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const bool dark = ((x + seed * 5) / 16 + y / 16) % 2 != 0;
            const int red = x * 255 / width;
            const int green = y * 255 / height;
            const int blue = (seed * 53 + (dark ? 0 : 128)) % 256;
            line[x] = qRgb(dark ? red / 2 : red, dark ? green / 2 : green, blue);
        }
    }
    return image;
}

QString CardImageBuilder::stage_path(const QString& suffix)
{
    // The counter gives each staged file its own name, such as staged-3.bin.
    return work.filePath(QStringLiteral("staged-%1%2").arg(++staged).arg(suffix));
}

void CardImageBuilder::note_error(const QString& text)
{
    // Only the first error is kept, because later ones usually follow from it.
    if (first_error.isEmpty())
        first_error = text;
}

// Paths are matched without regard to case and leading slashes, so "/DCIM/A.JPG" and "dcim/a.jpg"
// share a record.
QString CardImageBuilder::key(const QString& card_path)
{
    QString path = card_path.toLower();
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

} // namespace test_support
