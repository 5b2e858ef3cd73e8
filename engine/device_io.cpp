/*
 * Reads the input card or image sector by sector for the engine's passes. wio_read enters
 * cache_section and serves each request from the cache, the read-ahead window or sector_read,
 * which records every unreadable sector in read_error_sectors and leaves zeros in its place;
 * reports of those sectors are queued and sent only after the section is left. All of this read
 * state belongs to one descriptor, read_state_fd. Claiming it for another descriptor, closing it,
 * reopening a reused number or writing to it discards whatever has become stale. Opening falls
 * back to a rights request when a device node is refused, and the size comes from fstat, the block
 * device or a binary search over readable sectors.
 */
#include "engine/device_io.h"

#include "engine/card_image.h"
#include "engine/device_cache.h"
#include "engine/engine_messages.h"
#include "engine/engine_utils.h"
#include "engine/shared_state.h"
#include "engine/volume_state.h"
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

// Descriptor of the card or image the passes read; wio_read_display and wio_read_concurrent read
// from it.
int input = -1;
// Bytes of the input that read_in_section delivers; reads at or beyond this size give zeros.
std::int64_t input_size = 0;
// When above 0, wio_read_image treats this as the end of the data and reads nothing at or past it
// from the descriptor.
std::int64_t original_device_size = 0;
// Sector numbers (offset / SECTOR_SIZE) that failed once; sector_read does not read them again and
// leaves zeros in their place.
std::set<std::uint64_t> read_error_sectors;
// Count of failed sectors since the read state was last reset.
int nerrors = 0;
// When set, sector_read first tries the whole request in one call and goes sector by sector only
// when that falls short; wio_read_concurrent also requires it.
bool fast_read = true;
wio_read_range_t wio_read_range;


namespace {

alignas(4096) unsigned char read_ahead_buffer[READ_AHEAD_SIZE];
// An offset of -1 with a length of 0 marks an empty window; the length is what sector_read
// covered, which can be less than was asked for.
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
// Points to wio_read's local list only while that call holds the section; any other caller of
// sector_read reports at once.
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
    // Checked again inside the section, because the first check ran without it and the owner can
    // change in between.
    if (fd == read_state_fd) {
        // Any overlap empties the whole window: a window at 4096 of 65536 bytes and a write of
        // 8192 bytes at 0 overlap, since 0 < 69632 and 8192 > 4096.
        if (read_ahead_length > 0 && offset < read_ahead_offset + read_ahead_length
            && offset + length > read_ahead_offset) {
            read_ahead_offset = -1;
            read_ahead_length = 0;
        }
        forget_cached(fd, offset, length);
    }
    leave_critical_section(cache_section);
}

// The constructor runs during static initialization and registers forget_written as the write
// listener.
const struct WriteListenerInstaller {
    WriteListenerInstaller() { set_write_listener(&forget_written); }
} write_listener_installer;

} // namespace

void claim_read_state(int fd)
{
    // Claiming again for the current owner keeps its window, cache and bad sectors.
    if (fd == read_state_fd)
        return;
    // The previous owner's cache and bad-sector list describe another file and must not answer for
    // this one.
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
    // With 512-byte sectors, 1000 rounds up to 1024 and 1024 stays 1024.
    return (bytes + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE;
}

// Asks for rights to open a device node the user was refused.
int open_with_rights(const char* path, bool write)
{
    const QString canonical = canonical_device_node(QFile::decodeName(path));
    // Returns without touching the last error, which still holds the refusal from the first open.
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
    // The helper's own error is kept; a failure that carries none is reported as EACCES.
    SetLastError(result.fd >= 0 ? 0 : (result.error ? result.error : EACCES));
    // A message appears only when rights were granted and the open still failed; a refused request
    // stays silent.
    if (result.fd < 0 && result.granted)
        msgbox("Can't open the input drive: %s", get_error_desc(GetLastError()));
    return result.fd;
}

} // namespace

