// The small rules of the recovery passes: long names, guessed first letters,
// generated names, the content check of existing entries and the scan's
// quick test for header starts.

#include "fat_volume_fixture.h"
#include "format_samples.h"

#include "engine/recovery/camera_names.h"
#include "engine/recovery/scan_stretch.h"
#include "engine/formats/file_types.h"
#include "engine/recovery/found_file.h"
#include "engine/recovery/generated_names.h"
#include "engine/fat/long_name_builder.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Builds a bare directory entry from exactly 11 bytes of 8.3 name: eight name characters, then
// three extension characters, both space-padded and with no dot. The caller's string must
// therefore hold at least 11 bytes. The attribute defaults to 0, a plain file.
direntry_t short_entry(const char* name11, std::uint8_t attr = 0)
{
    direntry_t e{};
    std::memcpy(e.name, name11, 11);
    e.attr = attr;
    return e;
}

// The long-name pieces of `text` for `entry`, last piece first as on disk.
std::vector<direntry_t> pieces_for(const QString& text, const direntry_t& entry, bool deleted = false)
{
    // The name is split into UTF-16 units, with 13 units per piece, rounded up. The 34-unit beach
    // name needs (34 + 12) / 13 = 3 pieces.
    const std::u16string units = text.toStdU16String();
    const int count = static_cast<int>((units.size() + 12) / 13);
    // These are the byte positions of the 13 name units inside a 32-byte long-name entry: five
    // units from byte 1, six from byte 14 and two from byte 28.
    static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    std::vector<direntry_t> out;
    // Counting down emits the highest-numbered piece first, which is the order the pieces sit in
    // on disk.
    for (int n = count; n >= 1; --n) {
        direntry_t piece{};
        auto* bytes = reinterpret_cast<unsigned char*>(&piece);
        // A live piece stores its sequence number, and the first one emitted also gets 0x40 to
        // mark it as the last piece of the name. A deleted piece loses its number to the deleted
        // mark.
        bytes[0] = deleted ? DELETED_MARK : static_cast<unsigned char>(n | (n == count ? 0x40 : 0));
        bytes[11] = ATTR_LONG_NAME;
        // Every piece carries the checksum of the given entry's 8.3 name, not necessarily the
        // entry it will be matched against.
        bytes[13] = entry.lfn_checksum();
        for (int i = 0; i < 13; ++i) {
            const std::size_t at = static_cast<std::size_t>((n - 1) * 13 + i);
            // Right after the text comes one 0 terminator, and any slots after it are 0xFFFF. For
            // 34 units, piece 3 holds units 26 to 33, a 0 at 34, and 0xFFFF in the last four
            // slots.
            const char16_t unit = at < units.size() ? units[at] : at == units.size() ? 0 : 0xFFFF;
            le::put16(bytes + offsets[i], unit);
        }
        out.push_back(piece);
    }
    return out;
}

// Feeds the pieces to the builder in the order given, then asks for the name that belongs to the
// entry. An empty result means the builder kept no name for it.
QString assemble(const std::vector<direntry_t>& pieces, const direntry_t& entry)
{
    long_name_builder names;
    for (const direntry_t& piece : pieces)
        names.add_piece(piece);
    return QString::fromStdString(names.take_for(entry));
}

} // namespace

class RecoveryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void long_names_data();
    void long_names();
    void long_names_are_capped();
    void camera_name_style_data();
    void camera_name_style();
    void generated_names_keep_their_type_data();
    void generated_names_keep_their_type();
    void content_matches_extension_data();
    void content_matches_extension();
    void quick_header_test_never_misses_a_type_data();
    void quick_header_test_never_misses_a_type();
};

// A live entry keeps its long name only when the checksum matches. A deleted entry keeps it either
// way, because deletion overwrites the first name byte that the checksum covered.
void RecoveryRulesTest::long_names_data()
{
    QTest::addColumn<bool>("entry_deleted");
    QTest::addColumn<bool>("pieces_deleted");
    QTest::addColumn<bool>("checksum_matches");
    QTest::addColumn<bool>("kept");
    QTest::newRow("live") << false << false << true << true;
    QTest::newRow("live, wrong checksum") << false << false << false << false;
    QTest::newRow("deleted, wrong checksum") << true << true << false << true;
    QTest::newRow("deleted") << true << true << true << true;
}

