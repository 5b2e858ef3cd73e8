// The whole recovery on cards built with mkfs.fat and mtools: live and
// deleted files in nested folders with long names, the same cards quick-
// formatted again, files that start inside clusters, and inputs that are a
// single file.

#include "recovery_fixture.h"

#include "fake_device.h"
#include "format_samples.h"

#include "engine/recovery/existing_files.h"
#include "engine/recovery/header_table.h"
#include "engine/output/safe_file_writer.h"

#include <QProcess>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

// Returns the first file whose last path part equals `name`, ignoring case, and whose bytes equal
// `bytes`, or null when none does. Because the folder is not compared, deleted files and files
// found outside their folders still match. Because the bytes are compared too, a same-named file
// with other contents does not.
const FoundFile* find_named(const std::vector<FoundFile>& files, const QString& name, const QByteArray& bytes)
{
    for (const FoundFile& f : files)
        if (f.path.section(QLatin1Char('/'), -1).compare(name, Qt::CaseInsensitive) == 0 && node_bytes(f.node) == bytes)
            return &f;
    return nullptr;
}

// A FAT12, a FAT16 and a FAT32 card, each of a size its type suits.
void add_card_rows()
{
    // The sizes are shifted as int before the conversion to qint64, so a row added here must stay
    // below 2 GiB.
    QTest::addColumn<int>("fat");
    QTest::addColumn<qint64>("size");
    QTest::newRow("FAT12") << 12 << qint64(4 << 20);
    QTest::newRow("FAT16") << 16 << qint64(24 << 20);
    QTest::newRow("FAT32") << 32 << qint64(40 << 20);
}

} // namespace

// QtTest runs each private slot in the order declared. A slot's `_data` twin feeds it rows by
// name, and init and cleanup wrap every run, so every row starts from a fresh sink and cleared
// hooks.
class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void live_and_deleted_files_data();
    void live_and_deleted_files();
    void quick_formatted_card_data();
    void quick_formatted_card();
    void folder_that_survived_a_format_holds_its_files_data();
    void folder_that_survived_a_format_holds_its_files();
    void long_phone_names_keep_their_extensions_data();
    void long_phone_names_keep_their_extensions();
    void pictures_longer_than_a_read_data();
    void pictures_longer_than_a_read();
    void files_inside_clusters_need_the_shifting_answer_data();
    void files_inside_clusters_need_the_shifting_answer();
    void single_picture_is_the_test_file();
    void huge_input_with_a_picture_header();
    void cancelled_recovery_ends_once();
    void checked_disk_drops_the_fat_results_data();
    void checked_disk_drops_the_fat_results();
    void chain_without_entry_comes_back();
    void chain_whose_head_cannot_be_read_is_kept();
    void header_inside_a_recovered_file_asks_nothing();
    void deep_nesting_is_bounded();
    void root_without_boot_record_is_read_whole();
    void card_without_structures_data();
    void size_question_only_when_the_record_does_not_fit_data();
    void small_pictures_beside_raw_files_are_thumbnails();
    void size_question_only_when_the_record_does_not_fit();
    void card_without_structures();

private:
    // Builds the card, formats it again quickly (keeping `cluster_sectors`
    // when above 0) and recovers it; `opened` keeps it open while the files
    // found are read.
    std::vector<FoundFile> recover_quick_formatted(test_support::CardImageBuilder& card, int fat, int cluster_sectors,
                                                   std::unique_ptr<InputImage>& opened);

    // Replaced in each init and released in each cleanup. Tests read its end count, fatals and
    // messages after run_recovery, and set its stop flag to cancel one.
    std::unique_ptr<EndCountingSink> sink;
};

std::vector<FoundFile> RecoveryTest::recover_quick_formatted(test_support::CardImageBuilder& card, int fat,
                                                             int cluster_sectors, std::unique_ptr<InputImage>& opened)
{
    // Built outside the lambda so the image path outlives it.
    const auto built = card.build();
    // QVERIFY and QCOMPARE return from the function they sit in, which only works in a void
    // function. The checks run in a void lambda, and the failure is read back below.
    [&] {
        QVERIFY2(built.ok(), qPrintable(built.error));
        QVERIFY(quick_format(built.path, fat, cluster_sectors));
        // Stored through the caller's pointer so the image stays open after this returns, while
        // node_bytes reads the recovered files.
        opened = std::make_unique<InputImage>(built.path);
        QVERIFY(opened->ok());
        run_recovery(built.path);
        QCOMPARE(sink->ends, 1);
        QVERIFY(recovery_dir);
    }();
    // A failed check leaves `opened` or `recovery_dir` unset. Callers see an empty list and test
    // currentTestFailed themselves to stop.
    if (QTest::currentTestFailed())
        return {};
    // Only the recovery folder is listed, not the whole tree, because a quick format has emptied
    // the root.
    return all_files(*recovery_dir);
}

