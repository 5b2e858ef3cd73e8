#pragma once
// The drives offered to the user: every storage medium of the machine, and
// card images loaded as drives.

#include <QIcon>
#include <QList>
#include <QMetaType>
#include <QString>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct MountEntry;

// One medium as the media registry reports it.
struct diskinfo_t {
    std::string bsd_name; // device name: "sdb", "sdb1"
    std::string content;  // partition type text: "DOS_FAT_32"
    bool ejectable = false;
    std::int64_t size = 0;
};

// Smallest medium worth listing.
constexpr std::int64_t MIN_DRIVE_SIZE = 3072000;

class VDrive {
public:
    enum Kind : std::int32_t { NoDrive = 0, LogicalDrive = 1, PhysicalDrive = 2, ImageDrive = 3 };

    VDrive() = default;
    // A drive from a medium and the mount entry of its disk (may be null).
    VDrive(const diskinfo_t& disk, const MountEntry* mount);

    QString name;        // device name, or the file path of an image
    QString content;     // partition type text; empty for images
    QString mount_point; // empty when not mounted
    std::int32_t kind = NoDrive;
    bool ejectable = false;
    QString file_system; // "FAT32"..., the mounted type upper-cased, or empty
    qint64 size = 0;

    // Shown for card images; set at start-up.
    static QIcon file_icon;

    // Becomes the drive `text` names: an image file's path, or a device
    // name or content text (any case, "/dev/" optional). A disk image
    // container is refused: false, with the reason in `refused`.
    bool load_from(const QString& text);
    // Why the file last loaded is no card image to read (translated); empty
    // otherwise.
    QString refused;
    // Opens the drive (read-only for images whatever is asked); -1 on failure.
    int open(bool write) const;
    QString nice_name() const;
    QIcon icon() const;
    QString str_size() const;
    // Unmounts every mounted file system of the drive's disk; false when
    // nothing was mounted or one would not unmount.
    bool unmount() const;
    // Where test-mode logs of an image go: its path and "_".
    QString log_prefix() const;

    static QString fat_type_str(const QString& content);
    static bool is_fat_str(const QString& text);
    bool is_analyzable_fs() const;
};

class VDriveList : public QList<VDrive> {
public:
    // Rebuilds the list from the media registry and the mount table.
    void fill(bool physical, bool ejectable_only, bool analyzable_only);
    // Row to preselect: the first ejectable FAT drive, else the first
    // ejectable drive without a file system, else -1.
    int first_analyzable() const;
};

// Fills `list` from the media registry; 0 on success. `flags` bit 0x2 keeps
// ejectable media, bit 0x4 keeps small media.
int get_disklist(std::vector<diskinfo_t>& list, int flags);
// The whole disk of a device name ("sdb1" gives "sdb"; a "/dev/" prefix is kept).
QString whole_disk_name(const QString& name);
// The first mount entry of any medium on the device's disk.
std::optional<MountEntry> find_mount_info(const QString& device);

std::ostream& operator<<(std::ostream& out, const VDrive& drive);
std::ostream& operator<<(std::ostream& out, const VDriveList& list);

Q_DECLARE_METATYPE(VDrive)
