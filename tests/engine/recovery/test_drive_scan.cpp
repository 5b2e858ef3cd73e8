// The diagnostic drive scan on card image files: hits, hits explained by the
// strings file, the summary, dump files that stay in their folder, and the
// engine input put back afterwards.

#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "engine/recovery/drive_scan.h"
#include "engine/formats/signatures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace {

// Tests the diagnostic drive scan on sparse image files in a temporary folder that init makes the
// current folder, so the scan reads the signatures and strings files written there and writes its
// dumps there. Each test calls scan(), which opens a decoy engine input, runs scan_drive into a
// string stream and returns -1 unless the input globals and the count of open descriptors in
// /proc/self/fd are as before. The report is compared whole, each hit line starting with
// offset_text's 16-column hex. cleanup puts back the folder, empties the loaded signatures and
// removes every file, links included.
int open_descriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

QString offset_text(qint64 offset)
{
    // 4096 gives twelve spaces, "1000" and a trailing space, the prefix of a hit line in the
    // report.
    return QString::asprintf("%16llx ", static_cast<unsigned long long>(offset));
}

} // namespace

class DriveScanTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reads_the_strings_file();
    void dump_names_stay_in_the_folder_data();
    void dump_names_stay_in_the_folder();
    void reports_hits_and_explained_hits();
    void dumps_unexplained_hits();
    void refuses_to_dump_through_a_link();
    void needs_the_signatures_file();
    void reports_a_drive_that_does_not_open();

private:
    // An image of `size` zero bytes (sparse) with `bytes` at the offsets given.
    QString make_image(qint64 size, const QList<QPair<qint64, QByteArray>>& bytes);
    void write_file(const QString& name, const QByteArray& content);
    // Runs the scan with a decoy input in place: 1 or 0 for the scan's
    // result, -1 when the input was not put back or a descriptor was left open.
    int scan(const QString& image, bool dump, QString* report);

    // Kept for the whole run; only the files inside it are removed between tests.
    QTemporaryDir dir;
    QString previous_folder;
};

void DriveScanTest::init()
{
    QVERIFY(dir.isValid());
    previous_folder = QDir::currentPath();
    // The scan finds its signatures and strings files and writes its dumps by bare name, so they
    // land in this folder only while it is current.
    QVERIFY(QDir::setCurrent(dir.path()));
}

void DriveScanTest::cleanup()
{
    QDir::setCurrent(previous_folder);
    // Clears what an earlier scan loaded, so a test expecting "not loaded" sees only its own
    // signatures file.
    signatures.clear();
    // QDir::System also lists broken symbolic links, such as the dump-name link once its target
    // folder is gone.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::System))
        QFile::remove(dir.filePath(name));
}

QString DriveScanTest::make_image(qint64 size, const QList<QPair<qint64, QByteArray>>& bytes)
{
    // Every call writes the same card.img, truncating the image of an earlier call.
    const QString path = dir.filePath(QStringLiteral("card.img"));
    QFile file(path);
    // resize leaves the file sparse, so even 100 MB images cost little; an empty path means
    // failure.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
        return {};
    for (const auto& [offset, data] : bytes) {
        file.seek(offset);
        file.write(data);
    }
    return path;
}