// Hooks a previous test set, such as ask_shifting, must not fire here, so they are cleared before
// every run as well as after.
void RecoveryTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

// Drops the hooks and the volume state left by the run, so the next row starts from an empty tree.
void RecoveryTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void RecoveryTest::live_and_deleted_files_data()
{
    add_card_rows();
}

// Live files must come back at their exact paths with their exact bytes. Deleted files are checked
// only by bare name and bytes, wherever they land in the tree.
void RecoveryTest::live_and_deleted_files()
{
    QFETCH(int, fat);
    QFETCH(qint64, size);
    test_support::CardImageBuilder card;
    card.set_size(size).set_fat(fat);
    const QStringList live = {"DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG",
                              "Holiday pictures/Beach at sunset, first evening.jpg",
                              "Holiday pictures/Day two/Mountain walk with everyone.jpg"};
    const QStringList deleted = {"DCIM/100CANON/IMG_0003.JPG", "DCIM/100CANON/DSCN0042.JPG",
                                 "Holiday pictures/Deleted by mistake, sorry.jpg"};
    // Every picture gets its own seed, so no two files share bytes and a byte match names one
    // file.
    int seed = 1;
    // Deleted files are added first so each lies in one stretch, as a
    // camera writes them.
    for (const QString& path : deleted)
        card.add_file(path, picture(seed++, QSize(320, 240)));
    for (const QString& path : live)
        card.add_file(path, picture(seed++, QSize(320, 240)));
    // Deletion comes after every file is added, so the deleted files' clusters stay as written and
    // only their entries change.
    for (const QString& path : deleted)
        card.delete_file(path);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));

    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY(!sink->last_cancelled);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));

    const std::vector<FoundFile> files = all_files(root);
    for (const QString& path : live) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path == path; });
        QVERIFY2(it != files.end(), qPrintable(path));
        QVERIFY2(node_bytes(it->node) == card.contents(path), qPrintable(path));
    }
    for (const QString& path : deleted) {
        const QString name = path.section(QLatin1Char('/'), -1);
        QVERIFY2(find_named(files, name, card.contents(path)), qPrintable(path));
    }
}

void RecoveryTest::quick_formatted_card_data()
{
    add_card_rows();
}

void RecoveryTest::quick_formatted_card()
{
    QFETCH(int, fat);
    QFETCH(qint64, size);
    // Formats whose recovered copy must equal the file byte for byte.
    const QList<QPair<QString, QByteArray>> exact = {
        {"PICTURE.JPG", picture(7, QSize(400, 300))},
        {"MOVIE.AVI", samples::avi_file()},
        {"SOUND.WAV", samples::wav_file(30001)},
        {"CLIP.MPG", samples::mpeg1_stream()},
        {"PAPER.PDF", samples::pdf_file()},
    };
    // Formats whose recovered copy only has to begin with the file. It may run on past the file's
    // end.
    const QList<QPair<QString, QByteArray>> prefixed = {
        {"DRAWING.PNG", samples::qt_image("PNG", 120, 90)},
        {"ANIM.GIF", samples::gif_file()},
        {"SCAN.TIF", samples::qt_image("TIFF", 120, 90)},
    };
    test_support::CardImageBuilder card;
    card.set_size(size).set_fat(fat);
    for (const auto& [name, bytes] : exact + prefixed) {
        // An empty sample would make startsWith true for any file, so each sample must hold bytes.
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        card.add_file(name, bytes);
    }
    std::unique_ptr<InputImage> opened;
    // A count of 0 leaves the cluster size to the formatter.
    const std::vector<FoundFile> files = recover_quick_formatted(card, fat, 0, opened);
    if (QTest::currentTestFailed())
        return;
    for (const auto& [name, bytes] : exact) {
        // The quick format emptied the root, so recovered files are matched by extension and
        // bytes, not by name.
        const QString ext = name.section(QLatin1Char('.'), -1);
        const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) {
            return f.path.endsWith(QLatin1Char('.') + ext) && node_bytes(f.node) == bytes;
        });
        QVERIFY2(found, qPrintable(name));
    }
    for (const auto& [name, bytes] : prefixed) {
        const QString ext = name.section(QLatin1Char('.'), -1);
        const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) {
            return f.path.endsWith(QLatin1Char('.') + ext) && node_bytes(f.node).startsWith(bytes);
        });
        QVERIFY2(found, qPrintable(name));
    }
}

