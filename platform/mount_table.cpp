/*
 * Reads the kernel's mount table and turns each well-formed line into a MountEntry.
 * read_mount_table reads the file named by mount_table_path and hands the whole text to
 * parse_mountinfo, which unescapes each text field with decode_mount_escapes. set_mount_table_path
 * swaps that file under a mutex, so a test can feed its own table.
 */
#include "platform/mount_table.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {
// Guards table_path, since set_mount_table_path may change it while another thread reads it.
QMutex path_mutex;
QString table_path;

bool is_octal(char c)
{
    return c >= '0' && c <= '7';
}

int parse_number(const QByteArray& text, bool* ok)
{
    return text.toInt(ok, 10);
}
} // namespace

QByteArray decode_mount_escapes(const QByteArray& field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three octal digits is an escape; a shorter or non-octal run
        // is copied as it is. For example, in "a\040b" the digits 0, 4, 0 give 0*64 + 4*8 + 0 =
        // 32, a blank, so the result is "a b".
        if (field[i] == '\\' && i + 3 < field.size() && is_octal(field[i + 1]) && is_octal(field[i + 2])
            && is_octal(field[i + 3])) {
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits can reach 511 (\777); a value above 255 does not fit in one byte
            // and is left undecoded.
            if (value <= 0xFF) {
                decoded.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.append(field[i]);
    }
    return decoded;
}

QList<MountEntry> parse_mountinfo(const QByteArray& text)
{
    QList<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
        if (fields.size() < 10 || separator < 0 || separator + 2 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() != 2)
            continue;
        bool id_ok = false;
        bool major_ok = false;
        bool minor_ok = false;
        MountEntry entry;
        entry.id = parse_number(fields[0], &id_ok);
        entry.major = parse_number(numbers[0], &major_ok);
        entry.minor = parse_number(numbers[1], &minor_ok);
        if (!id_ok || !major_ok || !minor_ok)
            continue;
        entry.root = QFile::decodeName(decode_mount_escapes(fields[3]));
        entry.mount_point = QFile::decodeName(decode_mount_escapes(fields[4]));
        entry.fs_type = QFile::decodeName(decode_mount_escapes(fields[separator + 1]));
        entry.source = QFile::decodeName(decode_mount_escapes(fields[separator + 2]));
        // Split before decoding: a comma inside a value comes escaped.
        if (separator + 3 < fields.size())
            for (const QByteArray& option : fields[separator + 3].split(','))
                if (!option.isEmpty())
                    entry.super_options.append(QFile::decodeName(decode_mount_escapes(option)));
        entries.append(entry);
    }
    return entries;
}

QList<MountEntry> read_mount_table()
{
    QFile file(mount_table_path());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The kernel builds the text as it is read: read it to the end, not by size.
    return parse_mountinfo(file.readAll());
}

void set_mount_table_path(const QString& path)
{
    QMutexLocker lock(&path_mutex);
    table_path = path;
}

QString mount_table_path()
{
    QMutexLocker lock(&path_mutex);
    return table_path.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : table_path;
}
