#include "engine/io/device_io.h"

#include "engine/io/card_image.h"
#include "engine/io/device_cache.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "platform/admin_open.h"
#include "platform/block_device.h"
#include "platform/pause_gate.h"

#include <QFile>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

int input = -1;
std::int64_t input_size = 0;
std::int64_t original_device_size = 0;
sector_ranges read_error_sectors;
int nerrors = 0;
bool fast_read = true;
wio_read_range_t wio_read_range;


namespace {

alignas(4096) unsigned char read_ahead_buffer[READ_AHEAD_SIZE];
std::int64_t read_ahead_offset = -1;
std::uint32_t read_ahead_length = 0;

// The descriptor the window, the cache and the unreadable sectors were
// filled from.
std::atomic<int> read_state_fd{-1};

// Unreadable sectors found inside the device-read section are reported
// after it is left: the report may wait for the user's answer, and the
// other readers must not wait with it.
struct PendingReport {
    QString message;
    qlonglong sector;
};
thread_local std::vector<PendingReport>* deferred_reports = nullptr;

// A write to the input makes what the window and the cache hold of those
// bytes stale.
void forget_written(int fd, std::int64_t offset, std::uint32_t length)
{
    // Writes to other files (the cache's own among them, made inside the
    // section) have nothing to do here.
    if (fd != read_state_fd)
        return;
    enter_critical_section(cache_section);
    if (fd == read_state_fd) {
        if (read_ahead_length > 0 && offset < read_ahead_offset + read_ahead_length
            && offset + length > read_ahead_offset) {
            read_ahead_offset = -1;
            read_ahead_length = 0;
        }
        forget_cached(fd, offset, length);
    }
    leave_critical_section(cache_section);
}

const struct WriteListenerInstaller {
    WriteListenerInstaller() { set_write_listener(&forget_written); }
} write_listener_installer;

} // namespace

void claim_read_state(int fd)
{
    if (fd == read_state_fd)
        return;
    drop_cache_of(read_state_fd);
    reset_read_state();
    read_state_fd = fd;
}

// Forgets everything read from `fd` when it owns the read state.
void release_read_state(int fd)
{
    if (fd != read_state_fd)
        return;
    drop_cache_of(fd);
    reset_read_state();
    read_state_fd = -1;
}

namespace {

std::int64_t round_up_to_sector(std::int64_t bytes)
{
    return (bytes + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
}

// Asks for rights to open a device node the user was refused.
int open_with_rights(const char* path, bool write)
{
    const QString canonical = canonical_device_node(QFile::decodeName(path));
    if (canonical.isEmpty()) {
        // Only block devices under /dev earn a rights request.
        return -1;
    }
    const uid_t uid = geteuid();
    const struct passwd* user = getpwuid(uid);
    if (!user) {
        error("Can not find the current effective user %d", static_cast<int>(uid));
        SetLastError(EACCES);
        return -1;
    }
    const AdminOpenResult result =
        open_device_with_admin_rights(canonical, write, QString::fromLocal8Bit(user->pw_name));
    SetLastError(result.fd >= 0 ? 0 : (result.error ? result.error : EACCES));
    if (result.fd < 0 && result.granted)
        msgbox("Can't open the input drive: %s", get_error_desc(GetLastError()));
    return result.fd;
}

} // namespace

namespace {

// Reads the sectors of a request that did not come in whole. Good stretches
// are read in one call where fast reads are allowed; in a bad area sectors
// are tried one at a time, and after MAX_PROBED_FAILURES failures in a row
// the reading jumps ahead in doubling steps, so the readable data past the
// area comes in first; the sectors jumped over are then tried once each.
// `bytes` holds zeros from `from` on (sectors before it are already read).
class sector_prober {
public:
    sector_prober(int fd, std::int64_t offset, unsigned char* bytes, std::uint32_t len)
        : fd_(fd), offset_(offset), bytes_(bytes), count_(len / SECTOR_SIZE)
    {
    }