void RecoveryTest::folder_that_survived_a_format_holds_its_files_data()
{
    QTest::addColumn<int>("fat");
    QTest::addColumn<qint64>("size");
    QTest::newRow("FAT16") << 16 << qint64(24 << 20);
    QTest::newRow("FAT32") << 32 << qint64(80 << 20);
}

// A quick format empties the root and the FAT; the camera's folders stay in
// their clusters. Such a folder holds the files it names (pictures of many
// clusters, whose chains the format freed, too), not shown empty beside them.
void RecoveryTest::folder_that_survived_a_format_holds_its_files()
{
    QFETCH(int, fat);
    QFETCH(qint64, size);
    test_support::CardImageBuilder card;
    // The same cluster count is passed to the quick format below, so the new layout's clusters
    // line up with the old folder's clusters.
    card.set_size(size).set_fat(fat).set_sectors_per_cluster(fat == 32 ? 1 : 4);
    QStringList written;
    for (int i = 1; i <= 5; ++i) {
        // Pads to four digits: IMG_0001.JPG through IMG_0005.JPG.
        written << QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        card.add_file(written.last(), picture(60 + i, QSize(320, 240)));
    }
    written << QStringLiteral("DCIM/100TEST/NOTE.TXT");
    card.add_file(written.last(), "one cluster of notes");
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover_quick_formatted(card, fat, fat == 32 ? 1 : 4, opened);
    if (QTest::currentTestFailed())
        return;
    QStringList paths;
    for (const FoundFile& f : files)
        paths << f.path;
    for (const QString& path : written) {
        const QString name = path.section(QLatin1Char('/'), -1);
        // Each written file must come back with its bytes, under a path ending in 100TEST/ and its
        // name, with a parent node named 100TEST.
        const FoundFile* found = find_named(files, name, card.contents(path));
        QVERIFY2(found, qPrintable(name + QLatin1String(" not back: ") + paths.join(", ")));
        QVERIFY2(found->path.endsWith(QLatin1String("100TEST/") + name), qPrintable(found->path));
        const dir_t* folder = found->node->parent;
        QVERIFY(folder && QString::fromStdString(folder->lfn()) == QLatin1String("100TEST"));
    }
    // No second copy of them lies outside the folder.
    for (const FoundFile& f : files)
        QVERIFY2(f.path.contains(QLatin1String("100TEST/")) || !written.contains(QLatin1String("DCIM/100TEST/") +
                                                                                  f.path.section(QLatin1Char('/'), -1)),
                 qPrintable(f.path));
}

void RecoveryTest::long_phone_names_keep_their_extensions_data()
{
    QTest::addColumn<int>("fat");
    QTest::addColumn<int>("cluster_sectors");
    // 4 sectors of 512 bytes make 2 KB clusters.
    QTest::newRow("FAT16, 2 KB clusters") << 16 << 4;
    QTest::newRow("FAT32, 512-byte clusters") << 32 << 1;
}