void RecoveryRulesTest::long_names()
{
    QFETCH(bool, entry_deleted);
    QFETCH(bool, pieces_deleted);
    QFETCH(bool, checksum_matches);
    QFETCH(bool, kept);
    direntry_t entry = short_entry("BEACHA~1JPG");
    const QString text = QStringLiteral("Beach at sunset, first evening.jpg");
    // When the checksum should not match, the pieces are made for an unrelated 8.3 name, so they
    // carry that name's checksum.
    const std::vector<direntry_t> pieces = pieces_for(text, checksum_matches ? entry : short_entry("OTHER~1 JPG"), pieces_deleted);
    // The entry is deleted only after its pieces were built. In the "deleted" row, the checksum
    // was therefore taken from the live name.
    if (entry_deleted)
        entry.name[0] = DELETED_MARK;
    QCOMPARE(assemble(pieces, entry), kept ? text : QString());
}

void RecoveryRulesTest::long_names_are_capped()
{
    const direntry_t entry = short_entry("LONGNA~1TXT");
    // Twenty pieces hold the longest name FAT allows; a longer run is not a name.
    const QString longest(20 * 13, QLatin1Char('a'));
    // 20 × 13 = 260 'a' units fill twenty pieces exactly, and they must come back whole.
    QCOMPARE(assemble(pieces_for(longest, entry), entry), longest);
    std::vector<direntry_t> endless;
    // 500 deleted one-piece runs make a 6500-unit stream with no sequence numbers to end it. The
    // assembled name must stop at the cap instead of growing.
    for (int i = 0; i < 500; ++i) {
        const std::vector<direntry_t> more = pieces_for(QString(13, QLatin1Char('b')), entry, true);
        endless.insert(endless.end(), more.begin(), more.end());
    }
    direntry_t deleted = entry;
    // A deleted entry is used so that only the cap, not the checksum, limits the result.
    deleted.name[0] = DELETED_MARK;
    QVERIFY(assemble(endless, deleted).size() <= MAX_LONG_NAME_PIECES * 13);
}

void RecoveryRulesTest::camera_name_style_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QStringList>("siblings"); // the folder's other 8.3 names
    QTest::addColumn<QString>("expected");
    const QStringList none;
    // In each row, '?' stands where deletion erased the first letter. The expected value is the
    // letter guessed back, or '_' when there is no guess.
    QTest::newRow("IMG_") << "?MG_0001JPG" << false << none << "I";
    QTest::newRow("DSCN") << "?SCN0042JPG" << false << none << "D";
    QTest::newRow("DSC_") << "?SC_0042JPG" << false << none << "D";
    QTest::newRow("MVI_") << "?VI_0003AVI" << false << none << "A";
    QTest::newRow("CRW_") << "?RW_0001CRW" << false << none << "C";
    QTest::newRow("DCIM folder") << "?CIM       " << true << none << "D";
    QTest::newRow("P1010001") << "?1010001JPG" << false << none << "P";
    // A sidecar of the same name tells the letter before any habit.
    QTest::newRow("clip beside its THM") << "?X010001MP4" << false
                                         << QStringList{"0RANGE  TXT", "GX010001THM", "GX010002MP4"} << "G";
    QTest::newRow("clip beside its SRT") << "?JI_0012MP4" << false << QStringList{"DJI_0012SRT"} << "D";
    QTest::newRow("sidecar over a habit") << "?MG_0001MOV" << false << QStringList{"KMG_0001THM"} << "K";
    QTest::newRow("sidecar starting with _") << "?DSC0001JPG" << false << QStringList{"_DSC0001XMP"} << "_";
    // This sidecar's own first byte carries the deleted mark, so it gives no letter and the result
    // falls back to '_'. fromLatin1 keeps that byte intact through toLatin1 in the test.
    QTest::newRow("deleted sidecar") << "?X010001MP4" << false << QStringList{QString::fromLatin1("\xE5X010001THM")} << "_";
    // One camera's names in the folder.
    QTest::newRow("folder of one camera") << "?JI_0012MP4" << false
                                          << QStringList{"DJI_0010MP4", "DJI_0011MP4", "NOTES   TXT"} << "D";
    // Siblings that start with different letters give no common letter, so no guess is made.
    QTest::newRow("cameras disagree") << "?X010005MP4" << false << QStringList{"GX010001MP4", "HX010002MP4"} << "_";
    // Nothing sound to go by: never a digit or another file's letter.
    QTest::newRow("DCIM file") << "?CIM       " << false << none << "_";
    QTest::newRow("other first child") << "?AB     TXT" << false << QStringList{"QUICK   TXT"} << "_";
    QTest::newRow("digit first child") << "?OTES   TXT" << false << QStringList{"0X010001MP4"} << "_";
    QTest::newRow("short prefix") << "?A      TXT" << false << QStringList{"BA      TXT"} << "_";
    QTest::newRow("no children") << "?AB     TXT" << false << none << "_";
}

