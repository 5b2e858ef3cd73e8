#pragma once
// A machine made of files for tests of the drive lists: a sysfs tree, udev's
// database, the mount table and the swap list of our own, installed in place
// of the system's.

#include "platform/media_registry.h"
#include "platform/mount_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace test_support {

// A machine made of files: sysfs entries are folders under their bus's
// place in the device tree, linked from class/block as the kernel does.
class FakeMachine {
public:
    explicit FakeMachine(const QString& root) : root(root)
    {
        QDir().mkpath(root + QStringLiteral("/sys/class/block"));
        QDir().mkpath(root + QStringLiteral("/udev"));
    }

    void disk(const QString& name, const QString& bus_path, qint64 sectors, bool removable, int major, int minor,
              const QStringList& udev = {})
    {
        const QString folder = root + QStringLiteral("/sys/devices/") + bus_path + QStringLiteral("/block/") + name;
        add(name, folder, sectors, major, minor, udev);
        write(folder + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
        disk_folders.insert(name, folder);
    }

    void partition(const QString& disk_name, const QString& name, qint64 sectors, int major, int minor,
                   const QStringList& udev = {})
    {
        const QString folder = disk_folders.value(disk_name) + QLatin1Char('/') + name;
        add(name, folder, sectors, major, minor, udev);
        write(folder + QStringLiteral("/partition"), "1\n");
    }

    void slave(const QString& name, const QString& below)
    {
        const QString folder = disk_folders.value(name) + QStringLiteral("/slaves/") + below;
        QDir().mkpath(folder);
    }

    // Attaches the loop disk `name` to `backing_file`, as sysfs shows it.
    void loop(const QString& name, const QString& backing_file)
    {
        write(disk_folders.value(name) + QStringLiteral("/loop/backing_file"), QFile::encodeName(backing_file) + "\n");
    }

    void mounts(const QStringList& lines) { write(root + QStringLiteral("/mountinfo"), lines.join('\n').toUtf8() + "\n"); }
    void swaps(const QStringList& lines)
    {
        write(root + QStringLiteral("/swaps"),
              ("Filename\tType\tSize\tUsed\tPriority\n" + lines.join('\n') + '\n').toUtf8());
    }

    void install() const
    {
        set_sysfs_root(root + QStringLiteral("/sys"));
        set_udev_data_folder(root + QStringLiteral("/udev"));
        set_mount_table_path(root + QStringLiteral("/mountinfo"));
        set_swaps_path(root + QStringLiteral("/swaps"));
    }

    static void uninstall()
    {
        set_sysfs_root({});
        set_udev_data_folder({});
        set_mount_table_path({});
        set_swaps_path({});
    }

private:
    void add(const QString& name, const QString& folder, qint64 sectors, int major, int minor, const QStringList& udev)
    {
        QDir().mkpath(folder);
        write(folder + QStringLiteral("/size"), QByteArray::number(sectors) + "\n");
        write(folder + QStringLiteral("/dev"), QStringLiteral("%1:%2\n").arg(major).arg(minor).toUtf8());
        QFile::link(folder, root + QStringLiteral("/sys/class/block/") + name);
        QStringList lines;
        for (const QString& property : udev)
            lines.append(QStringLiteral("E:") + property);
        write(QStringLiteral("%1/udev/b%2:%3").arg(root).arg(major).arg(minor), lines.join('\n').toUtf8() + "\n");
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QString root;
    QHash<QString, QString> disk_folders;
};

inline QString mountinfo(int id, const QString& numbers, const QString& point, const QString& type, const QString& source)
{
    return QStringLiteral("%1 1 %2 / %3 rw,relatime shared:%1 - %4 %5 rw").arg(id).arg(numbers, point, type, source);
}

// A folder's name as an overlay's option shows it in the mount table: a '\'
// before a ',' or '\' (and ':' in a lower folder) by the overlay, then the
// table's own octal escapes of blanks, tabs, line ends and backslashes.
inline QString overlay_option_folder(const QString& folder, bool lower = false)
{
    QString text;
    for (const QChar c : folder) {
        if (c == QLatin1Char(',') || c == QLatin1Char('\\') || (lower && c == QLatin1Char(':')))
            text += QLatin1Char('\\');
        text += c;
    }
    QString table;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\\')
            || c == QLatin1Char(','))
            table += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        else
            table += c;
    }
    return table;
}

// A live system started from a USB stick, as live-boot mounts it: "/" is an
// overlay whose lower folder is the root file system's image (a squashfs
// through the loop device loop96, over the image file on the stick's
// partition sdq1, mounted at /run/live/medium). A folder under /dev/shm
// stands for the squashfs (loop96 gets its file system's numbers), a file
// under `base` for the image on the stick (sdq1 gets those numbers): two
// real file systems, where the machine has them.
class LiveSystem {
public:
    LiveSystem(FakeMachine& machine, const QString& base) : shm(QStringLiteral("/dev/shm/tw-XXXXXX"))
    {
        const QString root_folder = QFileInfo(shm.path()).canonicalFilePath() + QStringLiteral("/rootfs");
        const QString image = base + QStringLiteral("/live/filesystem.squashfs");
        QDir().mkpath(root_folder);
        QDir().mkpath(base + QStringLiteral("/live"));
        QFile file(image);
        if (!shm.isValid() || !file.open(QIODevice::WriteOnly) || !file.resize(4096))
            return;
        file.close();
        struct stat root;
        if (::stat(QFile::encodeName(root_folder).constData(), &root) != 0
            || ::stat(QFile::encodeName(image).constData(), &stick) != 0 || root.st_dev == stick.st_dev)
            return;
        const int root_major = int(major(root.st_dev));
        const int root_minor = int(minor(root.st_dev));
        machine.disk(QStringLiteral("loop96"), QStringLiteral("virtual"), 4194304, false, root_major, root_minor,
                     {QStringLiteral("ID_FS_TYPE=squashfs")});
        machine.loop(QStringLiteral("loop96"), image);
        machine.disk(QStringLiteral("sdq"),
                     QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-4/2-4:1.0/host9/target9:0:0/9:0:0:0"), 15728640,
                     true, other_major(), 200);
        machine.partition(QStringLiteral("sdq"), QStringLiteral("sdq1"), 15726592, int(major(stick.st_dev)),
                          int(minor(stick.st_dev)), {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
        mounts = {QStringLiteral("20 1 0:31 / / rw,noatime shared:1 - overlay overlay rw,lowerdir=%1,"
                                 "upperdir=/run/live/overlay/rw,workdir=/run/live/overlay/work")
                      .arg(overlay_option_folder(root_folder, true)),
                  mountinfo(21, QStringLiteral("%1:%2").arg(major(stick.st_dev)).arg(minor(stick.st_dev)),
                            QStringLiteral("/run/live/medium"), QStringLiteral("vfat"), QStringLiteral("/dev/sdq1")),
                  mountinfo(22, QStringLiteral("%1:%2").arg(root_major).arg(root_minor),
                            QStringLiteral("/run/live/rootfs/filesystem.squashfs"), QStringLiteral("squashfs"),
                            QStringLiteral("/dev/loop96"))};
    }

    // Empty where the machine has no second file system to stand for the
    // squashfs (the test skips).
    QStringList mounts;

    // A major number no medium of the live system has.
    int other_major() const { return int(major(stick.st_dev)) == 250 ? 251 : 250; }

private:
    QTemporaryDir shm;
    struct stat stick = {};
};

} // namespace test_support