// A phone's folder of long names: every name of a deleted file comes back
// whole, also where its pieces lie across the end of one of the folder's
// clusters (a name of 23 characters takes three entries, so one name in
// about three does in a large folder).
void RecoveryTest::long_phone_names_keep_their_extensions()
{
    // Each 23-character name takes two long-name entries of 13 characters and one short entry: 96
    // bytes. A 512-byte cluster holds 16 entries and a 2 KB one holds 64. Neither count is a
    // multiple of 3, so some names cross a cluster's end.
    QFETCH(int, fat);
    QFETCH(int, cluster_sectors);
    test_support::CardImageBuilder card;
    // 40 MB for FAT32 and 24 MB for FAT16, as in add_card_rows.
    card.set_size(fat == 32 ? qint64(40 << 20) : qint64(24 << 20)).set_fat(fat).set_sectors_per_cluster(cluster_sectors);
    QStringList written;
    for (int i = 1; i <= 200; ++i) {
        written << QStringLiteral("WhatsApp/IMG-20261201-WA%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        card.add_file(written.last(), picture(i, QSize(48, 32)));
    }
    for (const QString& path : written)
        card.delete_file(path);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    QStringList wrong;
    // Collects the bare name of every file not found by name and bytes. An empty list passes.
    for (const QString& path : written)
        if (!find_named(files, path.section(QLatin1Char('/'), -1), card.contents(path)))
            wrong << path.section(QLatin1Char('/'), -1);
    // Paths that do not look like the written names, gathered only for the failure message.
    QStringList names;
    for (const FoundFile& f : files)
        if (!f.path.contains(QLatin1String("-WA")) || !f.path.endsWith(QLatin1String(".jpg")))
            names << f.path;
    // The message gives how many names failed, the first five of them and up to ten odd paths.
    QVERIFY2(wrong.isEmpty(), qPrintable(QString::number(wrong.size()) + QLatin1String(" not back by name (") +
                                         wrong.mid(0, 5).join(", ") + QLatin1String("...); odd names: ") +
                                         names.mid(0, 10).join(", ")));
}

void RecoveryTest::pictures_longer_than_a_read_data()
{
    QTest::addColumn<int>("fat");
    QTest::addColumn<int>("cluster_sectors");
    QTest::newRow("FAT16, 2 KB clusters") << 16 << 4;
    // 32 sectors of 512 bytes make 16 KB clusters.
    QTest::newRow("FAT12, 16 KB clusters") << 12 << 32;
    QTest::newRow("FAT32, 512-byte clusters") << 32 << 1;
}

// The card is read in stretches of a few megabytes and each picture's end is
// looked for while it streams past: pictures larger than a stretch, lying
// across the stretches' ends, come back whole from a quick-formatted card.
void RecoveryTest::pictures_longer_than_a_read()
{
    QFETCH(int, fat);
    QFETCH(int, cluster_sectors);
    QList<QByteArray> pictures;
    qint64 total = 0;
    // Each picture is over 2 MiB, so every one lies across at least one stretch's end.
    for (int i = 0; i < 5; ++i) {
        pictures.append(noisy_picture(40 + i));
        QVERIFY2(pictures.last().size() > 2 * 1024 * 1024, "each picture must outgrow a read");
        total += pictures.last().size();
    }
    test_support::CardImageBuilder card;
    // The whole MiB of the pictures' total plus 24 MiB of room. For example, a total of 12.5 MiB
    // gives 12 + 24 = 36 MiB.
    card.set_size((total / (1 << 20) + 24) << 20).set_fat(fat).set_sectors_per_cluster(cluster_sectors);
    for (int i = 0; i < pictures.size(); ++i)
        card.add_file(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), pictures[i]);
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover_quick_formatted(card, fat, cluster_sectors, opened);
    if (QTest::currentTestFailed())
        return;
    for (int i = 0; i < pictures.size(); ++i) {
        // Names are lost to the format, so each picture is found by its bytes alone.
        const bool found = std::any_of(files.begin(), files.end(),
                                       [&](const FoundFile& f) { return node_bytes(f.node) == pictures[i]; });
        QVERIFY2(found, qPrintable(QStringLiteral("picture %1").arg(i + 1)));
    }
}

void RecoveryTest::files_inside_clusters_need_the_shifting_answer_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void RecoveryTest::files_inside_clusters_need_the_shifting_answer()
{
    QFETCH(bool, answer);
    test_support::CardImageBuilder card;
    // A 16 MB FAT16 card with 2 KB clusters and no files, so only the patched pictures below hold
    // headers.
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    // Reserved sectors, both FATs and the fixed root come before the data. With, say, 1 reserved
    // sector, 2 FATs of 64 sectors and 512 root slots, data starts at 129 × 512 + 16,384 = 82,432
    // bytes.
    const qint64 data_start = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    // Two pictures written one sector into clusters, as a card whose
    // clusters were misjudged by a sector holds them.
    const QByteArray first = picture(21, QSize(300, 200));
    const QByteArray second = picture(22, QSize(300, 200));
    // Data clusters 40 and 200, each plus one sector, so both headers lie 512 bytes past a
    // cluster's start. That is the shift the expected message names.
    const qint64 first_at = data_start + 40 * cluster_bytes + 512;
    const qint64 second_at = data_start + 200 * cluster_bytes + 512;
    QVERIFY(patch(built.path, first_at, first));
    QVERIFY(patch(built.path, second_at, second));

    int questions = 0;
    recovery_hooks_t hooks;
    // Counts the questions and answers with the row's value by setting shifting_enabled, as a
    // user's reply would.
    hooks.ask_shifting = [&] {
        ++questions;
        shifting_enabled = answer ? 1 : 0;
    };
    set_recovery_hooks(hooks);
    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    // Exactly one question, whatever the answer.
    QCOMPARE(questions, 1);
    // Without a recovery folder nothing was found, and the list stays empty.
    const std::vector<FoundFile> files = recovery_dir ? all_files(*recovery_dir) : std::vector<FoundFile>();
    int recovered = 0;
    for (const FoundFile& f : files) {
        const QByteArray bytes = node_bytes(f.node);
        // The comparison adds 1 for each recovered file equal to either picture.
        recovered += bytes == first || bytes == second;
    }
    // A yes brings back both shifted pictures, a no brings back neither.
    QCOMPARE(recovered, answer ? 2 : 0);
    if (answer) {
        const QString text = QStringLiteral("Shifting clusters by 512 bytes - 2 potential file headers found");
        QVERIFY2(sink->messages.contains(text), qPrintable(sink->messages.join('\n')));
    }
}

