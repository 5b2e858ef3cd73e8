/*
 * Gives the FAT tests their shared tools. RecordingSink registers itself as the engine's sink for
 * its lifetime and keeps what the engine reports. InputImage sets the engine's global input handle
 * and size globals. minfo and mshowfat run the mtools commands on the same image, at a byte offset
 * for partitions, so the engine's results can be checked against a separate reading. build_with
 * builds an image and patch and read_bytes change it afterwards. Both the sink and the image must
 * exist before any engine call and stay alive until it returns.
 */
#pragma once
// Shared by the volume search and FAT chain tests: a card image opened as the
// engine input, the mtools oracles (minfo, mshowfat) and an engine sink that
// keeps what the engine says.

#include "card_image_builder.h"
#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>

namespace fat_fixture {

// Keeps the engine's messages and internal errors; a stop can be asked for.
class RecordingSink : public EngineSink {
public:
    // The constructor registers this object as the engine's sink. The destructor sets the sink to
    // null, even if another sink was registered after this one.
    RecordingSink() { set_engine_sink(this); }
    ~RecordingSink() override { set_engine_sink(nullptr); }

    void engine_msg(const QString& text) override { messages << text; }
    // Message boxes, information and warnings all go into messages, so a test searches one list
    // for any text the engine shows.
    void engine_msgbox(const QString& text) override { messages << text; }
    // Fatal errors are kept apart so tests can require that there are none.
    void engine_fatal(const QString& text) override { fatals << text; }
    void engine_information(const QString& text) override { messages << text; }
    void engine_warning(const QString& text) override { messages << text; }
    void engine_progress(int) override {}
    void engine_show_wait(const QString&) override {}
    void engine_hide_wait() override {}
    // Reports a stop once a test sets stop, so the engine sees the request at its next
    // cancellation check.
    bool engine_cancelled() const override { return stop.load(); }
    void engine_recovery_end(bool) override {}
    // Returns the code it was given unchanged, so no engine error waits for an answer.
    int engine_error(const QString&, int code, const QVariant&) override { return code; }

    QStringList messages;
    QStringList fatals;
    std::atomic<bool> stop{false};
};

// A card image as the engine input, closed again at the end.
class InputImage {
public:
    explicit InputImage(const QString& path)
    {
        // Sets the engine's global input handle. Engine calls made while this object lives read
        // from this file.
        input = wio_open_file(QFile::encodeName(path).constData(), false);
        // Both size globals take the file's size on disk, so the engine's device size and the
        // image size agree.
        input_size = QFileInfo(path).size();
        original_device_size = input_size;
    }
    ~InputImage()
    {
        // Zeroes the sizes after closing, so a later test does not inherit this image's size.
        wio_close(input);
        input_size = 0;
        original_device_size = 0;
    }
    // A handle of -1 means the open failed.
    bool ok() const { return input != -1; }
};

inline QProcessEnvironment mtools_environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // MTOOLS_SKIP_CHECK makes mtools accept images whose boot records fail its own sanity checks,
    // which the damaged cards need.
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    return env;
}

