#include "platform/loop_backing.h"

#include "platform/media_registry.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

namespace {

enum class Asked { Known, Detached, Unknown };

// LOOP_GET_STATUS64 on the device node: the numbers of the open backing file.
Asked ask_kernel(const QString& name, dev_t expected, LoopBacking* backing)
{
    const QByteArray node = QFile::encodeName(QStringLiteral("/dev/") + name);
    // Reading the status writes nothing; a node of another device (a test's
    // made-up sysfs, a container's own /dev) is not asked.
    const int fd = ::open(node.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Asked::Unknown;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISBLK(info.st_mode) || info.st_rdev != expected) {
        ::close(fd);
        return Asked::Unknown;
    }
    struct loop_info64 status = {};
    const int result = ioctl(fd, LOOP_GET_STATUS64, &status);
    const int error = errno;
    ::close(fd);
    if (result != 0)
        return error == ENXIO ? Asked::Detached : Asked::Unknown;
    backing->device = decode_kernel_dev(status.lo_device);
    backing->inode = static_cast<ino_t>(status.lo_inode);
    backing->rdev = decode_kernel_dev(status.lo_rdevice);
    return Asked::Known;
}

} // namespace

dev_t decode_kernel_dev(quint64 encoded)
{
    const unsigned int major_number = static_cast<unsigned int>((encoded >> 8) & 0xfff);
    const unsigned int minor_number = static_cast<unsigned int>((encoded & 0xff) | ((encoded >> 12) & 0xfff00));
    return makedev(major_number, minor_number);
}

std::optional<LoopBacking> loop_backing(const QString& name, int major_number, int minor_number)
{
    // sysfs shows the loop attributes of an attached loop device only.
    const QString attributes = sysfs_root() + QStringLiteral("/class/block/") + name + QStringLiteral("/loop");
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || !QFileInfo(attributes).isDir())
        return std::nullopt;
    QByteArray path;
    QFile file(attributes + QStringLiteral("/backing_file"));
    if (file.open(QIODevice::ReadOnly)) {
        path = file.readAll();
        if (path.endsWith('\n'))
            path.chop(1);
    }
    // A deleted backing file has no name left to stat.
    if (path.endsWith(" (deleted)"))
        path.clear();
    LoopBacking backing;
    backing.path = QFile::decodeName(path);
    switch (ask_kernel(name, makedev(major_number, minor_number), &backing)) {
    case Asked::Known:
        return backing;
    case Asked::Detached:
        return std::nullopt;
    case Asked::Unknown:
        break;
    }
    struct stat info;
    if (path.isEmpty() || stat(path.constData(), &info) != 0)
        return std::nullopt;
    backing.device = info.st_dev;
    backing.inode = info.st_ino;
    backing.rdev = S_ISBLK(info.st_mode) ? info.st_rdev : 0;
    return backing;
}