void RecoveryTest::single_picture_is_the_test_file()
{
    QTemporaryDir dir;
    // The input is a lone picture file, not a card image.
    const QString path = dir.filePath("photo.jpg");
    const QByteArray bytes = picture(5, QSize(640, 480));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    InputImage opened(path);
    run_recovery(path);
    QCOMPARE(sink->ends, 1);
    // The root holds just one node, named TESTFILE.JPG and holding the file's bytes unchanged.
    QCOMPARE(int(root.child_count()), 1);
    const dir_t* node = root.child(0);
    QCOMPARE(QString::fromStdString(node->lfn()), QStringLiteral("TESTFILE.JPG"));
    QCOMPARE(node_bytes(node), bytes);
}

void RecoveryTest::huge_input_with_a_picture_header()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.img");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(picture(6, QSize(64, 48)));
    // Sparse: only the picture takes room on the disk.
    QVERIFY(file.resize(4LL * 1024 * 1024 * 1024 + 100 * 1024 * 1024));
    file.close();
    InputImage opened(path);
    QVERIFY(input_size > 0xFFFFFFFFLL);
    run_recovery(path);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    // The header at offset 0 still yields one file with bytes.
    QCOMPARE(int(root.child_count()), 1);
    QVERIFY(root.child(0)->size() > 0);
}

void RecoveryTest::cancelled_recovery_ends_once()
{
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12).add_file("A.JPG", picture(1));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    InputImage opened(built.path);
    // The sink asks to stop before the run begins.
    sink->stop = true;
    run_recovery(built.path);
    // A cancelled run still reports its end exactly once, marked cancelled and without fatals.
    QCOMPARE(sink->ends, 1);
    QVERIFY(sink->last_cancelled);
    QVERIFY(sink->fatals.isEmpty());
}

void RecoveryTest::checked_disk_drops_the_fat_results_data()
{
    QTest::addColumn<bool>("expert");
    QTest::newRow("quick") << false;
    QTest::newRow("expert") << true;
}

void RecoveryTest::checked_disk_drops_the_fat_results()
{
    QFETCH(bool, expert);
    test_support::CardImageBuilder card;
    const QByteArray photo = picture(31, QSize(320, 240));
    // Besides the picture, a FOUND.000 folder with a .CHK file of 3,000 bytes is written.
    card.set_size(4 << 20).set_fat(12).add_file("DCIM/100TEST/IMG_0001.JPG", photo).add_file("FOUND.000/FILE0000.CHK", QByteArray(3000, 'c'));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    expert_mode = expert;
    InputImage opened(built.path);
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    // The picture sits at its original path only in expert mode. In quick mode the FAT results are
    // dropped.
    const bool in_place = std::any_of(files.begin(), files.end(), [](const FoundFile& f) { return f.path == "DCIM/100TEST/IMG_0001.JPG"; });
    QCOMPARE(in_place, expert);
    // Either way the picture comes back (from its chain, in whole clusters).
    QVERIFY(std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node).startsWith(photo); }));
}

