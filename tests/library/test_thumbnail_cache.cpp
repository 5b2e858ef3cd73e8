// The thumbnail cache: keys, eviction, the test-mode retry, bounded memory.

#include "engine/core/shared_state.h"
#include "engine/fat/fat_type.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/recovery/scan_pictures.h"
#include "library/thumbnail_cache.h"

#include <QtTest>

#include <cstring>
#include <thread>

namespace {

// Every node gets the same name, so only fat_copy, first cluster, size, attribute and volume tell
// nodes apart.
dir_t node(int fat_copy, int cluster, std::uint32_t size, std::uint8_t attr = ATTR_ARCHIVE)
{
    direntry_t e{};
    std::memcpy(e.name, "IMG_0001JPG", 11);
    e.attr = attr;
    e.set_fat(cluster);
    e.set_size(size);
    dir_t d{lfn_t(e, "")};
    d.fat_copy = fat_copy;
    return d;
}

QImage picture(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

} // namespace

class ThumbnailCacheTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void keys_data();
    void keys();
    void equal_keys_share_an_entry();
    void the_same_clusters_of_two_volumes_are_two_entries();
    void keys_of_two_volumes_of_different_fat_types();
    void scanned_pictures_are_keyed_by_their_volume();
    void least_recently_used_goes_first();
    void types_without_an_entry();
    void failed_entries_hold_no_image();
    void stored_images_are_copies();
    void test_mode_retries_empty_files();
    void memory_stays_within_the_budget();
    void a_moved_entry_is_held_once();
    void readers_and_writers_at_once();
};

void ThumbnailCacheTest::init()
{
    // The tests change these globals, so each test starts from FAT32, rendering on and test mode
    // off.
    fattype = FAT32;
    render_thumbnails = true;
    test_mode = false;
}

void ThumbnailCacheTest::keys_data()
{
    QTest::addColumn<int>("copy");
    QTest::addColumn<int>("cluster");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("key");
    // Keys are copy:cluster:size in upper-case hex: 419 is 1A3 and 12032 is 2F00.
    QTest::newRow("chained") << 0 << 419 << 12032 << "0:1A3:2F00";
    // A copy of -1 appears as FFFFFFFF, its unsigned 32-bit form.
    QTest::newRow("contiguous") << -1 << 2 << 0 << "FFFFFFFF:2:0";
    // A cluster beyond 16 bits keeps all its digits under FAT32.
    QTest::newRow("second copy, large cluster") << 1 << 0x0ABCDEF1 << 0x7FFFFFFF << "1:ABCDEF1:7FFFFFFF";
}

void ThumbnailCacheTest::keys()
{
    QFETCH(int, copy);
    QFETCH(int, cluster);
    QFETCH(int, size);
    QFETCH(QString, key);
    const dir_t n = node(copy, cluster, static_cast<std::uint32_t>(size));
    QCOMPARE(MutexedMetadatas::calc_dir_id(&n), key);
}