    // `bulk`: the stretch from `from` on may be read in one call (it was not
    // tried whole yet).
    std::int64_t run(std::uint32_t from, std::int64_t already, bool bulk, std::uint32_t* covered)
    {
        sum_ = already;
        std::uint32_t i = from;
        int failures_in_a_row = 0;
        std::uint32_t jump = MAX_PROBED_FAILURES;
        bool in_bulk = bulk;
        // Where the data ends, when it ends inside the request.
        std::uint32_t end_index = count_;
        outcome end_outcome{outcome::ended, 0, 0, 0};
        while (i < count_) {
            if (known_bad(i)) {
                ++i;
                continue;
            }
            if (in_bulk) {
                const std::uint32_t stop = next_known_bad(i);
                const outcome got = read(i, stop - i);
                if (got.kind == outcome::ended) {
                    end_index = i;
                    end_outcome = got;
                    break;
                }
                i += got.sectors;
                if (got.kind == outcome::read)
                    continue;
                in_bulk = false; // the sector at i failed: it is tried alone
            }
            const outcome got = read(i, 1);
            if (got.kind == outcome::ended) {
                end_index = i;
                end_outcome = got;
                break;
            }
            if (got.kind == outcome::read) {
                ++i;
                if (failures_in_a_row > 0) {
                    failures_in_a_row = 0;
                    jump = MAX_PROBED_FAILURES;
                    in_bulk = fast_read;
                }
                continue;
            }
            record_failure(i, got.error);
            ++i;
            if (cancelled()) {
                *covered = first_jumped(i) * SECTOR_SIZE;
                return sum_;
            }
            if (++failures_in_a_row >= MAX_PROBED_FAILURES && i < count_) {
                const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(count_, std::uint64_t(i) + jump));
                jumped_.push_back({i, to});
                i = to;
                jump = jump > (1u << 30) ? jump : jump * 2;
            }
        }
        // The sectors jumped over, each tried once.
        for (const auto& [first, end] : jumped_) {
            for (std::uint32_t s = first; s < end && s < end_index; ++s) {
                if (cancelled()) {
                    *covered = s * SECTOR_SIZE;
                    return sum_;
                }
                if (known_bad(s))
                    continue;
                const outcome got = read(s, 1);
                if (got.kind == outcome::failed) {
                    record_failure(s, got.error);
                } else if (got.kind == outcome::ended) {
                    end_index = s;
                    end_outcome = got;
                }
            }
        }
        if (end_index < count_)
            return end_at(end_index, end_outcome, covered);
        *covered = count_ * SECTOR_SIZE;
        return sum_;
    }

private:
    struct outcome {
        enum kind_t { read, failed, ended } kind;
        std::uint32_t sectors; // read whole from the first asked for
        std::int64_t got;      // the raw result, for the end of the data
        int error;
    };

    std::uint64_t sector_number(std::uint32_t i) const { return static_cast<std::uint64_t>(offset_) / SECTOR_SIZE + i; }
    bool known_bad(std::uint32_t i) const { return read_error_sectors.contains(sector_number(i)); }
    std::uint32_t next_known_bad(std::uint32_t i) const
    {
        const std::uint64_t bad = read_error_sectors.first_from(sector_number(i));
        const std::uint64_t last = sector_number(count_);
        return static_cast<std::uint32_t>(std::min(bad, last) - sector_number(0));
    }

    outcome read(std::uint32_t i, std::uint32_t sectors)
    {
        unsigned char* at = bytes_ + static_cast<std::size_t>(i) * SECTOR_SIZE;
        const std::uint32_t length = sectors * SECTOR_SIZE;
        const std::int64_t got = wio_read_image(fd_, offset_ + static_cast<std::int64_t>(i) * SECTOR_SIZE, at, length);
        const int err = GetLastError();
        if (got == length) {
            sum_ += got;
            return {outcome::read, sectors, got, 0};
        }
        if (got == -2 || (got >= 0 && err == 0))
            return {outcome::ended, 0, got, 0};
        // What the failed read did bring, in whole sectors, is kept.
        const std::uint32_t whole = got > 0 ? static_cast<std::uint32_t>(got) / SECTOR_SIZE : 0;
        std::memset(at + static_cast<std::size_t>(whole) * SECTOR_SIZE, 0, length - whole * SECTOR_SIZE);
        sum_ += static_cast<std::int64_t>(whole) * SECTOR_SIZE;
        return {outcome::failed, whole, got, err};
    }