void RecoveryTest::chain_without_entry_comes_back()
{
    test_support::CardImageBuilder card;
    const QByteArray photo = picture(41, QSize(480, 360));
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4).add_file("KEEP.TXT", "kept").add_file("LOST.JPG", photo);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    // The picture must span more than two clusters, so a real chain is left behind.
    QVERIFY(photo.size() > 2 * g.cluster_sectors * 512);
    // The entry is wiped; the FAT still chains the clusters.
    const qint64 root_at = (g.reserved + g.fats * g.sectors_per_fat) * 512;
    // KEEP.TXT takes the root's first slot, so LOST.JPG's entry is the second, 32 bytes in.
    QCOMPARE(read_bytes(built.path, root_at + 32, 8), QByteArray("LOST    "));
    QVERIFY(patch(built.path, root_at + 32, QByteArray(32, '\0')));
    InputImage opened(built.path);
    run_recovery(built.path);
    QVERIFY(recovery_dir);
    const std::vector<FoundFile> files = all_files(*recovery_dir);
    const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) {
        // The orphan chain comes back under a generated name with the JPEG extension. It holds
        // whole clusters, so it only has to begin with the picture.
        return f.path == "F0000001.JPG" && node_bytes(f.node).startsWith(photo);
    });
    QVERIFY(found);
}

// The same orphan chain, its first sector unreadable: no type can be told,
// yet the chain is sound and the other sectors read. The file is kept, of no
// known type, and its copy counts the sector written as zeros.
void RecoveryTest::chain_whose_head_cannot_be_read_is_kept()
{
    test_support::CardImageBuilder card;
    const QByteArray photo = picture(42, QSize(480, 360));
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4).add_file("KEEP.TXT", "kept").add_file("LOST.JPG", photo);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 root_at = (g.reserved + g.fats * g.sectors_per_fat) * 512;
    const QByteArray lost = read_bytes(built.path, root_at + 32, 32);
    QCOMPARE(lost.left(8), QByteArray("LOST    "));
    // Bytes 26 and 27 of a FAT directory entry hold the low 16 bits of the file's first cluster.
    // On FAT16 that is the whole number.
    const qint64 head = qFromLittleEndian<quint16>(lost.constData() + 26);
    // Data clusters are numbered from 2. For example, head 3 with 4-sector clusters lies 2,048
    // bytes past the root's end.
    const qint64 head_at = root_at + g.root_slots * 32 + (head - 2) * g.cluster_sectors * 512;
    // The picture must lie contiguously from its head cluster, or the byte checks below would
    // compare the wrong sectors.
    QCOMPARE(read_bytes(built.path, head_at, photo.size()), photo);
    QVERIFY(patch(built.path, root_at + 32, QByteArray(32, '\0')));

    fake_device::FaultyRawIo raw;
    InputImage opened(built.path);
    QVERIFY(opened.ok());
    // The faults are armed only after the image is opened, and only the head's sector is made to
    // fail.
    raw.mark_faulty(input);
    raw.fail_sector(head_at / 512);
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY(recovery_dir);
    const std::vector<FoundFile> files = all_files(*recovery_dir);
    // Found by its first cluster, since neither name nor type can be read from its bytes.
    const auto kept = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.node->fat() == head; });
    QVERIFY2(kept != files.end(), "the chain whose head cannot be read was dropped");
    // The type is unknown, so the generated name has no extension.
    QCOMPARE(kept->path, QStringLiteral("F0000001"));
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    // The size is rounded up to whole clusters. For example, 10,000 bytes with 2,048-byte clusters
    // gives (10,000 + 2,047) / 2,048 = 5 clusters, or 10,240 bytes.
    QCOMPARE(qint64(kept->node->size()), (photo.size() + cluster_bytes - 1) / cluster_bytes * cluster_bytes);
    const QByteArray bytes = node_bytes(kept->node);
    // The unreadable sector is read as zeros, and everything after it matches the picture.
    QCOMPARE(bytes.left(512), QByteArray(512, '\0'));
    QCOMPARE(bytes.mid(512, photo.size() - 512), photo.mid(512));

    QTemporaryDir copies;
    QVERIFY(copies.isValid());
    std::int64_t unreadable = -1;
    // Always accepts F0000001 as the copy's name.
    const choose_name_fn as_is = [](const take_name_fn& take) { return take("F0000001"); };
    QVERIFY(copy_file_to_free_name(kept->node->size(), kept->node->fat(), kept->node->fat_copy, kept->node->shift,
                                   QFile::encodeName(copies.path()).constData(), "F0000001", as_is, &unreadable));
    // The copy counts exactly the one sector that failed to read.
    QCOMPARE(unreadable, std::int64_t(1));
}

