// Names patched by hand into the directory entries of a card image made by
// mtools: short names full of "\" and ".." that the directory parser still
// accepts. Copied out with "Create folders", every file and folder stays
// inside the destination with the card's bytes. Long names holding
// characters that turn the text around, show as nothing or break the line
// never reach a written name.

#include "recovered_card_fixture.h"

#include "library/file_names.h"
#include "library/tw_file_engine.h"
#include "library/vdir.h"
#include "library/vfile.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include "test_support.h"

using test_support::read_all;

namespace {

// Replaces the 11 name bytes of the one entry named `from` in the image.
bool rename_entry(const QString& image, const QByteArray& from, const QByteArray& to)
{
    QFile file(image);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf(from);
    if (at < 0 || bytes.indexOf(from, at + 1) >= 0 || to.size() != 11)
        return false;
    return file.seek(at) && file.write(to) == 11;
}

// Visits the tree below `path` as a save visit does: a folder's calls before
// its contents. Returns the first non-zero result.
int save_tree(const QString& path, const QString& destination)
{
    const QVariant args(QList<QVariant>{destination, true});
    for (const QFileInfo& info : VDir(path).fat_entryInfoList()) {
        int result;
        if (info.isDir()) {
            result = VDir(info.filePath()).save(args);
            if (!result)
                result = save_tree(info.filePath(), destination);
        } else {
            result = VFile(info.filePath()).save(args);
        }
        if (result)
            return result;
    }
    return 0;
}

} // namespace

class RecoveredCardNamesTest : public QObject {
    Q_OBJECT

private slots:
    void patched_names_stay_inside();
    void hidden_characters_never_reach_written_names_data();
    void hidden_characters_never_reach_written_names();
};

void RecoveredCardNamesTest::patched_names_stay_inside()
{
    install_tw_file_engine();
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12)
        .add_file("DATA", "root bytes")
        .add_file("DCIM/100CANON/IMG.JPG", "picture bytes")
        .add_file("DCIM/100CANON/OTHER.JPG", "other bytes");
    const QString image = card.build().path;
    QVERIFY(!image.isEmpty());
    QVERIFY(rename_entry(image, "DATA       ", "AA\\..\\BC   "));
    QVERIFY(rename_entry(image, "DCIM       ", "AB\\..\\CD   "));
    QVERIFY(rename_entry(image, "100CANON   ", "ZZ\\..\\ZZ   "));
    QVERIFY(rename_entry(image, "IMG     JPG", "IM\\..\\GEJPG"));

    // Open the patched image (the builder's copy is rebuilt otherwise).
    recovered_card::ErrorSink sink;
    fat_fixture::InputImage opened(image);
    QVERIFY(opened.ok());
    size_from_pbr = get_size_from_pbr();
    cluster_size = pbr.bpb.sectors_per_cluster * 512u;
    QVERIFY(read_fats(false));
    init_fat_maps();
    cluster2 = root_offset + qint64(pbr.bpb.root_entries()) * 32;
    root.clear_children();
    const QByteArray dir = fat_fixture::read_bytes(image, root_offset, qint64(pbr.bpb.root_entries()) * 32);
    recovered_card::add_entries(&root, reinterpret_cast<const unsigned char*>(dir.constData()), int(dir.size() / 32), 0);
    QVERIFY(recovered_card::child_named(&root, "AA\\..\\BC"));
    QVERIFY(recovered_card::child_named(&root, "AB\\..\\CD"));

    QTemporaryDir work;
    const QString dest = work.filePath("out");
    QDir().mkpath(dest);
    QCOMPARE(save_tree(QStringLiteral("tidewhistle:/"), dest), 0);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errors.value(0).message));

    QStringList found;
    QDirIterator it(dest, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dest).relativeFilePath(it.next());
    found.sort();
    QCOMPARE(found, QStringList({"AA_.._BC", "AB_.._CD", "AB_.._CD/ZZ_.._ZZ", "AB_.._CD/ZZ_.._ZZ/IM_.._GE.JPG",
                                 "AB_.._CD/ZZ_.._ZZ/OTHER.JPG"}));
    QCOMPARE(QDir(work.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"out"}));
    QCOMPARE(read_all(dest + "/AA_.._BC"), QByteArray("root bytes"));
    QCOMPARE(read_all(dest + "/AB_.._CD/ZZ_.._ZZ/IM_.._GE.JPG"), QByteArray("picture bytes"));

    root.clear_children();
    reset_volume();
}

void RecoveredCardNamesTest::hidden_characters_never_reach_written_names_data()
{
    QTest::addColumn<int>("code");
    // Direction controls, zero-width joiners, the Hangul filler, the
    // interlinear annotation marks, the line and paragraph separators, a
    // Mongolian variation selector, a Khmer inherent vowel and the object
    // replacement character: those mtools writes into a long name. The
    // others are in test_recovered_copy, patched into the tree.
    for (const int code : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E, 0x200F,
                           0x061C, 0x200C, 0x200D, 0x3164, 0xFFF9, 0xFFFA, 0xFFFB, 0x2028, 0x2029, 0x180B, 0x17B4,
                           0xFFFC})
        QTest::newRow(qPrintable(QStringLiteral("U+%1").arg(code, 4, 16, QLatin1Char('0')).toUpper())) << code;
}

void RecoveredCardNamesTest::hidden_characters_never_reach_written_names()
{
    QFETCH(int, code);
    install_tw_file_engine();
    const QString c = QChar(char16_t(code));
    // mtools takes long names in the locale's encoding.
    qputenv("LC_ALL", "C.UTF-8");
    test_support::CardImageBuilder card;
    card.set_size(2 << 20).set_fat(12)
        .add_file("DCIM" + c + "X/IMG_" + c + "gpj.exe", "not a picture")
        .add_file(c + "A.TXT", "root bytes");
    recovered_card::ErrorSink sink;
    recovered_card::Volume volume;
    const QString error = volume.open(card);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The card holds the names as they were written; the interface spells
    // the character out.
    const dir_t* folder = recovered_card::child_named(&root, ("DCIM" + c + "X").toStdString());
    QVERIFY(folder);
    QCOMPARE(shown_file_name(dir_display_name(folder)),
             QStringLiteral("DCIM<U+%1>X").arg(code, 4, 16, QLatin1Char('0')).toUpper());

    QTemporaryDir work;
    const QString dest = work.filePath("out");
    QCOMPARE(VDir().save_files(dest, true), 0);
    QVERIFY2(sink.errors.isEmpty(), qPrintable(sink.errors.value(0).message));
    QStringList found;
    QDirIterator it(dest, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(dest).relativeFilePath(it.next());
    found.sort();
    QCOMPARE(found, QStringList({"DCIM_X", "DCIM_X/IMG__gpj.exe", "_A.TXT"}));
    QCOMPARE(read_all(dest + "/DCIM_X/IMG__gpj.exe"), QByteArray("not a picture"));
    QCOMPARE(read_all(dest + "/_A.TXT"), QByteArray("root bytes"));
}

QTEST_GUILESS_MAIN(RecoveredCardNamesTest)
#include "test_recovered_card_names.moc"
