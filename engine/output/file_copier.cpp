/*
 * Writes recovered files out of the card into new files, either read whole into one buffer and
 * written at once, or streamed through stream_file_data in cluster-aligned blocks. The streaming
 * reader is picked by fat_copy: volume runs, a contiguous area from the first cluster, or the FAT
 * chain of the given copy. All writes go through write_all, and a failed open, write or close
 * becomes the errno given to SetLastError plus one "write error" message. After each block is
 * written, the unreadable sectors its bytes cover are counted from the read state, because those
 * bytes were written as zeros.
 */
#include "engine/output/file_copier.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/file_reader.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"

#include "platform/pause_gate.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <vector>

namespace {

void report_write_error(const char* path, int error)
{
    msgbox(INTS("File %s: write error %d"), path, error);
}

// Creates the file, or truncates an existing one (mode 0666 before the umask), retrying an open
// interrupted by a signal; the errno goes to *error, 0 on success.
int create_file(const char* path, int* error)
{
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    *error = fd < 0 ? errno : 0;
    return fd;
}

// Closing reports a failure of the last writes; it counts as a write error.
int close_file(int fd)
{
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

// Writes at most 1 GiB per call so the count fits size_t and ssize_t. A write that returns 0 would
// otherwise repeat forever, so it is taken as a full disk (ENOSPC).
int write_all(int fd, const unsigned char* data, std::int64_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(std::min<std::int64_t>(length, 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;
        data += n;
        length -= n;
    }
    return 0;
}

// Example: 24576-byte clusters give 342 clusters, 8404992 bytes; 32768-byte clusters give exactly
// 8388608; with no cluster size, 512-byte units also give 8388608.
std::int64_t copy_block_size()
{
    const std::int64_t cluster = cluster_size ? cluster_size : 512;
    const std::int64_t wanted = 8 * 1024 * 1024;
    return (wanted + cluster - 1) / cluster * cluster;
}

bool write_file(const char* path, const unsigned char* buffer, std::int64_t length)
{
    int error = 0;
    const int fd = create_file(path, &error);
    if (fd < 0) {
        SetLastError(error);
        report_write_error(path, error);
        return false;
    }
    error = write_all(fd, buffer, length);
    // The file is closed even after a failed write; the write error wins over the close error.
    const int close_error = close_file(fd);
    if (!error)
        error = close_error;
    if (error) {
        SetLastError(error);
        report_write_error(path, error);
        return false;
    }
    return true;
}

bool copy_file_through_memory(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                              const char* path, bool)
{
    // An allocation failure gives ENOMEM without a message, unlike the write failures.
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(static_cast<size_t>(std::max<std::int64_t>(size, 0)));
    } catch (const std::bad_alloc&) {
        SetLastError(ENOMEM);
        return false;
    }
    if (!read_file(buffer.data(), size, first, fat_copy, shift))
        return false;
    return write_file(path, buffer.data(), size);
}

std::int64_t unreadable_sectors_of(std::int64_t length, std::int64_t first, int fat_copy, std::int64_t shift,
                                   std::int64_t skip)
{
    if (fat_copy == FAT_COPY_RUNS)
        return length > 0 ? unreadable_sectors_in_runs(length, shift, skip) : 0;
    if (length <= 0 || cluster_size == 0)
        return 0;
    if (fat_copy == -1)
        return wio_unreadable_sectors_in(calc_cluster_pos(first) + shift + skip, length);
    // Along the chain: the clusters before `skip`, then those the bytes lie in.
    std::int64_t cluster = first;
    // Steps once for each full cluster below skip. With 4096-byte clusters and skip 10000 it steps
    // twice, and at = 1808 within the third cluster.
    for (std::int64_t passed = cluster_size; passed <= skip && is_good_cluster(cluster); passed += cluster_size)
        cluster = fat_next(static_cast<int>(cluster), fat_copy);
    std::int64_t at = skip % cluster_size;
    std::int64_t n = 0;
    // Stops at the chain's end or a bad link; bytes past it add nothing.
    while (length > 0 && is_good_cluster(cluster) && cluster < max_cluster) {
        const std::int64_t amount = std::min<std::int64_t>(length, cluster_size - at);
        n += wio_unreadable_sectors_in(calc_cluster_pos(cluster) + shift + at, amount);
        length -= amount;
        at = 0;
        cluster = fat_next(static_cast<int>(cluster), fat_copy);
    }
    return n;
}

int stream_file_data(int fd, std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                     std::int64_t* written, std::int64_t* unreadable)
{
    std::int64_t done = 0;
    std::int64_t bad = 0;
    const auto finish = [&](int error) {
        if (written)
            *written = done;
        if (unreadable)
            *unreadable = bad;
        return error;
    };
    if (size <= 0)
        return finish(0);
    std::vector<unsigned char> buffer;
    try {
        buffer.resize(static_cast<size_t>(std::min(copy_block_size(), size)));
    } catch (const std::bad_alloc&) {
        return finish(ENOMEM);
    }
    std::int64_t cluster = first;
    while (done < size) {
        pause_point();
        // Blocks are whole clusters except the last, so along a chain each block starts on a
        // cluster boundary and cluster is its first cluster.
        const std::int64_t amount = std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), size - done);
        const std::int64_t block_first = cluster;
        if (fat_copy == FAT_COPY_RUNS) {
            const std::int64_t got = read_volume_runs(buffer.data(), amount, shift, done);
            if (got < 0)
                return finish(GetLastError() ? GetLastError() : EIO);
            if (got < amount) {
                // The chain ended inside this block: its bytes are still given back.
                const int error = write_all(fd, buffer.data(), got);
                // done counts only bytes that reached the file, so *written stays right when this
                // write fails.
                done += error ? 0 : got;
                return finish(error ? error : EIO);
            }
        } else if (fat_copy == -1) {
            if (read_contiguous(buffer.data(), amount, first, shift, done) != amount)
                return finish(GetLastError() ? GetLastError() : EIO);
        } else {
            if (cluster == 0) // the chain ended before the file did
                return finish(EIO);
            std::int64_t walked = 0;
            const std::int64_t next = read_chain(buffer.data(), amount, cluster, fat_copy, shift, false, &walked);
            if (next == -1)
                return finish(GetLastError() ? GetLastError() : EIO);
            if (walked < amount) {
                // The chain ended inside this block: its bytes are still given back.
                const int error = write_all(fd, buffer.data(), walked);
                done += error ? 0 : walked;
                return finish(error ? error : EIO);
            }
            cluster = next;
        }
        if (const int error = write_all(fd, buffer.data(), amount))
            return finish(error);
        // Unreadable sectors read as zeros: the copy goes on, but says so.
        // (Along a chain, counted from this block's first cluster: walking
        // from the file's start for every block would grow with its square.)
        bad += fat_copy < 0 ? unreadable_sectors_of(amount, first, fat_copy, shift, done)
                            : unreadable_sectors_of(amount, block_first, fat_copy, shift, 0);
        // done moves only after counting, because for runs and contiguous files the count uses
        // done as the block's offset within the file.
        done += amount;
    }
    return finish(0);
}

// Through memory, the unreadable count is taken for the whole file, and only after a successful
// copy. When streaming, a copy that stops short without an error code still fails with EIO, and
// the bytes already written stay in the file.
bool copy_file(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift, const char* path,
               bool through_memory, std::int64_t* unreadable)
{
    if (unreadable)
        *unreadable = 0;
    if (through_memory) {
        const bool ok = copy_file_through_memory(size, first, fat_copy, shift, path);
        if (ok && unreadable)
            *unreadable = unreadable_sectors_of(size, first, fat_copy, shift, 0);
        return ok;
    }
    int error = 0;
    const int fd = create_file(path, &error);
    if (fd < 0) {
        SetLastError(error);
        report_write_error(path, error);
        return false;
    }
    std::int64_t done = 0;
    error = stream_file_data(fd, size, first, fat_copy, shift, &done, unreadable);
    const int close_error = close_file(fd);
    if (!error)
        error = close_error;
    // A negative size counts as 0, so an empty or negative size with no error gives an empty file
    // and success.
    if (error || done < std::max<std::int64_t>(size, 0)) {
        SetLastError(error ? error : EIO);
        report_write_error(path, error ? error : EIO);
        return false;
    }
    return true;
}
