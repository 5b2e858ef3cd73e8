#include "wizard/command_line_card.h"

#include "library/file_names.h"
#include "widgets/command_line.h"
#include "widgets/message_boxes.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_block_device(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISBLK(info.st_mode);
}

} // namespace

VDrive CommandLineCard::take()
{
    const QStringList arguments = take_plain_arguments();
    QStringList refused;
    for (const QString& argument : arguments) {
        VDrive drive;
        // An empty file holds no card to recover from.
        if (drive.load_from(argument) && drive.size > 0)
            return drive;
        // Spelled out: a direction control or a line break in a name would
        // turn or split this line and those after it.
        refused << tr("\"%1\": %2").arg(shown_file_name(argument).toHtmlEscaped(),
                                        why_not_a_card(argument).toHtmlEscaped());
    }
    if (!refused.isEmpty()) {
        warning_box(tr("The command line names no card that Tidewhistle can read."),
                    QStringLiteral("<p>%1</p><p>%2</p>")
                        .arg(refused.join(QStringLiteral("<br>")), tr("Please choose the card from the list.")));
    }
    return VDrive();
}

QString CommandLineCard::why_not_a_card(const QString& argument)
{
    const QByteArray path = QFile::encodeName(argument);
    struct stat info;
    if (::stat(path.constData(), &info) != 0) {
        const int error = errno;
        // A drive is named without its folder too ("sdb1").
        if (!argument.contains(QLatin1Char('/')) && is_block_device(QStringLiteral("/dev/") + argument))
            return tr("Tidewhistle does not offer this drive for recovery.");
        if (error == ENOENT || error == ENOTDIR)
            return tr("No file or drive has this name.");
        if (error == EACCES)
            return tr("You are not allowed to read it.");
        return tr("It cannot be read: %1.").arg(qt_error_string(error));
    }
    if (S_ISDIR(info.st_mode))
        return tr("It is a folder, not a card image file.");
    if (S_ISBLK(info.st_mode))
        return tr("Tidewhistle does not offer this drive for recovery.");
    if (!S_ISREG(info.st_mode))
        return tr("It is neither a card image file nor a drive.");
    // Not blocking, should the file have been replaced by a FIFO meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return tr("You are not allowed to read it.");
        return tr("It cannot be read: %1.").arg(qt_error_string(error));
    }
    ::close(fd);
    VDrive drive;
    const bool loaded = drive.load_from(argument);
    if (!drive.refused.isEmpty())
        return drive.refused;
    if (loaded && drive.size <= 0)
        return tr("It is empty.");
    return tr("Its size cannot be read.");
}