std::int64_t sector_read(int fd, std::int64_t offset, void* buf, std::uint32_t len, std::uint32_t* covered)
{
    auto* bytes = static_cast<unsigned char*>(buf);
    *covered = 0;
    // Requests must be whole sectors at a non-negative offset; a zero length still claims the read
    // state before returning 0.
    if (len % SECTOR_SIZE != 0 || offset < 0) {
        error("internal error in _wio_read");
        SetLastError(EINVAL);
        return -1;
    }
    claim_read_state(fd);
    if (len == 0)
        return 0;

    if (fast_read) {
        // Fast path, one call for the whole request. A full read ends here, and -2 (past the
        // original size) or a clean 0 returns zeros without trying sector by sector.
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
    }
    // Whatever the whole read left behind must not show through skipped sectors.
    std::memset(bytes, 0, len);

    // sum counts the bytes actually read, while *covered counts how far the buffer was handled,
    // skipped and failed sectors included: four sectors with the second unreadable give sum = 3
    // sectors and covered = 4.
    std::int64_t sum = 0;
    int failures = 0;
    for (std::uint32_t position = 0; position < len; position += SECTOR_SIZE) {
        const std::uint64_t sector = static_cast<std::uint64_t>(offset + position) / SECTOR_SIZE;
        // A sector that failed before stays zero and is not read again.
        if (read_error_sectors.count(sector)) {
            *covered = position + SECTOR_SIZE;
            continue;
        }
        const std::int64_t got = wio_read_image(fd, offset + position, bytes + position, SECTOR_SIZE);
        const int err = GetLastError();
        if (got == SECTOR_SIZE) {
            sum += got;
            *covered = position + SECTOR_SIZE;
            continue;
        }
        if (got == -2) {
            // Past the measured end: the data ends here.
            return sum > 0 ? sum : -2;
        }
        // A short read with no error is the end of the data, not a bad sector.
        if (got >= 0 && err == 0) {
            // The data ends inside this sector.
            std::memset(bytes + position + got, 0, SECTOR_SIZE - static_cast<std::uint32_t>(got));
            *covered = position + static_cast<std::uint32_t>(got);
            return sum + got;
        }
        std::memset(bytes + position, 0, SECTOR_SIZE);
        // The sector is recorded first, so later reads and wio_was_read_error know about it.
        read_error_sectors.insert(sector);
        *covered = position + SECTOR_SIZE;
        if (deferred_reports)
            deferred_reports->push_back({qt_error_string(err), static_cast<qlonglong>(sector)});
        else
            report_error(qt_error_string(err), -1, QVariant(static_cast<qlonglong>(sector)));
        ++nerrors;
        // After MAX_SECTOR_FAILURES_PER_READ failures in one request, the remaining sectors are
        // marked bad without being read and the request ends fully covered, so the caller moves
        // past the damaged stretch.
        if (++failures >= MAX_SECTOR_FAILURES_PER_READ) {
            for (std::uint32_t rest = position + SECTOR_SIZE; rest < len; rest += SECTOR_SIZE)
                read_error_sectors.insert(static_cast<std::uint64_t>(offset + rest) / SECTOR_SIZE);
            *covered = len;
            return sum;
        }
        // A cancel returns what was read so far; *covered includes the sector that just failed.
        if (cancelled())
            return sum;
    }
    return sum;
}

void reset_read_ahead()
{
    read_ahead_offset = -1;
    read_ahead_length = 0;
}

// Empties the window, forgets the bad sectors and zeroes the error count; the cache is left alone
// here.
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
    // first_cluster maps start to a cluster number, counting from 2 at cluster2. With cluster2 at
    // 1048576 and 32768-byte clusters, start 1114112 gives 65536 / 32768 + 2 = 4. No range (-1),
    // or a start not past cluster2, gives 2.
    if (start != -1 && start > cluster2 && cluster_size > 0)
        first_cluster = static_cast<std::int32_t>((start - cluster2) / cluster_size + 2);
    else
        first_cluster = 2;
}

void wio_read_range_t::set_range(std::int64_t new_start, std::int64_t new_end)
{
    // Uses the cluster2 and cluster_size already stored in the range.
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
    // Otherwise the whole span must lie in [start, end), so a read that crosses end is refused
    // entirely.
    return offset >= start && offset + len <= end;
}