void RecoveryTest::header_inside_a_recovered_file_asks_nothing()
{
    // A picture whose comment holds another picture's start one sector into
    // a cluster, as an embedded preview lies: once the picture is recovered
    // that header is inside it and no shifted pass is worth a question.
    const int cluster_bytes = 2048;
    const QByteArray inner = picture(52, QSize(32, 24));
    const QByteArray outer = picture(51, QSize(400, 300));
    // The comment follows the JFIF segment, so the file still types as JPEG.
    const int head = 4 + ((uchar(outer[4]) << 8) | uchar(outer[5]));
    QByteArray comment(3 * cluster_bytes, 'x');
    // The comment's payload starts 4 bytes after `head`, past FF FE and the length field, so the
    // inner picture lands at offset 2,048 + 512 = 2,560 in the file.
    const int inner_at = cluster_bytes + 512 - (head + 4);
    comment.replace(inner_at, inner.size(), inner);
    QByteArray photo = outer.left(head);
    photo.append("\xFF\xFE", 2);
    // The length field counts its own 2 bytes: 6,144 + 2 = 6,146, written high byte first.
    photo.append(char((comment.size() + 2) >> 8)).append(char((comment.size() + 2) & 0xFF));
    photo.append(comment);
    photo.append(outer.mid(head));
    // The inner header must sit one cluster plus one sector into the file, or the test would not
    // probe a shifted header.
    QCOMPARE(photo.indexOf(inner), cluster_bytes + 512);
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4).add_file("PHOTO.JPG", photo);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(quick_format(built.path, 16));

    int questions = 0;
    recovery_hooks_t hooks;
    hooks.ask_shifting = [&] {
        ++questions;
        shifting_enabled = 1;
    };
    set_recovery_hooks(hooks);
    InputImage opened(built.path);
    run_recovery(built.path);
    // The only shifted header lies inside the recovered picture, so no question is asked.
    QCOMPARE(questions, 0);
    QVERIFY(recovery_dir);
    const std::vector<FoundFile> files = all_files(*recovery_dir);
    QVERIFY(std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == photo; }));
}

void RecoveryTest::deep_nesting_is_bounded()
{
    QString path;
    // Ninety nested folders, deeper than the folder walk goes.
    for (int i = 0; i < 90; ++i)
        path += QStringLiteral("D/");
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12).add_file(path + "DEEP.JPG", picture(61));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    InputImage opened(built.path);
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY(sink->fatals.isEmpty());
    // Folders are read 64 levels deep: the folder at that depth still lists
    // its subfolder, which is not read any more.
    int depth = 0;
    const dir_t* node = &root;
    // Follows the first child at each level. `depth` counts the steps from the root.
    while (node->child_count() > 0) {
        node = node->child(0);
        ++depth;
    }
    QCOMPARE(MAX_DIRECTORY_DEPTH, 64);
    // Folders down to depth 64 are read, and the one at 64 still lists its subfolder at 65. That
    // subfolder has no children, so DEEP.JPG is never reached.
    QCOMPARE(depth, 65);
    QVERIFY(is_dir_entry(node));
}

void RecoveryTest::root_without_boot_record_is_read_whole()
{
    // More root entries than the stand-in boot record's 256: the walk must
    // cover the root as far as it was measured.
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16);
    // 300 entries in the root, more than 256. Each file's 100 bytes repeat one letter, cycling a
    // to z, so file 27 holds 'b'.
    for (int i = 0; i < 300; ++i)
        card.add_file(QStringLiteral("F%1.TXT").arg(i, 3, 10, QLatin1Char('0')), QByteArray(100, char('a' + i % 26)));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    // Zeroes the card's boot sector at offset 0. The card has no partition table, so that sector
    // is the volume's boot record.
    QVERIFY(patch(built.path, 0, QByteArray(512, '\0')));
    InputImage opened(built.path);
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    int found = 0;
    for (int i = 0; i < 300; ++i) {
        const QString name = QStringLiteral("F%1.TXT").arg(i, 3, 10, QLatin1Char('0'));
        found += std::any_of(files.begin(), files.end(), [&](const FoundFile& f) {
            // Every file must come back at the root under its own name and with its own bytes.
            return f.path == name && node_bytes(f.node) == QByteArray(100, char('a' + i % 26));
        });
    }
    QCOMPARE(found, 300);
}

void RecoveryTest::card_without_structures_data()
{
    QTest::addColumn<bool>("use_fat");
    QTest::newRow("FAT asked for") << true;
    QTest::newRow("FAT ignored") << false;
}

