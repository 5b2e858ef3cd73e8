#include "engine/io/device_cache.h"

#include "engine/io/device_io.h"
#include "engine/io/sector_reader.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "platform/pause_gate.h"
#include "platform/private_temp.h"
#include "platform/termination_cleanup.h"

#include <QFile>
#include <QtDebug>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string cache_fname;
int cache_fd = -1;
std::int64_t cache_size = 0;
std::vector<bool> cached_sectors;
bool cache_input = true;

namespace {

bool write_all(int fd, std::int64_t offset, const unsigned char* bytes, std::uint32_t length)
{
    return wio_write(fd, offset, bytes, length) == static_cast<std::int64_t>(length);
}

// The thread that writes what the card's readers read into the cache file.
// A run stays in its hands until it is in the file, so a reader finds every
// byte flagged cached either here or in the file.
class cache_writer_t {
public:
    ~cache_writer_t() { stop(); }

    void start(int fd)
    {
        stop();
        const std::lock_guard<std::mutex> lock(mutex);
        file = fd;
        stopping = false;
        failed_ = false;
        thread = std::thread([this] { run(); });
    }

    // Drops what is not written yet and waits for the thread.
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (!thread.joinable())
                return;
            stopping = true;
        }
        work.notify_all();
        room.notify_all();
        thread.join();
        const std::lock_guard<std::mutex> lock(mutex);
        pending.clear();
        spares.clear();
        held = 0;
        file = -1;
    }

    // False when the writing has failed: the bytes are not taken.
    bool take(std::int64_t offset, const unsigned char* bytes, std::uint32_t length)
    {
        // Copied outside the lock, into a buffer written before: fresh
        // memory costs a fault a page.
        std::vector<unsigned char> copy;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (file == -1 || failed_ || stopping)
                return false;
            if (!spares.empty()) {
                copy = std::move(spares.back());
                spares.pop_back();
            }
        }
        copy.assign(bytes, bytes + length);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (file == -1 || failed_ || stopping)
                return false;
            pending.push_back({offset, std::move(copy)});
            held += length;
        }
        work.notify_one();
        return true;
    }

    // The bytes [offset, offset + length), all flagged cached: from the file,
    // then from the runs not written yet, the newest last. Under the lock, so
    // no run leaves these hands between the two.
    bool read(std::int64_t offset, unsigned char* out, std::uint32_t length)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const std::int64_t got = __wio_read(file, offset, out, length);
        if (got != length) {
            // Short only where runs not written yet lie past the file's end.
            if (got < 0 || pending.empty())
                return false;
            std::memset(out + got, 0, static_cast<size_t>(length - got));
        }
        const std::int64_t end = offset + length;
        for (const run_t& run : pending) {
            const std::int64_t run_end = run.offset + static_cast<std::int64_t>(run.bytes.size());
            const std::int64_t from = std::max(offset, run.offset);
            const std::int64_t to = std::min(end, run_end);
            if (from < to)
                std::memcpy(out + (from - offset), run.bytes.data() + (from - run.offset), static_cast<size_t>(to - from));
        }
        return true;
    }

    // Drops the runs not being written that touch [offset, offset + length).
    void forget(std::int64_t offset, std::uint32_t length)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const std::int64_t end = offset + length;
        // The first run may be in the writer's hands right now.
        for (auto it = pending.size() > 1 ? pending.begin() + 1 : pending.end(); it != pending.end();) {
            if (it->offset < end && it->offset + static_cast<std::int64_t>(it->bytes.size()) > offset) {
                held -= it->bytes.size();
                it = pending.erase(it);
            } else {
                ++it;
            }
        }
    }

    void wait_for_room()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (held > CACHE_WRITER_BOUND && !failed_ && !stopping && file != -1 && !cancelled())
            room.wait_for(lock, std::chrono::milliseconds(50));
    }

    // Until the runs are written, or the writing failed.
    void flush()
    {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] { return pending.empty() || failed_ || stopping || file == -1; });
    }

    bool failed() const
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return failed_;
    }

