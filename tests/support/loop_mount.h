#pragma once
// Real loop mounts of small ext4 images made at test time, for the tests that
// must see a card image's file system mounted the way a user would mount it.
// A LoopMount unmounts and detaches everything it made when it goes, however
// the test ends; where the machine allows no loop mounts (not root, no
// /dev/loop-control, a refused mount) it says why, for the test to skip.

#include <QString>
#include <QtGlobal>

namespace test_support {

// Writes an image of `size` bytes holding an ext4 file system: the whole
// image, or, with `partition_table`, one partition from 1 MiB to the end
// under an MBR partition table. Empty on success, else why not.
QString make_ext4_image(const QString& path, qint64 size, bool partition_table = false);

class LoopMount {
public:
    enum class Layout {
        Whole,            // the image's own file system
        Partitioned,      // a partition (the first unless told) through loopNpN (losetup -P)
        PartitionOffset,  // its first partition through a loop at 1 MiB (mount -o offset)
    };

    // Attaches `image` to a free loop device and mounts its file system at
    // `folder` (with Partitioned, that of partition number `partition`).
    LoopMount(const QString& image, const QString& folder, Layout layout = Layout::Whole, int partition = 1);
    ~LoopMount();
    LoopMount(const LoopMount&) = delete;
    LoopMount& operator=(const LoopMount&) = delete;

    bool mounted() const { return is_mounted; }
    // Why nothing is mounted; empty when it is.
    QString skip_reason() const { return reason; }
    // The loop device ("/dev/loop3") and the device mounted ("/dev/loop3p1").
    QString loop_device() const { return loop; }
    QString mounted_device() const { return device; }

private:
    void release();

    QString folder;
    QString loop;
    QString device;
    QString reason;
    bool partitions_added = false;
    bool is_mounted = false;
};

// Where the partition of a partitioned test image starts.
constexpr qint64 ext4_partition_offset = 1 << 20;

} // namespace test_support