void RecoveryTest::card_without_structures()
{
    // Nothing of a file system: the data area is the whole card.
    QFETCH(bool, use_fat);
    QTemporaryDir dir;
    const QString path = dir.filePath("blank.img");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An 8 MiB file of zeros with one picture 1 MiB in.
    QVERIFY(file.resize(8 << 20));
    file.close();
    const QByteArray photo = picture(71, QSize(400, 300));
    QVERIFY(patch(path, 1 << 20, photo));
    // Set before the run. The row decides whether the FAT is looked for at all.
    ignore_fat = !use_fat;
    InputImage opened(path);
    run_recovery(path);
    QCOMPARE(sink->ends, 1);
    QVERIFY(sink->fatals.isEmpty());
    // With no structures found, the geometry must still be usable, taking the whole card as data.
    QVERIFY(geometry_is_sound());
    QVERIFY(recovery_dir);
    const std::vector<FoundFile> files = all_files(*recovery_dir);
    QVERIFY(std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == photo; }));
}

void RecoveryTest::size_question_only_when_the_record_does_not_fit_data()
{
    QTest::addColumn<bool>("expert");
    QTest::addColumn<qint64>("extra");
    QTest::addColumn<int>("questions");
    // With an exact fit, only expert mode asks about sizes. A card 3 MB larger than its volume
    // asks in either mode.
    QTest::newRow("exact fit") << false << qint64(0) << 0;
    QTest::newRow("exact fit, expert") << true << qint64(0) << 1;
    QTest::newRow("card larger than its volume") << false << qint64(3 << 20) << 1;
}

void RecoveryTest::size_question_only_when_the_record_does_not_fit()
{
    QFETCH(bool, expert);
    QFETCH(qint64, extra);
    QFETCH(int, questions);
    test_support::CardImageBuilder card;
    const QByteArray photo = picture(81, QSize(320, 240));
    card.set_size(16 << 20).set_fat(16).add_file("DCIM/100TEST/IMG_0001.JPG", photo);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    if (extra) {
        QFile file(built.path);
        // Grows the image past the volume its boot record describes.
        QVERIFY(file.resize(file.size() + extra));
    }
    expert_mode = expert;
    ask_sizes = true;
    int asked = 0;
    std::uint32_t proposed_cluster = 0;
    recovery_hooks_t hooks;
    // Records how many questions come and the cluster size proposed. The hook does not change the
    // proposal.
    hooks.ask_sizes = [&](std::uint32_t, int, std::uint32_t cluster) {
        ++asked;
        proposed_cluster = cluster;
    };
    set_recovery_hooks(hooks);
    InputImage opened(built.path);
    run_recovery(built.path);
    QCOMPARE(asked, questions);
    QCOMPARE(sink->ends, 1);
    // Any proposal must give a cluster of at least one 512-byte sector.
    if (asked)
        QVERIFY(proposed_cluster >= 512);
    // The answer (the proposal) keeps the picture where it was.
    const std::vector<FoundFile> files = all_files(root);
    QVERIFY(find_named(files, "IMG_0001.JPG", photo));
}

void RecoveryTest::small_pictures_beside_raw_files_are_thumbnails()
{
    // A camera writes a raw file and a small JPEG preview of it (THM).
    QByteArray raw("II\x1A\x00\x00\x00HEAPCCDR", 14);
    raw.append(QByteArray(30000, 'r'));
    const QByteArray preview = picture(91, QSize(160, 120));
    const QByteArray photo = picture(92, QSize(640, 480));
    // The two pictures fall on either side of 20,480 bytes, so size alone can tell the preview
    // from the photo.
    QVERIFY(preview.size() < 20480);
    QVERIFY(photo.size() >= 20480);
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).add_file("CRW_0001.CRW", raw).add_file("CRW_0001.THM", preview).add_file("IMG_0002.JPG", photo);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(quick_format(built.path, 16));
    InputImage opened(built.path);
    run_recovery(built.path);
    QVERIFY(recovery_dir);
    const std::vector<FoundFile> files = all_files(*recovery_dir);
    // Returns the extension of the first recovered file with exactly `bytes`, or an empty string
    // when none matches.
    const auto ext_of = [&](const QByteArray& bytes) {
        for (const FoundFile& f : files)
            if (node_bytes(f.node) == bytes)
                return f.path.section(QLatin1Char('.'), -1);
        return QString();
    };
    // The small picture is named like the preview beside the raw file, and the large one stays a
    // JPG.
    QCOMPARE(ext_of(preview), QStringLiteral("THM"));
    QCOMPARE(ext_of(photo), QStringLiteral("JPG"));
}

// Runs every slot without a GUI application object.
QTEST_GUILESS_MAIN(RecoveryTest)
#include "test_recovery.moc"