private:
    struct run_t {
        std::int64_t offset;
        std::vector<unsigned char> bytes;
    };
    // Buffers of written runs kept for the next ones.
    static constexpr std::size_t SPARE_RUNS = 4;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || (!pending.empty() && !failed_); });
            if (stopping)
                return;
            const run_t& next = pending.front();
            const std::int64_t offset = next.offset;
            const unsigned char* bytes = next.bytes.data();
            const auto length = static_cast<std::uint32_t>(next.bytes.size());
            lock.unlock();
            // The front run stays put: runs are only added behind it, and
            // forget() leaves it alone.
            const bool written = write_all(file, offset, bytes, length);
            lock.lock();
            if (!written) {
                // Kept with the rest: readers still find the bytes here
                // until the cache is given up.
                failed_ = true;
            } else {
                held -= length;
                if (spares.size() < SPARE_RUNS)
                    spares.push_back(std::move(pending.front().bytes));
                pending.pop_front();
            }
            room.notify_all();
        }
    }

    mutable std::mutex mutex;
    std::condition_variable work;
    std::condition_variable room;
    std::deque<run_t> pending;
    std::vector<std::vector<unsigned char>> spares;
    std::size_t held = 0;
    int file = -1;
    bool stopping = false;
    bool failed_ = false;
    std::thread thread;
};

cache_writer_t cache_writer;

// The input the cache was made for.
int cache_owner = -1;
std::vector<unsigned char> cache_scratch;
CacheSpaceProbe space_probe;
CacheFolderRefusal folder_refusal;
const QString CACHE_FILE_NAME = QStringLiteral("photocache.tmp");
// The cache was given up since it was made because its file could not be
// written: told to the user when the fill ends.
bool writing_failed = false;
// "Reserving cache file..." was told for this cache.
bool fill_told = false;