void RecoveryRulesTest::camera_name_style()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(QStringList, siblings);
    QFETCH(QString, expected);
    dir_t dir;
    for (const QString& sibling : siblings)
        dir.add_entry(lfn_t(short_entry(sibling.toLatin1().constData()), {}), 0);
    direntry_t e = short_entry(name.toLatin1().constData(), folder ? ATTR_DIRECTORY : 0);
    // The '?' placeholder is replaced by the deleted mark, matching how a deleted entry looks on
    // disk.
    e.name[0] = DELETED_MARK;
    QCOMPARE(QString(QChar::fromLatin1(::camera_name_style(dir, e))), expected);
}

void RecoveryRulesTest::generated_names_keep_their_type_data()
{
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("expected");
    // Numbers up to 9999999 are written as seven decimal digits after the letter. From 10000000
    // on, a different seven-character form is used, still keeping the letter and the extension.
    QTest::newRow("first") << qint64(1) << "V0000001.JPG";
    QTest::newRow("seven digits") << qint64(9999999) << "V9999999.JPG";
    QTest::newRow("eight digits") << qint64(10000000) << "V005YC1S.JPG";
    // 1010000 + 10000 × 1000 = 11010000, a number past the seven-digit decimal range.
    QTest::newRow("after many passes") << qint64(1010000 + 10000 * 1000) << "V006JZDC.JPG";
}

void RecoveryRulesTest::generated_names_keep_their_type()
{
    QFETCH(qint64, number);
    QFETCH(QString, expected);
    direntry_t e{};
    set_generated_name(e, 'V', number, "JPG");
    QCOMPARE(QString::fromStdString(e.get_name()), expected);
}

void RecoveryRulesTest::content_matches_extension_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<quint32>("size");
    QTest::addColumn<bool>("matches");
    const QByteArray jfif = samples::qt_image("JPG");
    // The JPEG rows differ only in the marker that follows FF D8 FF, and each one must be
    // accepted.
    QTest::newRow("JFIF JPEG") << jfif << "JPG" << quint32(jfif.size()) << true;
    QTest::newRow("JPEG with tables first") << QByteArray("\xFF\xD8\xFF\xDB\x00\x43", 6) << "JPG" << quint32(5000) << true;
    QTest::newRow("JPEG with ICC profile") << QByteArray("\xFF\xD8\xFF\xE2\x02\x00", 6) << "JPG" << quint32(5000) << true;
    QTest::newRow("JPEG with Photoshop block") << QByteArray("\xFF\xD8\xFF\xED\x00\x10", 6) << "JPG" << quint32(5000) << true;
    QTest::newRow("JPEG with comment") << QByteArray("\xFF\xD8\xFF\xFE\x00\x10", 6) << "JPG" << quint32(5000) << true;
    QTest::newRow("JPG holding text") << QByteArray("hello, world") << "JPG" << quint32(5000) << false;
    // A size of 0 fails even when the cluster holds a real JPEG.
    QTest::newRow("empty JPG") << jfif << "JPG" << quint32(0) << false;
    QTest::newRow("MOV starting wide") << samples::mov_file("wide") << "MOV" << quint32(5000) << true;
    QTest::newRow("MOV starting free") << samples::mov_file("free") << "MOV" << quint32(5000) << true;
    QTest::newRow("MOV of zeros") << QByteArray(64, '\0') << "MOV" << quint32(5000) << false;
    QTest::newRow("TIF") << samples::qt_image("TIFF") << "TIF" << quint32(5000) << true;
    QTest::newRow("TIF holding a JPEG") << jfif << "TIF" << quint32(5000) << false;
    // An extension with no content rule is accepted whatever the bytes are.
    QTest::newRow("other extension") << QByteArray("anything") << "TXT" << quint32(5000) << true;
}