// An mtools command's standard output; empty with `error` set on failure.
inline QString run_mtools(const QString& tool, const QStringList& args, QString* error)
{
    QProcess process;
    process.setProcessEnvironment(mtools_environment());
    process.start(tool, args);
    // Only a timeout of 30 seconds or a crash counts as failure. A normal exit with an error code
    // still returns its output, and minfo's caller notices the missing fields.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) {
        *error = tool + QStringLiteral(" did not finish");
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline QString volume_name(const QString& image, qint64 offset)
{
    // mtools reads "image@@offset" as a volume starting at that byte offset. Offset 0 uses the
    // plain path.
    return offset ? QStringLiteral("%1@@%2").arg(image).arg(offset) : image;
}

// The boot record as minfo reads it.
struct Geometry {
    // All counts are in sectors as minfo prints them, except fats, root_slots and fat_bits.
    qint64 reserved = 0;
    qint64 fats = 0;
    qint64 sectors_per_fat = 0;
    qint64 cluster_sectors = 0;
    qint64 root_cluster = 0;
    qint64 total_sectors = 0;
    qint64 root_slots = 0;
    int fat_bits = 0;
    QString error;
};

inline Geometry minfo(const QString& image, qint64 offset)
{
    Geometry g;
    const QString text = run_mtools(QStringLiteral("minfo"), {QStringLiteral("-i"), volume_name(image, offset), QStringLiteral("::")}, &g.error);
    QHash<QString, QString> fields;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Each line is split at its first ':' or '='. A line with no separator (index -1), or one
        // that starts with it (index 0), is skipped.
        const int colon = line.indexOf(QRegularExpression(QStringLiteral("[:=]")));
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    // Takes the text before the first space and converts it, so a missing field or a non-number
    // gives 0.
    const auto number = [&](const char* key) { return fields.value(QLatin1String(key)).section(QLatin1Char(' '), 0, 0).toLongLong(); };
    g.reserved = number("reserved (boot) sectors");
    g.fats = number("fats");
    g.cluster_sectors = number("cluster size");
    g.sectors_per_fat = number("sectors per fat");
    g.root_slots = number("max available root directory slots");
    // A small size of 0 means the volume's sector count is stored in the big size field.
    g.total_sectors = number("small size") ? number("small size") : number("big size");
    const QString type = fields.value(QStringLiteral("disk type"));
    // Any disk type naming neither FAT12 nor FAT16 counts as 32-bit, including an empty or missing
    // field.
    g.fat_bits = type.contains(QLatin1String("FAT12")) ? 12 : type.contains(QLatin1String("FAT16")) ? 16 : 32;
    if (g.fat_bits == 32) {
        // For FAT32 the per-FAT sector count comes from the Big fatlen field instead.
        g.sectors_per_fat = number("Big fatlen");
        g.root_cluster = number("rootCluster");
    }
    // Any zero among the four core fields sets an error, even when the tool ran. The error
    // includes the full output so the failing test can show it.
    if (g.error.isEmpty() && (g.reserved == 0 || g.fats == 0 || g.sectors_per_fat == 0 || g.cluster_sectors == 0))
        g.error = QStringLiteral("minfo gave no geometry:\n") + text;
    return g;
}

// A file's clusters as mshowfat lists them, cut at the first cluster met
// again (mshowfat notices loops late).
inline QList<qint64> mshowfat(const QString& image, qint64 offset, const QString& card_path, QString* error)
{
    const QString text = run_mtools(QStringLiteral("mshowfat"), {QStringLiteral("-i"), volume_name(image, offset), QStringLiteral("::/") + card_path}, error);
    QList<qint64> chain;
    // Matches runs such as <5-9> and single clusters such as <12>. A single cluster uses the same
    // number for both ends.
    const QRegularExpression run(QStringLiteral("<(\\d+)(?:-(\\d+))?>"));
    for (auto it = run.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const qint64 from = m.captured(1).toLongLong();
        const qint64 to = m.captured(2).isEmpty() ? from : m.captured(2).toLongLong();
        for (qint64 c = from; c <= to; ++c) {
            // A cluster seen twice ends the list, so a looping chain still gives a finite list.
            if (chain.contains(c))
                return chain;
            chain << c;
        }
    }
    // An empty list is only an error if the run itself did not already report one.
    if (chain.isEmpty() && error->isEmpty())
        *error = QStringLiteral("mshowfat listed no clusters: ") + text;
    return chain;
}

// Builds the card with extra script arguments the builder has no call for.
inline test_support::CardImageResult build_with(test_support::CardImageBuilder& card, const QString& output, const QStringList& extra)
{
    QString error;
    const QString script = test_support::CardImageBuilder::script_path(&error);
    if (script.isEmpty())
        return {QString(), error};
    QProcess process;
    // Runs the builder's script with bash, passing the builder's own arguments followed by the
    // extra ones.
    process.start(QStandardPaths::findExecutable(QStringLiteral("bash")), QStringList{script} + card.arguments(output) + extra);
    // A build longer than two minutes, or one with a nonzero exit code, returns an empty path and
    // the script's stderr as the error.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {QString(), QString::fromLocal8Bit(process.readAllStandardError())};
    return {output, QString()};
}

// Overwrites bytes of an image.
inline bool patch(const QString& image, qint64 offset, const QByteArray& bytes)
{
    QFile file(image);
    // Succeeds only if the open, the seek and a write of every byte all succeed. The file closes
    // when QFile goes out of scope.
    return file.open(QIODevice::ReadWrite) && file.seek(offset) && file.write(bytes) == bytes.size();
}

inline QByteArray read_bytes(const QString& image, qint64 offset, qint64 length)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    // At the end of the file the result may be shorter than length.
    return file.read(length);
}

} // namespace fat_fixture