void close_cache_file(bool unlink_file)
{
    cache_writer.stop();
    if (cache_fd != -1) {
        __wio_close(cache_fd);
        if (unlink_file && !cache_fname.empty())
            ::unlink(cache_fname.c_str());
    }
    keep_on_termination();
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
        cache_writer.stop();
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

// The writer could not write the file: the cache is given up. The caller
// holds cache_section.
bool gave_up_for_writing()
{
    if (cache_fd == -1 || !cache_writer.failed())
        return false;
    SetLastError(ENOSPC);
    give_up_cache("write");
    writing_failed = true;
    return true;
}

// Hands the sectors [first, first + count) read from the device (`bytes`)
// to the writer and flags them, those not flagged already. The caller holds
// cache_section.
void hand_to_writer(std::uint64_t first, std::uint64_t count, const unsigned char* bytes)
{
    const std::uint64_t end = std::min<std::uint64_t>(first + count, cached_sectors.size());
    std::uint64_t run = first;
    while (run < end) {
        if (cached_sectors[run]) {
            ++run;
            continue;
        }
        std::uint64_t stop = run + 1;
        while (stop < end && !cached_sectors[stop])
            ++stop;
        if (!cache_writer.take(static_cast<std::int64_t>(run * SECTOR_SIZE), bytes + (run - first) * SECTOR_SIZE,
                               static_cast<std::uint32_t>((stop - run) * SECTOR_SIZE)))
            return;
        std::fill(cached_sectors.begin() + static_cast<std::ptrdiff_t>(run),
                  cached_sectors.begin() + static_cast<std::ptrdiff_t>(stop), true);
        run = stop;
    }
}

bool refused(const QString& folder)
{
    return folder_refusal && !folder.isEmpty() && folder_refusal(QFile::encodeName(folder).toStdString());
}

// The folder for the cache: our cache folder, or our temporary folder when
// the cache folder lies on the card (nothing is made there); empty when both
// do. Said in the log.
QString cache_folder()
{
    const QString wanted = private_cache_folder_path();
    if (!refused(wanted))
        return private_cache_folder();
    const QString temporary = private_temp_folder_path();
    if (!refused(temporary)) {
        qWarning("The cache folder %s is on the card being read: the device cache goes to %s instead",
                 qPrintable(wanted), qPrintable(temporary));
        return private_temp_folder();
    }
    qWarning("The cache folder %s and the temporary folder %s are on the card being read: the card is not cached",
             qPrintable(wanted), qPrintable(temporary));
    return {};
}

// Removes `path` when it is a cache no running program holds (a running one
// keeps its file locked).
void remove_if_stale(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat named;
    if (::lstat(native.constData(), &named) != 0)
        return;
    if (!S_ISREG(named.st_mode)) {
        // Never ours: a leftover link or anything planted there.
        ::unlink(native.constData());
        return;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && ::lstat(native.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        ::unlink(native.constData());
        qInfo("Cache file %s of an earlier run removed", native.constData());
    }
    ::close(fd);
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
    // The input's unreadable sectors stay known when its cache is made anew
    // (a recovery makes it again once the card's size is settled): they are
    // not read again, and the count of them keeps the ones met before.
    enter_critical_section(cache_section);
    const bool same_input = input != -1 && read_state_descriptor() == input;
    sector_ranges kept_errors = same_input ? read_error_sectors : sector_ranges();
    const int kept_count = same_input ? nerrors : 0;
    leave_critical_section(cache_section);
    close_cache(true);
    if (same_input) {
        enter_critical_section(cache_section);
        read_error_sectors = std::move(kept_errors);
        nerrors = kept_count;
        leave_critical_section(cache_section);
    }
    if (!cache_input || size == 0 || input == -1)
        return;
    claim_read_state(input);

    const QString folder = cache_folder();
    if (folder.isEmpty()) {
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not create the cache file, disabling caching..."));
        return;
    }
    cache_fname = QFile::encodeName(folder + QLatin1Char('/') + CACHE_FILE_NAME).toStdString();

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
    // Armed before the file is there: a signal in between removes nothing of
    // anyone else's.
    remove_on_termination(cache_fname);
    const int fd = create_exclusive_file(QFile::decodeName(cache_fname.c_str()));
    if (fd < 0) {
        SetLastError(errno);
        keep_on_termination();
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
        keep_on_termination();
        if (force)
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not create the cache file, disabling caching..."));
        return;
    }
    // Held while the file is in use: the start of another run removes only
    // a file nobody holds.
    ::flock(fd, LOCK_EX | LOCK_NB);
    msg("Cache file %s created", cache_fname.c_str());
    cache_fd = fd;
    cache_owner = input;
    cache_size = size;
    cached_sectors.assign(static_cast<size_t>(size / SECTOR_SIZE), false);
    writing_failed = false;
    fill_told = false;
    cache_writer.start(fd);
}

void reserve_cache(const cache_fill_plan& left_for_later)
{
    if (cache_fd == -1 && !writing_failed)
        return;
    const bool whole = !left_for_later;
    const std::int64_t size = cache_size;
    // Told once something is to be read: the fill after the scan mostly
    // finds nothing left.
    bool reading = false;
    std::vector<unsigned char> buffer(CACHE_FILL_CHUNK);
    std::int64_t position = 0;
    // The stretch the plan last answered for.
    std::int64_t until = left_for_later ? 0 : size;
    bool later = false;
    while (position < size && !cancelled()) {
        pause_point();
        if (position >= until) {
            until = std::clamp<std::int64_t>(left_for_later(position, &later), position + SECTOR_SIZE, size);
            until = (until + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
        }
        if (later) {
            position = until;
            continue;
        }
        // The next sectors the cache lacks, at most a request's worth; the
        // flags are looked through a slice at a time, so other readers do
        // not wait long for the section.
        std::uint64_t first = static_cast<std::uint64_t>(position) / SECTOR_SIZE;
        const std::uint64_t last = std::min<std::uint64_t>(static_cast<std::uint64_t>(until) / SECTOR_SIZE, first + (1u << 20));
        std::uint64_t stop = first;
        enter_critical_section(cache_section);
        const bool open = cache_fd != -1 && cache_owner == input;
        if (open) {
            while (first < last && cached_sectors[first])
                ++first;
            stop = first;
            while (stop < last && !cached_sectors[stop] && stop - first < CACHE_FILL_CHUNK / SECTOR_SIZE)
                ++stop;
        }
        leave_critical_section(cache_section);
        if (!open)
            break;
        position = static_cast<std::int64_t>(stop) * SECTOR_SIZE;
        if (stop == first)
            continue;
        if (!reading) {
            reading = true;
            if (!fill_told) {
                fill_told = true;
                report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "Reserving cache file..."));
            }
            report_progress(0);
            wio_advise_sequential(input);
        }
        // Read as the scan reads: the bytes go to the writer on the way.
        const std::uint32_t length = static_cast<std::uint32_t>((stop - first) * SECTOR_SIZE);
        const std::int64_t at = static_cast<std::int64_t>(first) * SECTOR_SIZE;
        if (wio_read_side_by_side(at, buffer.data(), length) <= 0 && at >= input_size)
            break; // past the end of the input: nothing more to copy
        report_progress(static_cast<int>(100 * position / (size + CACHE_FILL_CHUNK)));
    }
    if (reading)
        report_progress(0);
    // A stop is answered at once: the writer finishes on its own.
    if (whole && !cancelled())
        flush_cache();
    enter_critical_section(cache_section);
    gave_up_for_writing();
    const bool failed = writing_failed;
    writing_failed = false;
    leave_critical_section(cache_section);
    if (failed) {
        report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "Could not reserve the cache file, disabling caching..."));
        return;
    }
    if (whole && cache_fd != -1)
        msg("Cache file reserved");
}

