#pragma once
// Real loop mounts of small ext4 and btrfs images made at test time, and
// overlays, for the tests that must see a card image's file system mounted
// the way a user would mount it. A LoopMount (LoopDevice, OverlayMount)
// unmounts and detaches everything it made when it goes, however the test
// ends; where the machine allows no loop mounts (not root, no
// /dev/loop-control, a refused mount, no mkfs.btrfs) it says why, for the
// test to skip.

#include <QString>
#include <QtGlobal>

namespace test_support {

// Writes an image of `size` bytes holding an ext4 file system: the whole
// image, or, with `partition_table`, one partition from 1 MiB to the end
// under an MBR partition table. Empty on success, else why not.
QString make_ext4_image(const QString& path, qint64 size, bool partition_table = false);
// Writes an image of `size` bytes (16 MiB at least) holding a btrfs file
// system. Empty on success, else why not.
QString make_btrfs_image(const QString& path, qint64 size);

class LoopMount {
public:
    enum class Layout {
        Whole,            // the image's own file system
        Partitioned,      // a partition (the first unless told) through loopNpN (losetup -P)
        PartitionOffset,  // its first partition through a loop at 1 MiB (mount -o offset)
    };

    // Attaches `image` to a free loop device and mounts its file system
    // (`type`: "ext4", "btrfs"; with Partitioned, that of partition number
    // `partition`) at `folder`, without access times, so that reading files
    // there writes nothing.
    LoopMount(const QString& image, const QString& folder, Layout layout = Layout::Whole,
              const QString& type = QStringLiteral("ext4"), int partition = 1);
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

// A file attached to a free loop device, not mounted: a card made of a file.
class LoopDevice {
public:
    explicit LoopDevice(const QString& file);
    ~LoopDevice();
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;

    bool attached() const { return !loop.isEmpty(); }
    QString skip_reason() const { return reason; }
    // "/dev/loop3"; empty when not attached.
    QString device() const { return loop; }

private:
    QString loop;
    QString reason;
};

// An overlay of `lower` and `upper` (with `work` beside it on the upper's
// file system) mounted at `folder`.
class OverlayMount {
public:
    OverlayMount(const QString& lower, const QString& upper, const QString& work, const QString& folder);
    ~OverlayMount();
    OverlayMount(const OverlayMount&) = delete;
    OverlayMount& operator=(const OverlayMount&) = delete;

    bool mounted() const { return is_mounted; }
    QString skip_reason() const { return reason; }

private:
    QByteArray folder;
    QString reason;
    bool is_mounted = false;
};

// Where the partition of a partitioned test image starts.
constexpr qint64 ext4_partition_offset = 1 << 20;

} // namespace test_support
