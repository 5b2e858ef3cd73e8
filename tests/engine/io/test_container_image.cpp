// Disk image containers are no card images: each is refused, when the file
// is loaded, with what it is and how to make a raw image of it; a fixed VHD
// (raw sectors and a footer) is read, its card's size without the footer,
// its files back byte for byte.

#include "recovery_fixture.h"

#include "engine/io/container_image.h"
#include "engine/io/drive.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

// A VHD footer of `disk_type` (2 fixed, 3 dynamic, 4 differencing) for a
// disk of `size` bytes.
QByteArray vhd_footer(quint32 disk_type, qint64 size)
{
    // 512 bytes whose multi-byte fields are big-endian. Offset 16 gets all ones for disk type 2
    // and 512 otherwise. Both size fields, at 40 and 48, get `size`, and the disk type goes at 60.
    QByteArray footer(512, '\0');
    footer.replace(0, 8, "conectix");
    qToBigEndian(quint32(2), footer.data() + 8);          // features
    qToBigEndian(quint32(0x00010000), footer.data() + 12); // version
    qToBigEndian(disk_type == 2 ? quint64(~0ull) : quint64(512), footer.data() + 16);
    footer.replace(28, 4, "qemu");
    qToBigEndian(quint64(size), footer.data() + 40);
    qToBigEndian(quint64(size), footer.data() + 48);
    qToBigEndian(disk_type, footer.data() + 60);
    return footer;
}

// A file of `body` bytes of card-like data with `head` over its start and
// `tail` as its last bytes.
QByteArray container_file(const QByteArray& head, const QByteArray& tail, int body = 64 * 1024)
{
    // Every 4-byte word is filled from its own offset, so the body is neither zeros nor a repeated
    // pattern.
    QByteArray file(body, '\0');
    for (int i = 0; i < body; i += 4)
        qToLittleEndian(quint32(i * 2654435761u), file.data() + i);
    // The head overwrites the first bytes and a non-empty tail the last ones; the file keeps
    // `body` bytes either way.
    file.replace(0, head.size(), head);
    if (!tail.isEmpty())
        file.replace(file.size() - tail.size(), tail.size(), tail);
    return file;
}

// 512 bytes: a 40-byte text line at the start and two little-endian words at 0x40 and 0x44, the
// rest zero.
QByteArray vdi_header()
{
    QByteArray head(512, '\0');
    head.replace(0, 40, "<<< Oracle VM VirtualBox Disk Image >>>\n");
    qToLittleEndian(quint32(0xbeda107f), head.data() + 0x40);
    qToLittleEndian(quint32(0x00010001), head.data() + 0x44);
    return head;
}

// 512 bytes: a 4-byte tag and two big-endian words. The DMG row places it as the file's last 512
// bytes.
QByteArray dmg_trailer()
{
    QByteArray trailer(512, '\0');
    trailer.replace(0, 4, "koly");
    qToBigEndian(quint32(4), trailer.data() + 4);
    qToBigEndian(quint32(512), trailer.data() + 8);
    return trailer;
}

// True only when the file opened and every byte was written.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class ContainerImageTest : public QObject {
    Q_OBJECT

private slots:
    void containers_are_refused_data();
    void containers_are_refused();
    void a_fixed_vhd_is_read_without_its_footer();

private:
    // Each test writes its files here under fixed names, overwriting what an earlier row left.
    QTemporaryDir work;
};

// Each row gives a file, the container_kind expected and the name the refusal must contain.
// Dynamic VHDs must be caught from the footer copy at the start alone, from the footer at the end
// alone, or from both.
void ContainerImageTest::containers_are_refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("named");

    const QByteArray dynamic = vhd_footer(3, 1 << 20);
    // A dynamic VHD has its footer at the end and its copy at the start.
    QTest::newRow("dynamic VHD") << container_file(dynamic, dynamic) << int(container_kind::dynamic_vhd) << "dynamic VHD";
    QTest::newRow("dynamic VHD, footer copy only") << container_file(dynamic, QByteArray()) << int(container_kind::dynamic_vhd) << "dynamic VHD";
    QTest::newRow("dynamic VHD, footer only") << container_file(QByteArray(), dynamic) << int(container_kind::dynamic_vhd) << "dynamic VHD";
    const QByteArray differencing = vhd_footer(4, 1 << 20);
    QTest::newRow("differencing VHD") << container_file(differencing, differencing) << int(container_kind::differencing_vhd)
                                      << "differencing VHD";
    QTest::newRow("VMDK") << container_file(QByteArray("KDMV\x01\0\0\0", 8), QByteArray()) << int(container_kind::vmdk) << "VMDK";
    QTest::newRow("VMDK descriptor") << container_file("# Disk DescriptorFile\nversion=1\n", QByteArray()) << int(container_kind::vmdk) << "VMDK";
    QTest::newRow("QCOW2") << container_file(QByteArray("QFI\xfb\0\0\0\x03", 8), QByteArray()) << int(container_kind::qcow) << "QCOW";
    QTest::newRow("E01") << container_file(QByteArray("EVF\x09\x0d\x0a\xff\x00\x01", 9), QByteArray()) << int(container_kind::ewf) << "E01";
    QTest::newRow("VDI") << container_file(vdi_header(), QByteArray()) << int(container_kind::vdi) << "VDI";
    QTest::newRow("DMG") << container_file(QByteArray(), dmg_trailer()) << int(container_kind::dmg) << "DMG";
}