    // Past the measured end (-2) or a clean end inside sector i.
    std::int64_t end_at(std::uint32_t i, const outcome& got, std::uint32_t* covered)
    {
        const std::size_t at = static_cast<std::size_t>(i) * SECTOR_SIZE;
        if (got.got == -2) {
            std::memset(bytes_ + at, 0, static_cast<std::size_t>(count_) * SECTOR_SIZE - at);
            *covered = i * SECTOR_SIZE;
            return sum_ > 0 ? sum_ : -2;
        }
        const std::uint32_t part = static_cast<std::uint32_t>(got.got);
        std::memset(bytes_ + at + part, 0, static_cast<std::size_t>(count_) * SECTOR_SIZE - at - part);
        *covered = i * SECTOR_SIZE + part;
        return sum_ + part;
    }

    void record_failure(std::uint32_t i, int err)
    {
        const std::uint64_t sector = sector_number(i);
        std::memset(bytes_ + static_cast<std::size_t>(i) * SECTOR_SIZE, 0, SECTOR_SIZE);
        read_error_sectors.insert(sector);
        if (deferred_reports)
            deferred_reports->push_back({qt_error_string(err), static_cast<qlonglong>(sector)});
        else
            report_error(qt_error_string(err), -1, QVariant(static_cast<qlonglong>(sector)));
        ++nerrors;
    }

    // The first sector before `i` jumped over and not tried yet, or `i`.
    std::uint32_t first_jumped(std::uint32_t i) const
    {
        for (const auto& [first, end] : jumped_)
            if (first < end && first < i)
                return first;
        return i;
    }

    int fd_;
    std::int64_t offset_;
    unsigned char* bytes_;
    std::uint32_t count_;
    std::int64_t sum_ = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> jumped_;
};

} // namespace

std::int64_t sector_read(int fd, std::int64_t offset, void* buf, std::uint32_t len, std::uint32_t* covered)
{
    auto* bytes = static_cast<unsigned char*>(buf);
    *covered = 0;
    if (len % SECTOR_SIZE != 0 || offset < 0) {
        error("internal error in _wio_read");
        SetLastError(EINVAL);
        return -1;
    }
    claim_read_state(fd);
    if (len == 0)
        return 0;

    std::uint32_t good = 0; // sectors the whole read brought before it failed
    // A known bad sector is never read again, not even inside a whole read:
    // on a failing card each touch may cost a long timeout.
    const std::uint64_t first = static_cast<std::uint64_t>(offset) / SECTOR_SIZE;
    const bool clean = read_error_sectors.first_from(first) >= first + len / SECTOR_SIZE;
    if (fast_read && clean) {
        const std::int64_t whole = wio_read_image(fd, offset, bytes, len);
        if (whole == len) {
            *covered = len;
            return whole;
        }
        if (whole == -2) {
            std::memset(bytes, 0, len);
            return -2;
        }
        if (whole == 0 && GetLastError() == 0) {
            std::memset(bytes, 0, len);
            return 0;
        }
        if (whole > 0 && GetLastError() != 0)
            good = static_cast<std::uint32_t>(whole) / SECTOR_SIZE;
    }
    // Whatever the whole read left behind must not show through the sectors
    // read again or skipped; known bad sectors read as zeros every time.
    std::memset(bytes + static_cast<std::size_t>(good) * SECTOR_SIZE, 0, len - good * SECTOR_SIZE);
    sector_prober prober(fd, offset, bytes, len);
    return prober.run(good, static_cast<std::int64_t>(good) * SECTOR_SIZE, fast_read && !clean, covered);
}

void reset_read_ahead()
{
    read_ahead_offset = -1;
    read_ahead_length = 0;
}

void reset_read_state()
{
    reset_read_ahead();
    read_error_sectors.clear();
    nerrors = 0;
}

int read_state_descriptor()
{
    return read_state_fd;
}

void wio_read_range_t::set_range(std::int64_t new_start, std::int64_t new_end, std::int64_t cluster2,
                                 std::uint32_t cluster_size)
{
    start = new_start;
    end = new_end;
    if (start != -1 && start > cluster2 && cluster_size > 0)
        first_cluster = static_cast<std::int32_t>((start - cluster2) / cluster_size + 2);
    else
        first_cluster = 2;
}

void wio_read_range_t::set_range(std::int64_t new_start, std::int64_t new_end)
{
    set_range(new_start, new_end, cluster2, cluster_size);
}

