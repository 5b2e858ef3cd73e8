#include "engine/core/engine_utils.h"

#include "platform/disk_space.h"
#include "platform/log_folder.h"
#include "platform/pause_gate.h"
#include "platform/preferred_languages.h"
#include "platform/private_temp.h"
#include "platform/url_opener.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <unistd.h>

namespace {

// A size in the steps of the size texts: the number, and the unit as an
// index into "", bytes, KB, MB, GB.
struct scaled_size {
    std::int64_t n;
    int unit;
};

scaled_size scale_size(std::int64_t size)
{
    if (size == 0)
        return {0, 0};
    if (size <= 1000)
        return {size, 1};
    scaled_size scaled{size / 1000, 2};
    while (scaled.n > 1000 && scaled.unit < 4) {
        scaled.n /= 1000;
        ++scaled.unit;
    }
    return scaled;
}

} // namespace

char* short_size(std::int64_t size, char* buffer, int buffer_size)
{
    if (!buffer || buffer_size <= 0)
        return buffer;
    static const char* const units[] = {"", "bytes", "KB", "MB", "GB"};
    const scaled_size scaled = scale_size(size);
    std::snprintf(buffer, static_cast<size_t>(buffer_size), "%lld %s", static_cast<long long>(scaled.n),
                  units[scaled.unit]);
    return buffer;
}

namespace {
// The sizes' texts by the unit scale_size chooses (bytes have a plural).
const char* const unit_texts[] = {
    nullptr,
    nullptr,
    QT_TRANSLATE_NOOP("LibTidewhistle", "%1 KB"),
    QT_TRANSLATE_NOOP("LibTidewhistle", "%1 MB"),
    QT_TRANSLATE_NOOP("LibTidewhistle", "%1 GB"),
};
} // namespace

QString size_text(std::int64_t size)
{
    const scaled_size scaled = scale_size(size);
    if (scaled.unit == 0)
        return QStringLiteral("0 ");
    if (scaled.unit == 1) {
        const int n = static_cast<int>(std::max<std::int64_t>(scaled.n, std::numeric_limits<int>::min()));
        return QCoreApplication::translate("LibTidewhistle", "%n byte(s)", nullptr, n);
    }
    // A disk of thousands of GB groups them as the interface language does.
    return QCoreApplication::translate("LibTidewhistle", unit_texts[scaled.unit])
        .arg(QLocale().toString(static_cast<qlonglong>(scaled.n)));
}

QString file_size_text(std::int64_t size)
{
    const scaled_size scaled = scale_size(size);
    if (scaled.unit < 2)
        return size_text(size);
    double step = 1;
    for (int unit = 1; unit < scaled.unit; ++unit)
        step *= 1000;
    // Below 10 the whole number hides too much (1.66 GB is no "1 GB").
    const double tenths = std::round(static_cast<double>(size) / step * 10) / 10;
    if (tenths >= 10)
        return QCoreApplication::translate("LibTidewhistle", unit_texts[scaled.unit])
            .arg(QLocale().toString(static_cast<qlonglong>(std::max<std::int64_t>(scaled.n, 10))));
    return QCoreApplication::translate("LibTidewhistle", unit_texts[scaled.unit]).arg(QLocale().toString(tenths, 'f', 1));
}

QString exact_bytes_text(std::int64_t bytes)
{
    // Qt picks a plural form from an int; past that range the last digits,
    // which are all any plural rule looks at, pick it.
    const int form = bytes >= 0 && bytes <= std::numeric_limits<int>::max() ? static_cast<int>(bytes)
                                                                            : static_cast<int>(bytes % 1000000) + 1000000;
    return QCoreApplication::translate("LibTidewhistle", "%1 byte(s)", nullptr, form)
        .arg(QLocale().toString(static_cast<qlonglong>(bytes)));
}

const char* print64(std::uint64_t value, char* buffer, unsigned long buffer_size)
{
    if (!buffer || buffer_size == 0)
        return buffer;
    char digits[32];
    const int count = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(value));
    char grouped[40];
    int out = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            grouped[out++] = ',';
        grouped[out++] = digits[i];
    }
    grouped[out] = 0;
    std::snprintf(buffer, buffer_size, "%s", grouped);
    return buffer;
}

std::uint64_t swap64(std::uint64_t value)
{
    return __builtin_bswap64(value);
}