void RecoveryRulesTest::content_matches_extension()
{
    QFETCH(QByteArray, start);
    QFETCH(QString, ext);
    QFETCH(quint32, size);
    QFETCH(bool, matches);
    QTemporaryDir dir;
    const QString path = dir.filePath("card.img");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The sample is cut or zero-padded to exactly one 4096-byte cluster.
    QByteArray cluster = start.left(4096);
    cluster.resize(4096, '\0');
    file.write(QByteArray(4096, '\0')); // cluster 2
    file.write(cluster);                // cluster 3
    file.close();
    fat_fixture::InputImage opened(path);
    // The volume globals are cleared before and after the test, so these settings do not leak into
    // other tests.
    reset_volume();
    // With cluster 2 at offset 0 and 4096-byte clusters, cluster 3 is the second 4096 bytes of the
    // file, as written above.
    cluster2 = 0;
    cluster_size = 4096;
    max_cluster = 4;
    // "NAME    " is eight characters, so a three-letter extension makes the required 11.
    direntry_t e = short_entry(("NAME    " + ext).toLatin1().constData());
    e.set_fat(3);
    e.set_size(size);
    // The entry points at cluster 3, so the check reads the sample written there. Its verdict must
    // agree with the row's expectation.
    QCOMPARE(::content_matches_extension(e), matches);
    reset_volume();
}

void RecoveryRulesTest::quick_header_test_never_misses_a_type_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("JPEG") << samples::qt_image("JPG");
    QTest::newRow("PNG") << samples::qt_image("PNG");
    QTest::newRow("BMP") << samples::qt_image("BMP");
    QTest::newRow("TIFF") << samples::qt_image("TIFF");
    QTest::newRow("GIF") << samples::gif_file();
    QTest::newRow("WAV") << samples::wav_file(100);
    QTest::newRow("AVI") << samples::avi_file();
    QTest::newRow("MPEG") << samples::mpeg1_stream();
    QTest::newRow("MOV ftyp") << samples::mov_file("ftyp");
    QTest::newRow("MOV moov") << samples::mov_file("moov");
    QTest::newRow("MOV mdat") << samples::mov_file("mdat");
    QTest::newRow("MOV skip") << samples::mov_file("skip");
    QTest::newRow("MOV pnot") << samples::mov_file("pnot");
    QTest::newRow("CRW") << QByteArray("II\x1A\x00\x00\x00HEAPCCDR", 14) + QByteArray(64, '\0');
    QTest::newRow("CRW big-endian") << QByteArray("MM\x00\x00\x00\x1AHEAPCCDR", 14) + QByteArray(64, '\0');
    QTest::newRow("MRW") << QByteArray("\x00MRM\x00\x00\x00\x10", 8) + QByteArray(64, '\0');
    QTest::newRow("RAF") << QByteArray("FUJIFILMCCD-RAW 0201") + QByteArray(64, '\0');
    QTest::newRow("X3F") << QByteArray("FOVb\x01\x00\x02\x00", 8) + QByteArray(64, '\0');
    QTest::newRow("OLE2") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(64, '\0');
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi}");
    QTest::newRow("MP3") << QByteArray("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    QTest::newRow("RAW") << QByteArray("MMMMRawT") + QByteArray(64, '\0');
    QTest::newRow("PSD") << QByteArray("8BPS\x00\x01\x00\x00\x00\x00\x00\x00\x00", 13) + QByteArray(64, '\0');
    QTest::newRow("RDC") << QByteArray("DSC-Image <C> by Rollei Fototechnic, Braunschweig") + QByteArray(64, '\0');
    QTest::newRow("DSS") << QByteArray("\x02" "dss\x01\x00\x01\x00\x02\x00\x00\x00" "DS-1", 16) + QByteArray(64, '\0');
    QTest::newRow("ASF") << QByteArray("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16) + QByteArray(64, '\0');
    // The MTS sample starts with a four-byte prefix, then the 0x47 transport-stream sync byte,
    // with the "HDMV" tag placed further in at offset 215.
    QByteArray mts(300, '\0');
    mts[4] = 0x47;
    mts.replace(215, 4, "HDMV");
    QTest::newRow("MTS") << mts;
}

void RecoveryRulesTest::quick_header_test_never_misses_a_type()
{
    QFETCH(QByteArray, file);
    // Samples are cut or zero-padded to one 4096-byte sector, so short samples are read with zero
    // tails.
    QByteArray sector = file.left(4096);
    sector.resize(4096, '\0');
    const auto* data = reinterpret_cast<const unsigned char*>(sector.constData());
    // Every sample here is typed, so a quick test that says no would lose it.
    QVERIFY(get_file_type(data, int(sector.size())));
    // The quick header test must accept every start that full typing accepts.
    QVERIFY(may_start_file(data, sector.size()));
}

// This runs the test class without a GUI application. The moc include that follows supplies the
// Q_OBJECT code for a class declared in this source file.
QTEST_GUILESS_MAIN(RecoveryRulesTest)
#include "test_recovery_rules.moc"
