#include "engine/io/device_io.h"

#include "engine/io/card_image.h"
#include "engine/io/container_image.h"
#include "engine/io/device_cache.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "platform/admin_open.h"
#include "platform/block_device.h"
#include "platform/pause_gate.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write to the input makes what the window and the cache hold of those
// bytes stale.
void forget_written(int fd, std::int64_t offset, std::uint32_t length)
{
    // Writes to other files (the cache's own among them, made inside the
    // section) have nothing to do here.
    if (fd != read_state_descriptor())
        return;
    enter_critical_section(cache_section);
    if (fd == read_state_descriptor()) {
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
    // A descriptor number the system handed out again after a close we
    // did not see must not inherit the old file's state. Only then is the
    // section taken: a stopped task's read may hold it for a minute, and
    // the interface opens files (a card image chosen) meanwhile. No other
    // thread can make this new descriptor the owner.
    if (fd == read_state_descriptor()) {
        enter_critical_section(cache_section);
        if (fd == read_state_descriptor())
            release_read_state(fd);
        leave_critical_section(cache_section);
    }
    // Whether it is a card image is read from its first bytes when first
    // asked: the opener may be the interface, and the card slow.
    struct stat info;
    const std::int64_t length = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? info.st_size : -1;
    cib_remember_later(fd, length);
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
    // A fixed VHD is the card's bytes and a footer.
    if (S_ISREG(info.st_mode) && !cib_header(fd, nullptr))
        size = container_card_size(container_of_file(fd, size), size);
    SetLastError(0);
    return cib_image_size(fd, size);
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
    // What this read takes from the device may go to the cache's writer.
    wait_for_cache_writer();
    enter_critical_section(cache_section);
    deferred_read_errors reports;
    const std::int64_t result = read_in_section(fd, offset, static_cast<unsigned char*>(buf), len);
    reports.stop();
    leave_critical_section(cache_section);
    reports.send();
    return result;
}

std::int64_t wio_read_side_by_side(std::int64_t offset, void* buf, std::uint32_t len, bool* hand_over)
{
    if (hand_over)
        *hand_over = false;
    if (len == 0 || offset < 0 || offset % SECTOR_SIZE != 0 || len % SECTOR_SIZE != 0 || !fast_read)
        return wio_read(input, offset, buf, len);
    const std::int64_t end = offset + static_cast<std::int64_t>(len);
    std::int64_t shift = 0;
    // The bytes read go to the cache's writer: wait here, outside the
    // section, while it is far behind.
    wait_for_cache_writer();
    enter_critical_section(cache_section);
    // The read state must be this input's, so its bad sectors are known.
    bool plain = read_state_descriptor() == input && input != -1 && end <= input_size &&
                 (original_device_size <= 0 || end <= original_device_size);
    // With a cache only a stretch it holds none of is read here (and handed
    // to it); the rest is served by the cache.
    const bool for_cache = plain && cache_fd != -1 && cache_lacks(input, offset, len);
    if (plain && cache_fd != -1 && !for_cache)
        plain = false;
    if (plain) {
        plain = read_error_sectors.first_from(static_cast<std::uint64_t>(offset) / SECTOR_SIZE) >=
                static_cast<std::uint64_t>(end) / SECTOR_SIZE;
        shift = cib_shift(input);
    }
    leave_critical_section(cache_section);
    if (plain && __wio_read(input, offset + shift, buf, len) == len) {
        if (for_cache && hand_over)
            *hand_over = true;
        else if (for_cache)
            wio_hand_to_cache(offset, buf, len);
        SetLastError(0);
        return len;
    }
    return wio_read(input, offset, buf, len);
}

void wio_hand_to_cache(std::int64_t offset, const void* buf, std::uint32_t len)
{
    enter_critical_section(cache_section);
    if (read_state_descriptor() == input)
        cache_device_bytes(input, offset, buf, len);
    leave_critical_section(cache_section);
}

void wio_close(int& fd)
{
    if (fd == -1)
        return;
    // A descriptor that never owned the read state (one the interface
    // opened to measure a card image) closes without waiting for the
    // section another task's read may hold.
    if (fd == read_state_descriptor()) {
        enter_critical_section(cache_section);
        release_read_state(fd);
        leave_critical_section(cache_section);
    }
    cib_forget(fd);
    __wio_close(fd);
    fd = -1;
}

void wio_init() {}

void wio_term() {}