void DriveScanTest::write_file(const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

int DriveScanTest::scan(const QString& image, bool dump, QString* report)
{
    // Some other input is open while the scan runs.
    const QString decoy = dir.filePath(QStringLiteral("decoy.img"));
    {
        QFile file(decoy);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.resize(4096);
    }
    // The descriptor count below is taken with the decoy open, so the scan must close every
    // descriptor it opens itself.
    input = wio_open_file(QFile::encodeName(decoy).constData(), false);
    input_size = 4096;
    // Distinct sizes, 4096 and 8192, so a swap of the two values while putting them back is caught
    // too.
    original_device_size = 8192;
    const int saved_input = input;
    const int descriptors = open_descriptors();

    VDrive drive;
    if (!image.isEmpty() && !drive.load_from(image))
        return -1;
    // A drive kind with a name that does not exist, so opening the device fails.
    if (image.isEmpty()) {
        drive.kind = VDrive::ImageDrive;
        drive.name = dir.filePath(QStringLiteral("missing.img"));
    }
    std::ostringstream out;
    const bool ok = scan_drive(drive, dump, out);
    *report = QString::fromStdString(out.str());

    const bool restored = input == saved_input && input_size == 4096 && original_device_size == 8192 &&
                          open_descriptors() == descriptors;
    // Closing the decoy and zeroing the sizes leaves the next scan's checks starting from nothing.
    wio_close(input);
    input_size = original_device_size = 0;
    return restored ? int(ok) : -1;
}

void DriveScanTest::reads_the_strings_file()
{
    // Lines whose first non-blank is ';' are dropped, runs of blanks shrink to one space and ends
    // are trimmed, while an empty line stays as "": five lines give three strings.
    write_file(QString::fromLatin1(STRINGS_FILE_NAME), "; comment\n  Canon   EOS \n\n\t;also a comment\nExif");
    QCOMPARE(read_scan_strings(), (QList<QByteArray>{"Canon EOS", "", "Exif"}));
    // A strings file that does not exist gives an empty list.
    QVERIFY(read_scan_strings("missing.str").isEmpty());
}

void DriveScanTest::dump_names_stay_in_the_folder_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("plain") << 0 << QByteArray("JPG") << QByteArray("00000000.JPG");
    QTest::newRow("running number") << 1234 << QByteArray("CR2") << QByteArray("00001234.CR2");
    // Slashes become '_' but dots stay: "../../etc/x" turns into ".._.._etc_x" after the
    // eight-digit number and its dot.
    QTest::newRow("parent folder") << 3 << QByteArray("../../etc/x") << QByteArray("00000003..._.._etc_x");
    QTest::newRow("absolute path") << 0 << QByteArray("/tmp/x") << QByteArray("00000000._tmp_x");
    QTest::newRow("backslash and control") << 0 << QByteArray("a\\b\nc") << QByteArray("00000000.a_b_c");
    QTest::newRow("empty name") << 7 << QByteArray() << QByteArray("00000007.");
}

void DriveScanTest::dump_names_stay_in_the_folder()
{
    QFETCH(int, number);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    const QByteArray result = scan_dump_name(number, name.constData());
    QCOMPARE(result, expected);
    // With no '/' the name can only name a file in the current folder.
    QVERIFY(!result.contains('/'));
}

void DriveScanTest::reports_hits_and_explained_hits()
{
    const QByteArray jpeg("\xFF\xD8\xFF\xE1", 4);
    const QByteArray png("\x89PNG", 4);
    // A JPEG hit explained by a text 1,000 bytes on, a PNG hit and a JPEG hit
    // that nothing explains, and a last JPEG hit too close to the end for a
    // whole block, which ends the scan.
    const qint64 size = 4 * 1024 * 1024;
    const qint64 last = size - 1024 * 1024;
    // The text at 5096 lies 1,000 bytes past the hit at 4096, inside the block read for it, while
    // "not there" occurs nowhere.
    const QString image = make_image(size, {{4096, jpeg},
                                            {5096, "made by EXPLAINED"},
                                            {10240, png},
                                            {51200, jpeg},
                                            {last, jpeg},
                                            {last + 2048, png}});
    QVERIFY(!image.isEmpty());
    write_file(QString::fromLatin1(SIGNATURES_FILE_NAME), "; test\nJPG:FF D8 FF\nPNG:89 50 4E 47\n");
    write_file(QString::fromLatin1(STRINGS_FILE_NAME), "; explanations\n   EXPLAINED \nnot there\n");

    QString report;
    QCOMPARE(scan(image, false, &report), 1);
    // The first figure counts unexplained hits and the second all hits; the hit at `last` enters
    // only the second, so 4096 explained and 51200 not give JPG 1/3.
    const QString expected = QStringLiteral("tidewhistle.sig loaded !\n"
                                            "tidewhistle.str loaded !\n") +
                             offset_text(4096) + "JPG 'EXPLAINED' ignored\n" + offset_text(10240) + "PNG\n" +
                             offset_text(51200) + "JPG\n" + offset_text(last) + "JPG 1/3\nPNG 1/1\n";
    QCOMPARE(report, expected);
    QVERIFY(QDir(dir.path()).entryList({QStringLiteral("0000*")}).isEmpty());

    // An empty line in the strings file occurs everywhere: every hit is explained.
    write_file(QString::fromLatin1(STRINGS_FILE_NAME), "\n");
    QCOMPARE(scan(image, false, &report), 1);
    QVERIFY(report.contains(offset_text(51200) + "JPG '' ignored\n"));
    // An empty string is reported as '' and explains all hits, giving 0/3.
    QVERIFY(report.endsWith("JPG 0/3\nPNG 0/1\n"));

    // Without a strings file nothing is explained.
    QFile::remove(dir.filePath(QString::fromLatin1(STRINGS_FILE_NAME)));
    QCOMPARE(scan(image, false, &report), 1);
    QVERIFY(report.startsWith("tidewhistle.sig loaded !\ntidewhistle.str not loaded !\n"));
    // Without explanations 4096 and 51200 are unexplained: 2/3.
    QVERIFY(report.endsWith("JPG 2/3\nPNG 1/1\n"));
}