void ThumbnailCacheTest::equal_keys_share_an_entry()
{
    MutexedMetadatas cache;
    const dir_t a = node(0, 100, 5000);
    const dir_t b = node(0, 100, 5000);
    // The entry is stored through a and found through b, an equal but separate node, so lookups go
    // by key, not by node address.
    cache.add_thumbnail(&a, picture(8, 8, Qt::green));
    QVERIFY(cache.exists(&b));
    QCOMPARE(cache.thumbnail(&b).pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(cache.thumbtype(&b), Rendered);
}

// On a card of several volumes the same clusters of another volume hold
// another picture.
void ThumbnailCacheTest::the_same_clusters_of_two_volumes_are_two_entries()
{
    MutexedMetadatas cache;
    const dir_t first = node(0, 100, 5000);
    dir_t second = node(0, 100, 5000);
    // volume takes part in the key: the same copy, cluster and size on volume 1 is another entry.
    second.volume = 1;
    cache.add_thumbnail(&first, picture(8, 8, Qt::green));
    QVERIFY(!cache.exists(&second));
    cache.add_thumbnail(&second, picture(8, 8, Qt::blue));
    QCOMPARE(cache.thumbnail(&first).pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(cache.thumbnail(&second).pixelColor(1, 1), QColor(Qt::blue));
}

// A FAT32 volume's file at a cluster from 65,536 on keeps its key, and its
// thumbnail, once a FAT16 volume after it is analysed: its first cluster is
// read as its own volume reads it, by the cache and by the volume runs alike.
void ThumbnailCacheTest::keys_of_two_volumes_of_different_fat_types()
{
    MutexedMetadatas cache;
    // 0x12345 does not fit in 16 bits, and 5000 bytes is 1388 in hex.
    fattype = FAT32;
    const dir_t first = node(0, 0x12345, 5000);
    const QString first_key = MutexedMetadatas::calc_dir_id(&first);
    QCOMPARE(first_key, QStringLiteral("0:12345:1388"));
    // The chain identity is captured under FAT32 to compare after the global switches to FAT16.
    const chain_key first_identity = chain_identity(first);
    cache.add_thumbnail(&first, picture(8, 8, Qt::green));

    // The second volume, FAT16, is analysed: its file at cluster 0x2345.
    fattype = FAT16;
    // With fattype now FAT16, the first node's key and chain identity must still show 0x12345,
    // while the second node reads 0x2345.
    dir_t second = node(0, 0x2345, 5000);
    second.volume = 1;
    const dir_t copy_of_first = first;
    QCOMPARE(MutexedMetadatas::calc_dir_id(&first), first_key);
    QCOMPARE(MutexedMetadatas::calc_dir_id(&copy_of_first), first_key);
    QVERIFY(chain_identity(first) == first_identity);
    QCOMPARE(std::get<1>(chain_identity(first)), 0x12345u);
    QCOMPARE(std::get<1>(chain_identity(second)), 0x2345u);
    QVERIFY(cache.exists(&first));
    QCOMPARE(cache.thumbnail(&copy_of_first).pixelColor(1, 1), QColor(Qt::green));
    QVERIFY(!cache.exists(&second));
    cache.add_thumbnail(&second, picture(8, 8, Qt::blue));
    QCOMPARE(cache.thumbnail(&first).pixelColor(1, 1), QColor(Qt::green));
    QCOMPARE(cache.thumbnail(&second).pixelColor(1, 1), QColor(Qt::blue));
    // The global is put back, as init also does, for the tests that follow.
    fattype = FAT32;
}

// A picture the scan reads on the second volume is keyed as that volume's:
// its thumbnail is the second volume's file's, never the first's.
void ThumbnailCacheTest::scanned_pictures_are_keyed_by_their_volume()
{
    // The hook records each node the scan hands over.
    std::vector<dir_t> handed;
    recovery_hooks_t hooks;
    hooks.scanned_picture = [&handed](const dir_t& n, std::shared_ptr<std::vector<unsigned char>>) { handed.push_back(n); };
    set_recovery_hooks(hooks);
    forget_scanned_thumbnails();
    fattype = FAT16;
    // The held volume is set to 1 before the scan runs, and the handed node must carry volume 1.
    set_held_volume(1);
    {
        // A picture starting at cluster 100 with 5000 bytes of filler, matching node(0, 100, 5000)
        // below.
        scan_picture_t scanned;
        scanned.start(100);
        const std::vector<unsigned char> bytes(5000, 0x55);
        scanned.add(bytes.data(), bytes.size());
        scanned.hand_over(5000);
    }
    // The held volume and hooks are put back before any check, so a failing check does not leave
    // them set.
    set_held_volume(0);
    clear_recovery_hooks();
    QCOMPARE(handed.size(), std::size_t(1));
    QCOMPARE(int(handed.front().volume), 1);
    // Marks the handed node as thumbnailed; the lookups below must find it only for the volume-1
    // node.
    note_scanned_thumbnail(handed.front());

    const dir_t on_first = node(0, 100, 5000);
    dir_t on_second = node(0, 100, 5000);
    on_second.volume = 1;
    QVERIFY(!scanned_thumbnail_made(on_first));
    QVERIFY(scanned_thumbnail_made(on_second));
    QCOMPARE(MutexedMetadatas::calc_dir_id(&handed.front()), MutexedMetadatas::calc_dir_id(&on_second));
    forget_scanned_thumbnails();
    fattype = FAT32;
}

void ThumbnailCacheTest::least_recently_used_goes_first()
{
    MutexedMetadatas cache;
    std::vector<dir_t> nodes;
    // max_entries + 2 nodes on clusters from 2 upward; the first max_entries of them fill the
    // cache exactly.
    for (int i = 0; i < MutexedMetadatas::max_entries + 2; ++i)
        nodes.push_back(node(0, 2 + i, 100));
    for (int i = 0; i < MutexedMetadatas::max_entries; ++i)
        cache.add_thumbtype(&nodes[size_t(i)], RenderFailed);
    // A lookup of the oldest keeps it; the second oldest goes instead.
    QCOMPARE(cache.thumbtype(&nodes[0]), RenderFailed);
    // The cache is full, so adding one evicts the least recently used entry: nodes[1], because the
    // thumbtype lookup made nodes[0] the newest.
    cache.add_thumbtype(&nodes[size_t(MutexedMetadatas::max_entries)], RenderFailed);
    QVERIFY(cache.exists(&nodes[0]));
    QVERIFY(!cache.exists(&nodes[1]));
    // exists() alone does not count as a use.
    cache.add_thumbtype(&nodes[size_t(MutexedMetadatas::max_entries + 1)], RenderFailed);
    QVERIFY(!cache.exists(&nodes[2]));
    // The count never rises above max_entries.
    QCOMPARE(cache.count(), MutexedMetadatas::max_entries);
    // A discarded file is pending again.
    QCOMPARE(cache.thumbtype(&nodes[1]), NotRendered);
}

void ThumbnailCacheTest::types_without_an_entry()
{
    MutexedMetadatas cache;
    const dir_t file = node(0, 10, 10);
    const dir_t folder = node(0, 11, 0, ATTR_DIRECTORY);
    // With no entry a file is pending, while a folder or the root reads as failed; with rendering
    // off, a file reads as failed too.
    QCOMPARE(cache.thumbtype(&file), NotRendered);
    QCOMPARE(cache.thumbtype(&folder), RenderFailed);
    QCOMPARE(cache.thumbtype(&root), RenderFailed);
    render_thumbnails = false;
    QCOMPARE(cache.thumbtype(&file), RenderFailed);
}

void ThumbnailCacheTest::failed_entries_hold_no_image()
{
    MutexedMetadatas cache;
    const dir_t file = node(0, 10, 10);
    // An entry can hold a type without an image; thumbnail() then returns a null image.
    cache.add_thumbtype(&file, EmbeddedIgnored);
    QVERIFY(cache.thumbnail(&file).isNull());
    QCOMPARE(cache.thumbtype(&file), EmbeddedIgnored);
    // A later rendering replaces the entry.
    cache.add_thumbnail(&file, picture(4, 4, Qt::blue));
    QCOMPARE(cache.thumbtype(&file), Rendered);
    QCOMPARE(cache.count(), 1);
}

void ThumbnailCacheTest::stored_images_are_copies()
{
    MutexedMetadatas cache;
    const dir_t file = node(0, 10, 10);
    QImage mine = picture(4, 4, Qt::red);
    const QImage reported = cache.add_thumbnail(&file, mine);
    // The caller's image is repainted after the add, but the cached one stays red.
    mine.fill(Qt::black);
    QCOMPARE(cache.thumbnail(&file).pixelColor(0, 0), QColor(Qt::red));
    // What was reported stays valid after the entry is gone.
    cache.clear();
    // The image returned by add_thumbnail survives clear(), while a lookup then gives a null
    // image.
    QCOMPARE(reported.pixelColor(0, 0), QColor(Qt::red));
    QVERIFY(cache.thumbnail(&file).isNull());
}

void ThumbnailCacheTest::test_mode_retries_empty_files()
{
    MutexedMetadatas cache;
    test_mode = true;
    const dir_t empty = node(0, 10, 0);
    const dir_t empty_with_image = node(0, 11, 0);
    const dir_t full = node(0, 12, 10);
    // In test mode a failed size-0 file is not kept, while a size-0 file with an image and a
    // failed non-empty file are kept.
    cache.add_thumbtype(&empty, RenderFailed);
    cache.add_thumbnail(&empty_with_image, picture(2, 2, Qt::white));
    cache.add_thumbtype(&full, RenderFailed);
    QVERIFY(!cache.exists(&empty));
    QCOMPARE(cache.count(), 2); // the failed empty file was forgotten
    QVERIFY(cache.exists(&empty_with_image));
    QVERIFY(cache.exists(&full));
    test_mode = false;
    // Out of test mode the same failure is stored.
    cache.add_thumbtype(&empty, RenderFailed);
    QVERIFY(cache.exists(&empty));
}

void ThumbnailCacheTest::memory_stays_within_the_budget()
{
    const qint64 one = picture(400, 300, Qt::gray).sizeInBytes();
    // The budget is 10 images of 400 x 300 RGB32 at 480000 bytes each, so 4800000 bytes.
    MutexedMetadatas cache(10 * one);
    std::vector<dir_t> nodes;
    for (int i = 0; i < 50; ++i)
        nodes.push_back(node(0, 2 + i, 1000));
    // Adding 50 such images evicts the oldest until the bytes fit: the last 10 remain and the
    // first is gone.
    for (auto& n : nodes)
        cache.add_thumbnail(&n, picture(400, 300, Qt::gray));
    QVERIFY(cache.bytes_held() <= 10 * one);
    QCOMPARE(cache.count(), 10);
    QVERIFY(cache.exists(&nodes.back()));
    QVERIFY(!cache.exists(&nodes.front()));
}

// The thumbnail the card scan made for a picture goes to the file registered
// for it: every entry handed on so stays in a budget made for them all.
void ThumbnailCacheTest::a_moved_entry_is_held_once()
{
    const qint64 one = picture(400, 300, Qt::gray).sizeInBytes();
    // The budget is exactly four images, so any double counting during the moves would evict an
    // entry.
    MutexedMetadatas cache(4 * one);
    std::vector<dir_t> scanned;
    std::vector<dir_t> files;
    for (int i = 0; i < 4; ++i) {
        scanned.push_back(node(0, 2 + i, 1000));
        // Each file node has its scanned twin's cluster and size but copy -1, so its key differs.
        files.push_back(node(-1, 2 + i, 1000));
        // Red levels of 0, 60, 120 and 180 tell the four images apart.
        cache.add_thumbnail(&scanned.back(), picture(400, 300, QColor(i * 60, 0, 0)));
    }
    for (int i = 0; i < 4; ++i)
        QVERIFY(cache.move_entry(&scanned[i], &files[i]));
    QCOMPARE(cache.count(), 4);
    QCOMPARE(cache.bytes_held(), 4 * one);
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!cache.exists(&scanned[i]));
        QCOMPARE(cache.thumbtype(&files[i]), Rendered);
        QCOMPARE(cache.thumbnail(&files[i]).pixelColor(0, 0), QColor(i * 60, 0, 0));
    }
    // Moving from a key with no entry returns false.
    QVERIFY(!cache.move_entry(&scanned[0], &files[0]));
    cache.add_thumbtype(&scanned[0], EmbeddedIgnored);
    // A moved entry keeps its type, here one without an image, and takes the place of what
    // files[1] held.
    QVERIFY(cache.move_entry(&scanned[0], &files[1]));
    QCOMPARE(cache.thumbtype(&files[1]), EmbeddedIgnored);
}

void ThumbnailCacheTest::readers_and_writers_at_once()
{
    MutexedMetadatas cache;
    std::vector<dir_t> nodes;
    for (int i = 0; i < 800; ++i)
        nodes.push_back(node(0, 2 + i, 100));
    // The writer adds 800 entries while this thread reads them; the final count equal to
    // max_entries shows eviction kept its bound under concurrent reads.
    std::thread writer([&] {
        for (auto& n : nodes)
            cache.add_thumbnail(&n, picture(16, 16, Qt::yellow));
    });
    int seen = 0;
    for (int round = 0; round < 5; ++round)
        for (auto& n : nodes)
            seen += cache.thumbnail(&n).isNull() ? 0 : 1;
    writer.join();
    QVERIFY(seen >= 0);
    QCOMPARE(cache.count(), MutexedMetadatas::max_entries);
}

QTEST_GUILESS_MAIN(ThumbnailCacheTest)
#include "test_thumbnail_cache.moc"
