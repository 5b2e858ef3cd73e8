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

} // namespace test_support