void wio_read_range_t::progress(std::int64_t cluster) const
{
    progress(cluster, cluster2, cluster_size, max_cluster);
}

bool wio_read_range_t::can_read_bytes(bool use, std::int64_t offset, std::uint32_t len) const
{
    if (!use || !in_force())
        return true;
    return offset >= start && offset + len <= end;
}

void wio_read_range_t::progress(std::int64_t cluster, std::int64_t cluster2, std::uint32_t cluster_size,
                                std::int64_t max_cluster) const
{
    if (cluster < first_cluster || cluster_size == 0)
        return;
    std::int64_t last = max_cluster;
    if (end != -1)
        last = end >= cluster2 ? (end - cluster2) / cluster_size + 2 : end - cluster2;
    if (cluster > last || last <= first_cluster)
        return;
    report_progress(static_cast<int>((cluster - first_cluster) * 100 / (last - first_cluster)));
}

int wio_open_file(const char* path, bool write, std::string* opened_name)
{
    if (opened_name)
        opened_name->clear();
    if (!path || !*path) {
        SetLastError(ENOENT);
        return -1;
    }
    if (std::strlen(path) >= PATH_MAX) {
        SetLastError(ENAMETOOLONG);
        return -1;
    }
    int fd = __wio_open_file(path, write);
    if (fd < 0) {
        const int first_error = GetLastError();
        if (first_error != EACCES && first_error != EPERM)
            return -1;
        fd = open_with_rights(path, write);
        if (fd < 0)
            return -1;
    }
    if (opened_name)
        *opened_name = path;
    {
        // A descriptor number the system handed out again after a close we
        // did not see must not inherit the old file's state.
        enter_critical_section(cache_section);
        if (fd == read_state_fd)
            release_read_state(fd);
        leave_critical_section(cache_section);
    }
    unsigned char first[SECTOR_SIZE];
    const std::int64_t got = __wio_read(fd, 0, first, SECTOR_SIZE);
    struct stat info;
    const std::int64_t length = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
    cib_remember(fd, first, got, length);
    SetLastError(0);
    return fd;
}

namespace {

// The error that refuses an input of this kind; 0 for a card or card image.
int input_kind_error(mode_t mode)
{
    if (S_ISREG(mode) || S_ISBLK(mode))
        return 0;
    return S_ISDIR(mode) ? EISDIR : ENOTBLK;
}

} // namespace

int wio_open_input(const char* path, bool write, std::string* opened_name)
{
    if (opened_name)
        opened_name->clear();
    struct stat info;
    // Looked at before opening: opening a pipe waits for a writer.
    if (path && ::stat(path, &info) == 0) {
        if (const int refused = input_kind_error(info.st_mode)) {
            SetLastError(refused);
            return -1;
        }
    }
    int fd = wio_open_file(path, write, opened_name);
    if (fd < 0)
        return -1;
    // And again on what was opened, in case the path changed meanwhile.
    const int refused = ::fstat(fd, &info) != 0 ? errno : input_kind_error(info.st_mode);
    if (refused) {
        wio_close(fd);
        if (opened_name)
            opened_name->clear();
        SetLastError(refused);
        return -1;
    }
    return fd;
}

std::int64_t _wio_getsize_binsearch(int fd, bool exact, std::int64_t hint)
{
    std::int64_t low = 0;
    std::int64_t high = std::int64_t(1) << 37;
    if (hint != -1) {
        const std::int64_t step = hint > 1073741824 ? 536870912 : hint > 1048576 ? 524288 : 512;
        low = hint;
        high = hint + step;
    }
    show_wait("Determining the drive size.\nThis operation can take long time.\nPlease wait...");
    std::int64_t precision = SECTOR_SIZE;
    bool stopped = false;
    unsigned char probe_buffer[SECTOR_SIZE];
    while (high - low > precision) {
        const std::int64_t probe = (low + (high - low) / 2) / SECTOR_SIZE * SECTOR_SIZE;
        // Guards against a bracket that is not sector-aligned closing in on itself.
        if (probe <= low || probe >= high)
            break;
        if (wait_cancelled()) {
            stopped = true;
            break;
        }
        pause_point();
        if (probe >= SECTOR_SIZE && __wio_read(fd, probe - SECTOR_SIZE, probe_buffer, SECTOR_SIZE) == SECTOR_SIZE) {
            low = probe;
            if (!exact)
                precision = probe > 1024000000 ? 1024000000 : probe > 1024000 ? 1024000 : 1024;
        } else {
            high = probe;
        }
    }
    hide_wait();
    if (stopped) {
        SetLastError(ECANCELED);
        return -1;
    }
    SetLastError(0);
    return round_up_to_sector(low);
}

