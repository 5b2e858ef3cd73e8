#include "engine/io/device_cache.h"

#include "engine/io/sector_reader.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "platform/pause_gate.h"
#include "platform/private_temp.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <limits>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string cache_fname;
int cache_fd = -1;
std::int64_t cache_size = 0;
std::vector<bool> cached_sectors;
bool cache_input = true;

namespace {

// The input the cache was made for.
int cache_owner = -1;
std::vector<unsigned char> cache_scratch;
CacheSpaceProbe space_probe;

void close_cache_file(bool unlink_file)
{
    if (cache_fd != -1) {
        __wio_close(cache_fd);
        if (unlink_file && !cache_fname.empty())
            ::unlink(cache_fname.c_str());
    }
    cache_fd = -1;
    cache_owner = -1;
    cache_size = 0;
    cached_sectors.clear();
    cached_sectors.shrink_to_fit();
    cache_scratch.clear();
    cache_scratch.shrink_to_fit();
}

// A cache file read or write went wrong: reads go to the device from now on.
void give_up_cache(const char* what)
{
    qWarning("Device cache %s failed (%s); reading the device directly", what,
             get_error_desc(GetLastError()).make_string().c_str());
    close_cache_file(true);
}

// Deletes a cache left open at exit.
struct CacheAtExit {
    ~CacheAtExit()
    {
        if (cache_fd != -1) {
            ::close(cache_fd);
            ::unlink(cache_fname.c_str());
        }
    }
} cache_at_exit;

// The cache belongs to the descriptor that owns the read state: it goes
// when that one gives the state up.
const struct ReadStateListenerInstaller {
    ReadStateListenerInstaller() { set_read_state_listener(&drop_cache_of); }
} read_state_listener_installer;

bool write_all(int fd, std::int64_t offset, const unsigned char* bytes, std::uint32_t length)
{
    return wio_write(fd, offset, bytes, length) == static_cast<std::int64_t>(length);
}

} // namespace

void create_cache(std::int64_t size, bool force)
{
    reset_read_ahead();
    // An input measured as endless must not wrap when rounded up.
    size = std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::int64_t>::max() / SECTOR_SIZE * SECTOR_SIZE);
    size = (size + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
    if (!force && cache_fd != -1 && cache_owner == input && size <= cache_size)
        return;
    close_cache(true);
    if (!cache_input || size == 0 || input == -1)
        return;
    claim_read_state(input);

    const QString folder = private_cache_folder();
    if (folder.isEmpty()) {
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not create the cache file, disabling caching..."));
        return;
    }
    cache_fname = QFile::encodeName(folder + QStringLiteral("/photocache.tmp")).toStdString();

    const QByteArray native_folder = QFile::encodeName(folder);
    const std::int64_t free_space =
        space_probe ? space_probe(native_folder.constData()) : getdiskspace(native_folder.constData());
    // Subtracted, not added: a size near the largest 64-bit value must not wrap.
    if (free_space < 0 || free_space - CACHE_SPACE_MARGIN < size) {
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Not enough free disk space to create the cache file, disabling caching..."));
        return;
    }

    // A leftover of an earlier run (or anything planted there) is removed,
    // never followed; the new file is created exclusively.
    struct stat info;
    if (::lstat(cache_fname.c_str(), &info) == 0)
        ::unlink(cache_fname.c_str());
    const int fd = create_exclusive_file(QFile::decodeName(cache_fname.c_str()));
    if (fd < 0) {
        SetLastError(errno);
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not create the cache file, disabling caching..."));
        return;
    }
    // The one byte at the end tests that the size can be had; the file then
    // grows only as sectors are written into it.
    const unsigned char zero = 0;
    if (!write_all(fd, size - 1, &zero, 1) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        ::unlink(cache_fname.c_str());
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not create the cache file, disabling caching..."));
        return;
    }
    msg("Cache file %s created", cache_fname.c_str());
    cache_fd = fd;
    cache_owner = input;
    cache_size = size;
    cached_sectors.assign(static_cast<size_t>(size / SECTOR_SIZE), false);
}