char* strupr(char* text)
{
    for (char* p = text; p && *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

std::int64_t getdiskspace(const char* path)
{
    return free_disk_space(path);
}

QString debug_path_base()
{
    return log_folder() + executable_name() + QLatin1Char('.');
}

QString qtmpnam(const char* prefix, const char* suffix)
{
    static std::atomic<int> counter{-1};
    if (counter.load() < 0) {
        std::random_device device;
        const int seed = static_cast<int>((device() ^ static_cast<unsigned>(QDateTime::currentSecsSinceEpoch())) % 10000000u);
        int expected = -1;
        counter.compare_exchange_strong(expected, seed);
    }
    const QString folder = private_temp_folder();
    if (folder.isEmpty())
        return {};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int number = counter.fetch_add(1) % 100000000;
        const QString name = QStringLiteral("%1/%2%3.%4")
                                 .arg(folder, QString::fromLocal8Bit(prefix ? prefix : ""))
                                 .arg(number, 8, 10, QLatin1Char('0'))
                                 .arg(QString::fromLocal8Bit(suffix ? suffix : ""));
        const int fd = create_exclusive_file(name);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

namespace {
thread_local int last_error = 0;
}

int GetLastError()
{
    return last_error;
}

int SetLastError(int error)
{
    last_error = error;
    return error;
}

namespace {

// Our own words for the errors a user meets most, so that they read in the
// interface's language even where the system has no translation of its own.
struct error_text {
    int error;
    const char* text;
};
const error_text common_errors[] = {
    {ENOSPC, QT_TRANSLATE_NOOP("LibTidewhistle", "No space left on device")},
    {EACCES, QT_TRANSLATE_NOOP("LibTidewhistle", "Permission denied")},
    {EROFS, QT_TRANSLATE_NOOP("LibTidewhistle", "Read-only file system")},
    {EIO, QT_TRANSLATE_NOOP("LibTidewhistle", "Input/output error")},
    {ENOENT, QT_TRANSLATE_NOOP("LibTidewhistle", "No such file or folder")},
    {EEXIST, QT_TRANSLATE_NOOP("LibTidewhistle", "File exists")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("LibTidewhistle", "File name too long")},
    {EPERM, QT_TRANSLATE_NOOP("LibTidewhistle", "Operation not permitted")},
    {EBUSY, QT_TRANSLATE_NOOP("LibTidewhistle", "Device or resource busy")},
    {ENODEV, QT_TRANSLATE_NOOP("LibTidewhistle", "No such device")},
    {ENXIO, QT_TRANSLATE_NOOP("LibTidewhistle", "No such device or address")},
    {ENOTDIR, QT_TRANSLATE_NOOP("LibTidewhistle", "Not a folder")},
    {EISDIR, QT_TRANSLATE_NOOP("LibTidewhistle", "Is a folder")},
    {EMFILE, QT_TRANSLATE_NOOP("LibTidewhistle", "Too many open files")},
    {EINVAL, QT_TRANSLATE_NOOP("LibTidewhistle", "Invalid argument")},
};

} // namespace

tstring get_error_desc(int error)
{
    for (const error_text& known : common_errors) {
        if (known.error == error)
            return tstring(QCoreApplication::translate("LibTidewhistle", known.text));
    }
    // An error the C library has no name for has no text either, only its
    // "Unknown error" in some language.
    if (error != 0 && strerrorname_np(error)) {
        char buffer[256];
        // The GNU strerror_r may return a static text instead of filling ours.
        // Its text is in the C library's message language, which start-up
        // makes the interface's.
        const char* text = strerror_r(error, buffer, sizeof buffer);
        if (text && *text)
            return cfstr(text);
    }
    return tstring(QCoreApplication::translate("LibTidewhistle", "Error code %1").arg(error));
}

void enter_critical_section(QMutex* section)
{
    enter_shared_section();
    section->lock();
}

void leave_critical_section(QMutex* section)
{
    section->unlock();
    leave_shared_section();
}

QStringList init_internationalization()
{
    return preferred_languages();
}

int open_url(const std::string& url)
{
    if (url.empty())
        return -1;
    if (url[0] == '/')
        return open_with_desktop(QUrl::fromLocalFile(QString::fromStdString(url))) ? 0 : -1;
    QString address = QString::fromStdString(url).trimmed();
    // Only a missing scheme is completed; any other scheme than the web's is
    // refused, so a crafted address cannot start some other handler.
    // "host:8080" has a port, not a scheme.
    static const QRegularExpression has_scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?![0-9])"));
    if (!has_scheme.match(address).hasMatch())
        address.prepend(QStringLiteral("http://"));
    const QUrl parsed(address, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return -1;
    return open_with_desktop(parsed) ? 0 : -1;
}

int finder_reveal_file(const char* path)
{
    if (!path || !*path)
        return -1;
    const QFileInfo info(QString::fromLocal8Bit(path));
    if (!info.exists())
        return -1;
    return open_with_desktop(QUrl::fromLocalFile(info.absolutePath())) ? 0 : -1;
}
