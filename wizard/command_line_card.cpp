#include "wizard/command_line_card.h"

#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "widgets/command_line.h"
#include "widgets/message_boxes.h"

#include <QBoxLayout>
#include <QFile>
#include <QLabel>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <memory>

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

// Far smaller than any card a camera takes: a FAT file system's own
// structures barely fit.
constexpr qint64 SMALLEST_CARD_IMAGE = 64 * 1024;
// The bytes looked at for text.
constexpr qint64 TEXT_PROBE = 4096;

// Whether the file begins as a text does (a note, a list of names): no
// card's first sectors are all printable characters (a boot record or a
// partition table holds binary numbers and ends in 55 AA, a blank card
// zeros). False when it cannot be read.
bool begins_as_text(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    QByteArray head(TEXT_PROBE, '\0');
    const ssize_t got = ::read(fd, head.data(), static_cast<size_t>(head.size()));
    ::close(fd);
    if (got <= 0)
        return false;
    head.truncate(got);
    for (const char byte : head) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 && value != '\t' && value != '\n' && value != '\r' && value != '\f')
            return false;
        if (value == 0x7F)
            return false;
    }
    // Stateful: a character cut at the end of the probe is no error.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(head);
    return !utf8.hasError();
}

} // namespace

QString CommandLineCard::why_not_an_image(const QString& path, qint64 size)
{
    if (size < SMALLEST_CARD_IMAGE)
        return tr("It is too small to be a card image.");
    if (begins_as_text(QFile::encodeName(path)))
        return tr("It is text, not a card image.");
    return {};
}

namespace {

// What the arguments were found to be: the first that loads, or why each
// cannot be read as a card.
struct LookedInto {
    VDrive drive;
    QStringList refused;
};

// Reads the arguments' files: called off the interface thread.
void look_into(const QStringList& arguments, LookedInto& found)
{
    for (const QString& argument : arguments) {
        VDrive drive;
        // An empty file holds no card to recover from, nor a note or any
        // other file that cannot be a card's image.
        if (drive.load_from(argument) && drive.size > 0
            && (drive.kind != VDrive::ImageDrive || CommandLineCard::why_not_an_image(argument, drive.size).isEmpty())) {
            found.drive = drive;
            return;
        }
        // Spelled out: a direction control or a line break in a name would
        // turn or split this line and those after it.
        found.refused << CommandLineCard::tr("\"%1\": %2")
                             .arg(shown_file_name(argument).toHtmlEscaped(),
                                  CommandLineCard::why_not_a_card(argument).toHtmlEscaped());
    }
}

// While the arguments are looked into, the page on show says so.
class WaitingLine {
public:
    WaitingLine(QStackedWidget* stack, const QString& text)
    {
        QWidget* page = stack ? stack->currentWidget() : nullptr;
        auto* layout = page ? qobject_cast<QBoxLayout*>(page->layout()) : nullptr;
        if (!layout)
            return;
        line = new QLabel(text, page);
        line->setObjectName(QStringLiteral("waitingLabel"));
        line->setAlignment(Qt::AlignCenter);
        line->setAccessibleName(text);
        // Under the page's first block (the main menu).
        layout->insertWidget(std::min(1, layout->count()), line);
    }
    ~WaitingLine() { delete line; }
    WaitingLine(const WaitingLine&) = delete;
    WaitingLine& operator=(const WaitingLine&) = delete;

private:
    QLabel* line = nullptr;
};

} // namespace

std::optional<VDrive> CommandLineCard::take(QStackedWidget* stack)
{
    const QStringList arguments = take_plain_arguments();
    if (arguments.isEmpty())
        return VDrive();
    auto found = std::make_shared<LookedInto>();
    {
        WaitingLine waiting(stack, tr("Reading the card image..."));
        if (!LibTidewhistle::look_into([arguments, found] { look_into(arguments, *found); }))
            return std::nullopt;
    }
    if (found->drive.kind != VDrive::NoDrive)
        return found->drive;
    if (!found->refused.isEmpty()) {
        warning_box(tr("The command line names no card that Tidewhistle can read."),
                    QStringLiteral("<p>%1</p><p>%2</p>")
                        .arg(found->refused.join(QStringLiteral("<br>")), tr("Please choose the card from the list.")));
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
    if (loaded) {
        if (drive.size <= 0)
            return tr("It is empty.");
        if (const QString why = why_not_an_image(argument, drive.size); !why.isEmpty())
            return why;
    }
    return tr("Its size cannot be read.");
}