void reserve_cache()
{
    if (cache_fd == -1)
        return;
    report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "Reserving cache file..."));
    report_progress(0);
    std::vector<unsigned char> buffer(CACHE_FILL_CHUNK);
    wio_advise_sequential(input);
    bool failed = false;
    for (std::int64_t position = 0; position < cache_size && !cancelled(); position += CACHE_FILL_CHUNK) {
        pause_point();
        const std::uint32_t wanted =
            static_cast<std::uint32_t>(std::min<std::int64_t>(CACHE_FILL_CHUNK, cache_size - position));
        std::uint32_t covered = 0;
        const std::int64_t got = sector_read(input, position, buffer.data(), wanted, &covered);
        if (got < 0 && covered == 0)
            break; // past the end of the input: nothing more to copy
        // Whole sectors: the tail of the data is followed by zeros.
        const std::uint32_t sectors = (covered + SECTOR_SIZE - 1) / SECTOR_SIZE;
        if (sectors > 0 && !write_all(cache_fd, position, buffer.data(), sectors * SECTOR_SIZE)) {
            failed = true;
            break;
        }
        const size_t first = static_cast<size_t>(position / SECTOR_SIZE);
        std::fill(cached_sectors.begin() + first, cached_sectors.begin() + first + sectors, true);
        if (covered < wanted)
            break; // the data ended
        report_progress(static_cast<int>(100 * position / (cache_size + CACHE_FILL_CHUNK)));
    }
    report_progress(0);
    if (failed) {
        close_cache(true);
        report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not reserve the cache file, disabling caching..."));
        return;
    }
    msg("Cache file reserved");
}

bool wio_read_cached(void* buf, int fd, std::int64_t offset, std::uint32_t len)
{
    if (cache_fd == -1 || fd != cache_owner || offset < 0 || len == 0)
        return false;
    const std::uint64_t first = static_cast<std::uint64_t>(offset) / SECTOR_SIZE;
    const std::uint64_t end = (static_cast<std::uint64_t>(offset) + len + SECTOR_SIZE - 1) / SECTOR_SIZE;
    if (end > cached_sectors.size())
        return false;

    // The request's whole sectors, so the cache stays exact per sector also
    // for requests that do not start on a sector.
    const std::uint64_t count = end - first;
    cache_scratch.resize(count * SECTOR_SIZE);
    std::vector<unsigned char> device_run;
    std::uint64_t run = first;
    while (run < end) {
        const bool cached = cached_sectors[run];
        std::uint64_t stop = run + 1;
        while (stop < end && cached_sectors[stop] == cached)
            ++stop;
        unsigned char* target = cache_scratch.data() + (run - first) * SECTOR_SIZE;
        const std::uint32_t run_bytes = static_cast<std::uint32_t>((stop - run) * SECTOR_SIZE);
        if (cached) {
            if (__wio_read(cache_fd, static_cast<std::int64_t>(run * SECTOR_SIZE), target, run_bytes) != run_bytes) {
                give_up_cache("read");
                return false;
            }
        } else {
            // The last run reads ahead over the uncached sectors that follow.
            std::uint64_t extended = stop;
            if (stop == end) {
                while (extended - run < CACHE_READ_AHEAD_SECTORS && extended < cached_sectors.size()
                       && !cached_sectors[extended])
                    ++extended;
            }
            const std::uint32_t read_bytes = static_cast<std::uint32_t>((extended - run) * SECTOR_SIZE);
            device_run.resize(read_bytes);
            std::uint32_t covered = 0;
            const std::int64_t got =
                sector_read(fd, static_cast<std::int64_t>(run * SECTOR_SIZE), device_run.data(), read_bytes, &covered);
            const std::uint32_t sectors = (covered + SECTOR_SIZE - 1) / SECTOR_SIZE;
            if (got >= 0 && sectors > 0) {
                if (!write_all(cache_fd, static_cast<std::int64_t>(run * SECTOR_SIZE), device_run.data(),
                               sectors * SECTOR_SIZE)) {
                    give_up_cache("write");
                    return false;
                }
                std::fill(cached_sectors.begin() + static_cast<std::ptrdiff_t>(run),
                          cached_sectors.begin() + static_cast<std::ptrdiff_t>(run + sectors), true);
            }
            if (got < 0 || covered < run_bytes)
                return false; // the device ended inside the request
            std::memcpy(target, device_run.data(), run_bytes);
        }
        run = stop;
    }
    std::memcpy(buf, cache_scratch.data() + (static_cast<std::uint64_t>(offset) - first * SECTOR_SIZE), len);
    return true;
}

void drop_cache_of(int fd)
{
    if (fd != -1 && fd == cache_owner)
        close_cache_file(true);
}

void forget_cached(int fd, std::int64_t offset, std::uint32_t length)
{
    if (cache_fd == -1 || fd != cache_owner || offset < 0 || length == 0)
        return;
    const std::uint64_t first = static_cast<std::uint64_t>(offset) / SECTOR_SIZE;
    const std::uint64_t end = std::min<std::uint64_t>(
        (static_cast<std::uint64_t>(offset) + length + SECTOR_SIZE - 1) / SECTOR_SIZE, cached_sectors.size());
    for (std::uint64_t sector = first; sector < end; ++sector)
        cached_sectors[sector] = false;
}

void close_cache(bool unlink_file)
{
    enter_critical_section(cache_section);
    close_cache_file(unlink_file);
    reset_read_state();
    leave_critical_section(cache_section);
}

void term()
{
    close_cache(true);
}

void set_cache_space_probe(CacheSpaceProbe probe)
{
    space_probe = std::move(probe);
}