std::int64_t wio_getsize(int fd, bool exact, std::int64_t hint)
{
    struct stat info;
    std::int64_t size = 0;
    if (fstat(fd, &info) != 0) {
        SetLastError(errno);
        return -1;
    }
    if (S_ISREG(info.st_mode))
        size = info.st_size;
    else if (S_ISBLK(info.st_mode))
        size = std::max<std::int64_t>(block_device_size(fd), 0);
    else
        size = std::max<std::int64_t>(__wio_getsize(fd), 0);
    if (size <= 0 && hint != 0) {
        size = _wio_getsize_binsearch(fd, exact, hint);
        if (size < 0)
            return size;
    }
    SetLastError(0);
    return cib_image_size(fd, size);
}

std::int64_t wio_read_image(int fd, std::int64_t offset, void* buf, std::uint32_t len)
{
    if (original_device_size > 0) {
        if (offset >= original_device_size) {
            std::memset(buf, 0, len);
            SetLastError(0);
            return -2;
        }
        if (offset + static_cast<std::int64_t>(len) > original_device_size) {
            std::memset(buf, 0, len);
            // The last partial sector of a plain image is still data.
            len = static_cast<std::uint32_t>(original_device_size - offset);
        }
    }
    return __wio_read(fd, offset + cib_shift(fd), buf, len);
}

std::int64_t _wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len)
{
    std::uint32_t covered = 0;
    return sector_read(fd, offset, buf, len, &covered);
}

namespace {

// wio_read inside the device-read section.
std::int64_t read_in_section(int fd, std::int64_t offset, unsigned char* bytes, std::uint32_t len)
{
    claim_read_state(fd);
    // Zeros wherever nothing is read; the reads below fill or clear the
    // buffer themselves, so it is not cleared twice over.
    if (offset < 0) {
        std::memset(bytes, 0, len);
        SetLastError(EINVAL);
        return -1;
    }
    // The end check comes first so that the cache and the window agree on
    // what lies past the input.
    if (input_size - offset <= 0) {
        std::memset(bytes, 0, len);
        return 0;
    }
    if (wio_read_cached(bytes, fd, offset, len)) {
        if (offset + static_cast<std::int64_t>(len) > input_size)
            std::memset(bytes + (input_size - offset), 0, static_cast<size_t>(offset + len - input_size));
        return len;
    }
    // Whatever is not read reads as zeros: cleared when the reading stops
    // short, never ahead of a read that fills it.
    std::uint32_t done = 0;
    const auto stop = [&](std::int64_t result) {
        std::memset(bytes + done, 0, len - done);
        return result;
    };
    while (done < len) {
        const std::int64_t current = offset + done;
        if (read_ahead_length > 0 && current >= read_ahead_offset
            && current < read_ahead_offset + read_ahead_length) {
            const std::uint32_t count = static_cast<std::uint32_t>(
                std::min<std::int64_t>(len - done, read_ahead_offset + read_ahead_length - current));
            std::memcpy(bytes + done, read_ahead_buffer + (current - read_ahead_offset), count);
            done += count;
            continue;
        }
        if (current >= input_size)
            return stop(len); // the request crosses the end of the input: the rest reads as zeros
        // A long aligned stretch goes straight into the caller's buffer: the
        // window would only copy it once more.
        if (current % SECTOR_SIZE == 0 && len - done >= READ_AHEAD_SIZE && input_size - current >= READ_AHEAD_SIZE) {
            const std::uint32_t length = static_cast<std::uint32_t>(
                std::min<std::int64_t>(len - done, input_size - current) / SECTOR_SIZE * SECTOR_SIZE);
            std::uint32_t covered = 0;
            const std::int64_t got = sector_read(fd, current, bytes + done, length, &covered);
            // A stretch of unreadable sectors reads as zeros; only the end of
            // the data (nothing settled) stops the request.
            if (got < 0 || covered == 0)
                return stop(got < 0 ? got : 0);
            done += covered;
            continue;
        }
        // Whole sectors, so a bad sector is never blamed on its neighbour.
        const std::int64_t start = current / SECTOR_SIZE * SECTOR_SIZE;
        const std::int64_t rest = input_size - start;
        const std::uint32_t length = rest < READ_AHEAD_SIZE
            ? static_cast<std::uint32_t>(round_up_to_sector(rest))
            : READ_AHEAD_SIZE;
        std::uint32_t covered = 0;
        reset_read_ahead();
        const std::int64_t got = sector_read(fd, start, read_ahead_buffer, length, &covered);
        if (got < 0 || covered == 0)
            return stop(got < 0 ? got : 0);
        read_ahead_offset = start;
        read_ahead_length = covered;
        if (current >= start + covered)
            return stop(0); // the data ended before the requested bytes
    }
    return len;
}

} // namespace