void DriveScanTest::dumps_unexplained_hits()
{
    const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE1") + " first sector of the hit";
    // "tail" ends exactly at the dump's last byte, so the dump must be SCAN_DUMP_SIZE bytes to
    // hold it.
    const QString image = make_image(100 * 1000 * 1000, {{8192, jpeg}, {8192 + SCAN_DUMP_SIZE - 4, "tail"}});
    QVERIFY(!image.isEmpty());
    // The signature's name carries a parent path, which the dump name must not follow.
    write_file(QString::fromLatin1(SIGNATURES_FILE_NAME), "../../JPG:FF D8 FF\n");

    QString report;
    QCOMPARE(scan(image, true, &report), 1);
    const QString name = QStringLiteral("00000000..._.._JPG");
    // A dumped hit's line shows the dump's file name instead of the type, while the summary keeps
    // the signature name as written.
    QCOMPARE(report, QStringLiteral("tidewhistle.sig loaded !\ntidewhistle.str not loaded !\n") + offset_text(8192) +
                         name + "\n../../JPG 1/1\n");
    QFile dumped(dir.filePath(name));
    QVERIFY(dumped.open(QIODevice::ReadOnly));
    QCOMPARE(dumped.size(), SCAN_DUMP_SIZE);
    QCOMPARE(dumped.read(jpeg.size()), jpeg);
    dumped.seek(SCAN_DUMP_SIZE - 4);
    QCOMPARE(dumped.read(4), QByteArray("tail"));
    // Nothing was written outside the working folder.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("../../JPG"))));
}

void DriveScanTest::refuses_to_dump_through_a_link()
{
    const QString image = make_image(100 * 1000 * 1000, {{0, QByteArray("\xFF\xD8\xFF", 3)}});
    write_file(QString::fromLatin1(SIGNATURES_FILE_NAME), "JPG:FF D8 FF\n");
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("victim"));
    write_file(QStringLiteral("victim-source"), "keep me");
    // Copied because write_file only writes into the working folder.
    QVERIFY(QFile::copy(dir.filePath(QStringLiteral("victim-source")), target));
    // The first dump name already exists as a link to a file outside the folder.
    QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("00000000.JPG"))));

    QString report;
    // The scan fails instead of writing through the link, and the target keeps its bytes.
    QCOMPARE(scan(image, true, &report), 0);
    QVERIFY(report.endsWith(offset_text(0) + "00000000.JPG\nCould not open 00000000.JPG !\n"));
    QFile victim(target);
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep me"));
}

void DriveScanTest::needs_the_signatures_file()
{
    const QString image = make_image(1024 * 1024, {});
    QString report;
    QCOMPARE(scan(image, false, &report), 0);
    QCOMPARE(report, QStringLiteral("tidewhistle.sig not loaded !\n"));

    // A line without the colon between name and bytes is not taken, so the file still reports as
    // not loaded.
    write_file(QString::fromLatin1(SIGNATURES_FILE_NAME), "JPG FF D8\n");
    QCOMPARE(scan(image, false, &report), 0);
    QCOMPARE(report, QStringLiteral("tidewhistle.sig not loaded !\n"));
}

void DriveScanTest::reports_a_drive_that_does_not_open()
{
    write_file(QString::fromLatin1(SIGNATURES_FILE_NAME), "JPG:FF D8 FF\n");
    QString report;
    // An empty path makes scan() use a drive naming missing.img.
    QCOMPARE(scan(QString(), false, &report), 0);
    QCOMPARE(report, QStringLiteral("tidewhistle.sig loaded !\ntidewhistle.str not loaded !\nCould not open device !\n"));
}

QTEST_GUILESS_MAIN(DriveScanTest)
#include "test_drive_scan.moc"
