#pragma once
// Builds FAT12/16/32 card images at test time through
// tests/fixtures/make_card_image.sh (mkfs.fat, sfdisk and mtools; no root):
//
//   test_support::CardImageBuilder card;
//   card.set_size(20 << 20).set_fat(16).set_mbr(63)
//       .add_jpeg("DCIM/100TEST/IMG_0001.JPG", QSize(640, 480))
//       .add_file("NOTES.TXT", "hello")
//       .delete_file("NOTES.TXT");
//   const test_support::CardImageResult image = card.build();
//   QVERIFY2(image.ok(), qPrintable(image.error));
//
// Paths on the card are '/'-separated; missing folders are made. Actions run
// in the order they were added. Staged files, and the image unless build()
// gets a path, live in the builder's temporary folder and go with the builder.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace test_support {

struct CardImageResult {
    QString path;  // the image file, when it was built
    QString error; // what went wrong, otherwise
    bool ok() const { return error.isEmpty(); }
};

class CardImageBuilder {
public:
    CardImageBuilder();

    // Defaults: 2 MiB, FAT12, mkfs.fat's cluster size, no partition table,
    // no label.
    CardImageBuilder& set_size(qint64 bytes);
    CardImageBuilder& set_fat(int bits);                     // 12, 16 or 32
    CardImageBuilder& set_sectors_per_cluster(int count);    // 0: mkfs.fat's choice
    CardImageBuilder& set_mbr(int start_sector = 2048);      // 63 or 2048; 0: none
    CardImageBuilder& set_partition_type(int type);          // -1: by the FAT type
    CardImageBuilder& set_label(const QString& label);

    CardImageBuilder& add_file(const QString& card_path, const QByteArray& bytes);
    // A file of `size` zero bytes, staged sparse: a large file whose bytes a
    // test writes into the built image itself (contents() gives nothing).
    CardImageBuilder& add_sparse_file(const QString& card_path, qint64 size);
    // A picture of `size` (a gradient under a checker pattern that `seed`
    // shifts), saved by Qt as a JPEG file.
    CardImageBuilder& add_jpeg(const QString& card_path, QSize size, int seed = 0,
                               int quality = 90);
    CardImageBuilder& make_folder(const QString& card_path);
    // Flags as mattrib takes them: "+h", "+r-a", ...
    CardImageBuilder& set_attributes(const QString& card_path, const QString& flags);
    CardImageBuilder& delete_file(const QString& card_path);
    CardImageBuilder& delete_tree(const QString& card_path);

    // The bytes last added at `card_path` (deleted since or not); empty when
    // nothing was. Names compare without regard to case, as on FAT.
    QByteArray contents(const QString& card_path) const;
    // Byte offset of the volume in the image: the partition start, or 0.
    qint64 partition_offset() const;

    // The script's arguments for an image at `output`.
    QStringList arguments(const QString& output) const;
    // Runs the script. Without `output` the image goes into the builder's
    // temporary folder under a new name each time.
    CardImageResult build(const QString& output = QString());

    // The script, found through TW_FIXTURES or TW_SOURCE_DIR (set for every
    // test by tw_add_test); empty with `error` set when neither leads to it.
    static QString script_path(QString* error = nullptr);
    static QImage make_picture(QSize size, int seed);
    // Writes `count` JPEG pictures straight into the data area of the FAT
    // volume at `volume_offset` of a built image (on FAT32 after the root
    // folder's cluster), each from the start of a cluster, listed in no
    // folder: the signature scan finds them as a camera card holds pictures
    // after a quick format. The image must hold no files where they go. Returns an error text, empty on success.
    static QString write_unlisted_pictures(const QString& image, qint64 volume_offset, int count, QSize size,
                                           int quality = 60);

private:
    QString stage_path(const QString& suffix);
    void note_error(const QString& text);
    static QString key(const QString& card_path);

    QTemporaryDir work;
    qint64 size = 2 << 20;
    int fat = 12;
    int sectors_per_cluster = 0;
    int mbr_start = 0;
    int partition_type = -1;
    QString label;
    QStringList actions; // script arguments, in order
    QHash<QString, QByteArray> written;
    QString first_error; // from an add that failed; build() reports it
    int staged = 0;
    int images = 0;
};

} // namespace test_support