std::int64_t wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len)
{
    std::vector<PendingReport> reports;
    enter_critical_section(cache_section);
    deferred_reports = &reports;
    const std::int64_t result = read_in_section(fd, offset, static_cast<unsigned char*>(buf), len);
    deferred_reports = nullptr;
    leave_critical_section(cache_section);
    for (const PendingReport& report : reports)
        report_error(report.message, -1, QVariant(report.sector));
    return result;
}

std::int64_t wio_read_display(std::int64_t offset, void* buf, std::uint32_t len, bool use_range)
{
    if (!wio_read_range.can_read_bytes(use_range, offset, len)) {
        if (!buf)
            return -2;
        std::memset(buf, 0, len);
        return 0;
    }
    if (!buf)
        return len;
    return wio_read(input, offset, buf, len);
}

std::int64_t wio_read_concurrent(std::int64_t offset, void* buf, std::uint32_t len, bool use_range)
{
    if (!buf || len == 0 || offset < 0 || offset % SECTOR_SIZE != 0 || len % SECTOR_SIZE != 0 || !fast_read ||
        !wio_read_range.can_read_bytes(use_range, offset, len))
        return wio_read_display(offset, buf, len, use_range);
    const std::int64_t end = offset + static_cast<std::int64_t>(len);
    std::int64_t shift = 0;
    enter_critical_section(cache_section);
    // The read state must be this input's, so its bad sectors are known.
    bool plain = cache_fd == -1 && read_state_fd == input && input != -1 && end <= input_size &&
                 (original_device_size <= 0 || end <= original_device_size);
    if (plain) {
        plain = read_error_sectors.first_from(static_cast<std::uint64_t>(offset) / SECTOR_SIZE) >=
                static_cast<std::uint64_t>(end) / SECTOR_SIZE;
        shift = cib_shift(input);
    }
    leave_critical_section(cache_section);
    if (plain && __wio_read(input, offset + shift, buf, len) == len) {
        SetLastError(0);
        return len;
    }
    return wio_read_display(offset, buf, len, use_range);
}

void wio_close(int& fd)
{
    if (fd == -1)
        return;
    enter_critical_section(cache_section);
    release_read_state(fd);
    leave_critical_section(cache_section);
    cib_forget(fd);
    __wio_close(fd);
    fd = -1;
}

bool wio_was_read_error(std::int64_t offset)
{
    if (offset < 0)
        return false;
    return read_error_sectors.contains(static_cast<std::uint64_t>(offset) / SECTOR_SIZE);
}

std::int64_t wio_unreadable_sectors_in(std::int64_t offset, std::int64_t length)
{
    if (offset < 0 || length <= 0)
        return 0;
    const std::uint64_t first = static_cast<std::uint64_t>(offset) / SECTOR_SIZE;
    const std::uint64_t end = (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) + SECTOR_SIZE - 1) / SECTOR_SIZE;
    enter_critical_section(cache_section);
    const std::uint64_t n = read_error_sectors.count_in(first, end);
    leave_critical_section(cache_section);
    return static_cast<std::int64_t>(n);
}

std::int64_t wio_unreadable_sector_count()
{
    enter_critical_section(cache_section);
    const std::uint64_t n = read_error_sectors.size();
    leave_critical_section(cache_section);
    return static_cast<std::int64_t>(n);
}

void wio_init() {}

void wio_term() {}