// load_from must fail and leave size 0. The refusal must be exactly the translated
// container_refusal text for that kind, in the LibTidewhistle context, naming the format and
// pointing to a raw image.
void ContainerImageTest::containers_are_refused()
{
    QFETCH(QByteArray, file);
    QFETCH(int, kind);
    QFETCH(QString, named);
    const QString path = work.filePath(QStringLiteral("container.img"));
    QVERIFY(write_file(path, file));
    VDrive drive;
    QVERIFY(!drive.load_from(path));
    QVERIFY2(drive.refused.contains(named), qPrintable(drive.refused));
    QVERIFY2(drive.refused.contains(QLatin1String("not a raw card image")) && drive.refused.contains(QLatin1String("raw")),
             qPrintable(drive.refused));
    QCOMPARE(drive.refused, QCoreApplication::translate("LibTidewhistle", container_refusal(container_kind(kind))));
    QCOMPARE(drive.size, 0);

    // The same bytes behind a card image's own header are that card's.
    const QString plain = work.filePath(QStringLiteral("plain.img"));
    // The second half zeroes the first 16 bytes and overwrites the last 512 with 0x5A. The result
    // must load with no refusal, and the drive size must be the full file length.
    QByteArray card = file;
    card.replace(0, 16, QByteArray(16, '\0'));
    card.replace(card.size() - 512, 512, QByteArray(512, '\x5a'));
    QVERIFY(write_file(plain, card));
    VDrive raw;
    QVERIFY(raw.load_from(plain));
    QVERIFY(raw.refused.isEmpty());
    QCOMPARE(raw.size, card.size());
}

void ContainerImageTest::a_fixed_vhd_is_read_without_its_footer()
{
    // The sink counts end notices; the run below must give exactly one.
    EndCountingSink sink;
    set_quick_options();
    clear_recovery_hooks();
    test_support::CardImageBuilder card;
    // A 32 MiB FAT16 card with an MBR and two pictures of different sizes.
    card.set_size(32 << 20).set_fat(16).set_mbr(2048);
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture(1, QSize(320, 240)));
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), picture(2, QSize(480, 360)));
    const QString path = work.filePath(QStringLiteral("card.vhd"));
    const test_support::CardImageResult built = card.build(path);
    QVERIFY2(built.ok(), qPrintable(built.error));
    // The built card alone, measured before the footer is appended.
    const qint64 raw_size = QFileInfo(path).size();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::Append));
        // A fixed-disk footer (type 2) follows the raw sectors and gives raw_size as the disk's
        // size.
        QCOMPARE(f.write(vhd_footer(2, raw_size)), 512);
    }

    VDrive drive;
    QVERIFY2(drive.load_from(path), qPrintable(drive.refused));
    // The drive is the card without the 512-byte footer.
    QCOMPARE(drive.size, raw_size);

    // The input opened through the fixture must report the same size, since the recovery reads
    // from it.
    InputImage opened(path);
    QVERIFY(opened.ok());
    QCOMPARE(wio_getsize(input, true, 0), raw_size);
    // input_size is the drive size, footer excluded, before the recovery runs.
    input_size = drive.size;
    run_recovery(path);
    QCOMPARE(sink.ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    // Both files must be found at their paths with the exact bytes the builder stored.
    for (const QString& name : {QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), QStringLiteral("DCIM/100TEST/IMG_0002.JPG")}) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path == name; });
        QVERIFY2(it != files.end(), qPrintable(name));
        QVERIFY(node_bytes(it->node) == card.contents(name));
    }
    // Hooks and volume state are global; they are cleared so later tests start clean.
    clear_recovery_hooks();
    reset_volume();
}

QTEST_GUILESS_MAIN(ContainerImageTest)
#include "test_container_image.moc"