void flush_cache()
{
    cache_writer.flush();
    enter_critical_section(cache_section);
    gave_up_for_writing();
    leave_critical_section(cache_section);
}

bool wio_read_cached(void* buf, int fd, std::int64_t offset, std::uint32_t len)
{
    if (cache_fd == -1 || fd != cache_owner || offset < 0 || len == 0)
        return false;
    if (gave_up_for_writing())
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
            if (!cache_writer.read(static_cast<std::int64_t>(run * SECTOR_SIZE), target, run_bytes)) {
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
            if (got >= 0 && sectors > 0)
                hand_to_writer(run, sectors, device_run.data());
            if (got < 0 || covered < run_bytes)
                return false; // the device ended inside the request
            std::memcpy(target, device_run.data(), run_bytes);
        }
        run = stop;
    }
    std::memcpy(buf, cache_scratch.data() + (static_cast<std::uint64_t>(offset) - first * SECTOR_SIZE), len);
    return true;
}

bool cache_lacks(int fd, std::int64_t offset, std::uint32_t len)
{
    if (cache_fd == -1 || fd != cache_owner || offset < 0 || len == 0 || cache_writer.failed())
        return false;
    const std::uint64_t first = static_cast<std::uint64_t>(offset) / SECTOR_SIZE;
    const std::uint64_t end = (static_cast<std::uint64_t>(offset) + len + SECTOR_SIZE - 1) / SECTOR_SIZE;
    if (end > cached_sectors.size())
        return false;
    for (std::uint64_t sector = first; sector < end; ++sector)
        if (cached_sectors[sector])
            return false;
    return true;
}

void cache_device_bytes(int fd, std::int64_t offset, const void* bytes, std::uint32_t len)
{
    if (cache_fd == -1 || fd != cache_owner || offset < 0 || offset % SECTOR_SIZE != 0)
        return;
    hand_to_writer(static_cast<std::uint64_t>(offset) / SECTOR_SIZE, len / SECTOR_SIZE,
                   static_cast<const unsigned char*>(bytes));
}

void wait_for_cache_writer()
{
    cache_writer.wait_for_room();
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
    cache_writer.forget(offset, length);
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

void set_cache_folder_refusal(CacheFolderRefusal refusal)
{
    folder_refusal = std::move(refusal);
}

void remove_stale_cache()
{
    // Where a run may have left it: nothing is made to look.
    for (const QString& folder : {private_cache_folder_path(), private_temp_folder_path()}) {
        if (!folder.isEmpty())
            remove_if_stale(folder + QLatin1Char('/') + CACHE_FILE_NAME);
    }
}

void set_cache_space_probe(CacheSpaceProbe probe)
{
    space_probe = std::move(probe);
}