void wio_read_range_t::progress(std::int64_t cluster, std::int64_t cluster2, std::uint32_t cluster_size,
                                std::int64_t max_cluster) const
{
    if (cluster < first_cluster || cluster_size == 0)
        return;
    std::int64_t last = max_cluster;
    // The last cluster comes from end when one is set, else from max_cluster. With the example
    // above, end 1376256 gives 327680 / 32768 + 2 = 12, and cluster 8 counted from first cluster 4
    // reports (8 - 4) * 100 / (12 - 4) = 50.
    if (end != -1)
        last = end >= cluster2 ? (end - cluster2) / cluster_size + 2 : end - cluster2;
    // Clusters past the last one, or a span of one cluster or less, report nothing; this also
    // avoids dividing by zero.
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
    // Paths of PATH_MAX bytes or more are refused before any system call.
    if (std::strlen(path) >= PATH_MAX) {
        SetLastError(ENAMETOOLONG);
        return -1;
    }
    int fd = __wio_open_file(path, write);
    if (fd < 0) {
        const int first_error = GetLastError();
        // Only a refusal (EACCES or EPERM) leads to a rights request; any other error is returned
        // as it is.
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
    // The first sector is read straight from the descriptor, past the window, the cache and the
    // bad-sector list, and handed to cib_remember with whatever count came back.
    unsigned char first[SECTOR_SIZE];
    const std::int64_t got = __wio_read(fd, 0, first, SECTOR_SIZE);
    cib_remember(fd, first, got);
    // Clears any error left by that first read, so a successful open reports 0.
    SetLastError(0);
    return fd;
}

std::int64_t _wio_getsize_binsearch(int fd, bool exact, std::int64_t hint)
{
    std::int64_t low = 0;
    // Without a hint the search spans 0 to 2^37 bytes. A hint narrows it to hint .. hint + step,
    // where step is 512 bytes, 512 KiB or 512 MiB as the hint exceeds neither, 1 MiB or 1 GiB; the
    // answer never leaves that bracket.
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
        // The midpoint is rounded down to a sector; a readable sector just below it proves the
        // size reaches at least that far.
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
            // A non-exact search accepts coarser precision once a probe succeeds. Past about 1 GB
            // it stops when the bracket is under 1,024,000,000 bytes, so the size found can be
            // short by up to that much.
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
    // low is the largest size shown to be readable.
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
    // A search runs only when the system gave no size; a hint of 0 accepts 0, and -1 searches the
    // full bracket.
    if (size <= 0 && hint != 0) {
        size = _wio_getsize_binsearch(fd, exact, hint);
        // A cancelled search returns -1 with ECANCELED.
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
        // A request that straddles the end is zeroed whole and read only up to the end: with the
        // end at 1000, offset 512 and 1024 bytes reads 488 bytes.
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
    // Same as sector_read without the covered count; it does not enter the device-read section
    // itself.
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
    // The cache can answer a request that crosses the end of the input, and the bytes past
    // input_size are then cleared: input_size 1000, offset 512 and 1024 bytes clear the last 536.
    if (wio_read_cached(bytes, fd, offset, len)) {
        if (offset + static_cast<std::int64_t>(len) > input_size)
            std::memset(bytes + (input_size - offset), 0, static_cast<size_t>(offset + len - input_size));
        return len;
    }
    // Whatever is not read reads as zeros: cleared when the reading stops
    // short, never ahead of a read that fills it.
    std::uint32_t done = 0;
    // Clears the unread rest and returns the given result, so every exit leaves the whole buffer
    // defined.
    const auto stop = [&](std::int64_t result) {
        std::memset(bytes + done, 0, len - done);
        return result;
    };
    while (done < len) {
        const std::int64_t current = offset + done;
        // Bytes already in the window are copied first, as many as the window still holds.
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
            // A failed, ended or empty direct read stops here with zeros for the rest; a read that
            // skipped bad sectors still advances by what it covered.
            if (got <= 0)
                return stop(got);
            if (covered == 0)
                return stop(0);
            done += covered;
            continue;
        }
        // Whole sectors, so a bad sector is never blamed on its neighbour.
        const std::int64_t start = current / SECTOR_SIZE * SECTOR_SIZE;
        const std::int64_t rest = input_size - start;
        // The window takes up to READ_AHEAD_SIZE bytes from the sector that holds current; near
        // the end of the input it shrinks to the rest, rounded up to whole sectors.
        const std::uint32_t length = rest < READ_AHEAD_SIZE
            ? static_cast<std::uint32_t>(round_up_to_sector(rest))
            : READ_AHEAD_SIZE;
        std::uint32_t covered = 0;
        // Emptied before the refill, so a failed read never leaves the old position paired with
        // new bytes.
        reset_read_ahead();
        const std::int64_t got = sector_read(fd, start, read_ahead_buffer, length, &covered);
        if (got <= 0)
            return stop(got);
        read_ahead_offset = start;
        // The window keeps only what sector_read covered, and the next pass of the loop copies
        // from it.
        read_ahead_length = covered;
        if (current >= start + covered)
            return stop(0); // the data ended before the requested bytes
    }
    return len;
}

} // namespace

std::int64_t wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len)
{
    // Reports gathered inside the section are sent after leaving it, on this thread, in the order
    // they were found.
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
    // Outside the active range a read returns zeros and 0 bytes. A null buffer only asks whether
    // the read is allowed and gets len or -2, with nothing read.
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
    // Only aligned, whole-sector reads with fast_read on and inside the range may skip the
    // section; anything else takes the locked path.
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
        const auto bad = read_error_sectors.lower_bound(static_cast<std::uint64_t>(offset) / SECTOR_SIZE);
        // lower_bound finds the first bad sector at or after the span's first sector, and the span
        // is clean if that sector lies past its last: offset 0 with four sectors and sector 4 bad
        // passes, since 4 >= 4.
        plain = bad == read_error_sectors.end() || *bad >= static_cast<std::uint64_t>(end) / SECTOR_SIZE;
        shift = cib_shift(input);
    }
    leave_critical_section(cache_section);
    // The read itself runs outside the section, so other readers are not held up; a short or
    // failed read falls back to the locked path, which finds and records the bad sectors.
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
    // The read state is dropped before the descriptor is closed, so a later descriptor with the
    // same number starts clean.
    release_read_state(fd);
    leave_critical_section(cache_section);
    cib_forget(fd);
    __wio_close(fd);
    // The caller's variable is reset, so a second close does nothing.
    fd = -1;
}

bool wio_was_read_error(std::int64_t offset)
{
    if (offset < 0)
        return false;
    // Consults only the recorded set and never reads the device.
    return read_error_sectors.count(static_cast<std::uint64_t>(offset) / SECTOR_SIZE) != 0;
}

// Nothing to set up or tear down: the read state is initialized statically and reset on claim and
// close.
void wio_init() {}

void wio_term() {}
