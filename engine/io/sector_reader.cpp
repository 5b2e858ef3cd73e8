#include "engine/io/sector_reader.h"

#include "engine/io/card_image.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"

#include <QVariant>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

int input = -1;
std::int64_t input_size = 0;
std::int64_t original_device_size = 0;
sector_ranges read_error_sectors;
int nerrors = 0;
bool fast_read = true;

alignas(4096) unsigned char read_ahead_buffer[READ_AHEAD_SIZE];
std::int64_t read_ahead_offset = -1;
std::uint32_t read_ahead_length = 0;

namespace {

// The descriptor the window, the cache and the unreadable sectors were
// filled from.
std::atomic<int> read_state_fd{-1};
ReadStateListener read_state_listener = nullptr;

thread_local std::vector<deferred_read_errors::report>* deferred_reports = nullptr;

void give_up_read_state(int fd)
{
    if (read_state_listener)
        read_state_listener(fd);
    reset_read_state();
}

} // namespace

void set_read_state_listener(ReadStateListener listener)
{
    read_state_listener = listener;
}

void claim_read_state(int fd)
{
    if (fd == read_state_fd)
        return;
    give_up_read_state(read_state_fd);
    read_state_fd = fd;
}

// Forgets everything read from `fd` when it owns the read state.
void release_read_state(int fd)
{
    if (fd != read_state_fd)
        return;
    give_up_read_state(fd);
    read_state_fd = -1;
}

deferred_read_errors::deferred_read_errors()
{
    deferred_reports = &reports;
    collecting = true;
}

deferred_read_errors::~deferred_read_errors()
{
    stop();
}

void deferred_read_errors::stop()
{
    if (collecting)
        deferred_reports = nullptr;
    collecting = false;
}

void deferred_read_errors::send()
{
    stop();
    for (const report& pending : reports)
        report_error(pending.message, -1, QVariant(pending.sector));
    reports.clear();
}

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
            deferred_reports->push_back({get_error_desc(err).qstring(), static_cast<qlonglong>(sector)});
        else
            report_error(get_error_desc(err).qstring(), -1, QVariant(static_cast<qlonglong>(sector)));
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
        // What came in whole is kept: after a failure the sectors from there
        // on are tried, and at the end of the data (a short read without a
        // failure) only the sector it ends in is read again, not every
        // sector of the request one by one.
        if (whole > 0)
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
