#include "library/target_path.h"

#include "library/card_folder_guard.h"
#include "library/file_names.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int open_folder_at(int at, const char* name, bool follow)
{
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Enters the sub-folder `name` of the folder open as `fd`, making it when
// missing, never through a link; a name taken by anything but a folder gives
// way to the next free variant. The descriptor of the folder entered (its
// name in `entered`), or -1 with errno set.
int enter_sub_folder(int fd, const QString& name, QString* entered)
{
    UniqueNameMemory* memory = UniqueNameMemory::current();
    UniqueNameMemory::FolderId id;
    struct stat st;
    if (memory && ::fstat(fd, &st) == 0)
        id = {quint64(st.st_dev), quint64(st.st_ino)};
    else
        memory = nullptr;

    int opened = -1;
    const auto enter = [&](int n) {
        const QByteArray encoded = QFile::encodeName(numbered_name(name, n));
        if (::mkdirat(fd, encoded.constData(), 0777) != 0 && errno != EEXIST)
            return errno;
        opened = open_folder_at(fd, encoded.constData(), false);
        if (opened >= 0)
            return 0;
        // A file, or a link that is not followed.
        return errno == ENOTDIR || errno == ELOOP ? EEXIST : errno;
    };
    const auto in_use = [&](int n) {
        struct stat entry;
        const QByteArray encoded = QFile::encodeName(numbered_name(name, n));
        if (::fstatat(fd, encoded.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
            return errno != ENOENT;
        return !S_ISDIR(entry.st_mode);
    };
    int error = 0;
    const int number = take_first_free_number(memory ? memory->folder_number(id, name) : 0, enter, in_use, &error);
    if (number < 0) {
        errno = error;
        return -1;
    }
    if (memory)
        memory->entered_folder(id, name, number);
    *entered = numbered_name(name, number);
    return opened;
}

// Makes the sub-folder `name` of the folder open as `fd` when it is missing,
// and enters it: a folder of the user's own path, followed like it. The
// descriptor of the folder entered, or -1 with errno set.
int make_user_folder(int fd, const QString& name)
{
    const QByteArray encoded = QFile::encodeName(name);
    if (::mkdirat(fd, encoded.constData(), 0777) != 0 && errno != EEXIST)
        return -1;
    return open_folder_at(fd, encoded.constData(), true);
}

} // namespace

bool make_target_path(QDir& target, const QString& destination, const QStringList& sub_components, QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (destination.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    const QString base = QDir(destination).absolutePath();

    // Outside a tree walk, a guard for this call alone.
    std::optional<CardFolderGuard> own_guard;
    CardFolderGuard* guard = CardFolderGuard::current();
    if (!guard)
        guard = &own_guard.emplace();
    QString path = base;
    int fd = -1;
    const auto refused = [&](int folder) {
        const QString why = guard->refusal(folder, path);
        if (why.isEmpty())
            return false;
        if (refusal)
            *refusal = why;
        ::close(folder);
        errno = EACCES;
        return true;
    };
    // Leaves the folder open as `fd` for its sub-folder `name`, open as
    // `next`; false (errno kept) when that could not be entered.
    const auto step = [&](int next, const QString& name) {
        const int error = errno;
        ::close(fd);
        fd = next;
        errno = error;
        if (next < 0)
            return false;
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += name;
        return true;
    };

    // The folder the user chose is followed as any path the user gives (a
    // Pictures folder that is a link to another disk is common). What is
    // missing of it is made one folder at a time, each in a folder judged
    // first: nothing is ever made on the card.
    QStringList missing;
    while ((fd = open_folder_at(AT_FDCWD, QFile::encodeName(path).constData(), true)) < 0) {
        if (errno != ENOENT || path == QLatin1String("/"))
            return false;
        missing.prepend(QFileInfo(path).fileName());
        path = QFileInfo(path).path();
    }
    for (const QString& name : missing)
        if (refused(fd) || !step(make_user_folder(fd, name), name))
            return false;
    if (refused(fd))
        return false;
    for (const QString& component : sub_components) {
        QString entered;
        const int next = enter_sub_folder(fd, sanitize_file_name(component), &entered);
        if (!step(next, entered) || refused(fd))
            return false;
    }
    ::close(fd);
    target.setPath(path);
    return true;
}
