/*
 * Writes files into a folder through a uniquely named temporary, opened with O_EXCL relative to
 * the folder's descriptor. The temporary is filled, closed, and only then given its final name; on
 * any failure it is removed. The final name is either fixed, replacing or refusing an existing
 * file, or found by a caller's chooser that tries names until publish takes one. Every name must
 * be a single path component. Errors go to SetLastError and, except for a taken name, to one
 * message.
 */
#include "engine/output/safe_file_writer.h"

#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/output/file_copier.h"


#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Rejects null, empty, ".", ".." and anything with a slash, so names stay inside the opened
// folder.
bool is_one_component(const char* name)
{
    if (!name || !*name)
        return false;
    const std::string text(name);
    return text != "." && text != ".." && text.find('/') == std::string::npos;
}

// The process id, a shared counter and a per-thread random number keep the temporaries of
// different processes and threads apart; the leading dot hides them from ordinary listings.
std::string temporary_name()
{
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random(std::random_device{}());
    char text[64];
    std::snprintf(text, sizeof text, ".tidewhistle-%d-%u-%08x.part", static_cast<int>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned>(random()));
    return text;
}

int open_folder(const char* folder)
{
    int fd;
    do {
        fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Gives the finished temporary its name; 0 or the error number.
int publish(int dir_fd, const std::string& temp, const char* name, bool replace)
{
    if (replace)
        return ::renameat(dir_fd, temp.c_str(), dir_fd, name) == 0 ? 0 : errno;
    if (::renameat2(dir_fd, temp.c_str(), dir_fd, name, RENAME_NOREPLACE) == 0)
        return 0;
    // Only the errors meaning the no-replace flag is unsupported fall back; EEXIST and others are
    // returned as they are.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // File systems without the no-replace rename: a hard link fails on an
    // existing name; where links are not offered either, look first.
    if (::linkat(dir_fd, temp.c_str(), dir_fd, name, 0) == 0) {
        ::unlinkat(dir_fd, temp.c_str(), 0);
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    struct stat st;
    if (::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    return ::renameat(dir_fd, temp.c_str(), dir_fd, name) == 0 ? 0 : errno;
}

// Runs `fill` on a new temporary file in `folder` and gives it its name
// through `name_it` (0 or the error number). `shown` names the file in the
// error message.
bool write_through_temporary(const char* folder, const char* shown_name, const std::function<int(int)>& fill,
                             const std::function<int(int dir_fd, const std::string& temp)>& name_it)
{
    const std::string shown = std::string(folder ? folder : "") + "/" + (shown_name ? shown_name : "");
    auto fail = [&](int error, bool say) {
        SetLastError(error);
        if (say)
            msgbox(INTS("File %s: write error %d"), shown.c_str(), error);
        return false;
    };
    if (!folder || !is_one_component(shown_name))
        return fail(EINVAL, true);
    const int dir_fd = open_folder(folder);
    if (dir_fd < 0)
        return fail(errno, true);

    std::string temp;
    int fd = -1;
    // A clash with an existing name or an interrupted open tries a new name, up to 100 times; any
    // other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporary_name();
        fd = ::openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0) {
        const int error = errno;
        ::close(dir_fd);
        return fail(error, true);
    }
    int error = fill(fd);
    // A close failure counts only when filling succeeded, and naming happens only after a clean
    // close.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        error = name_it(dir_fd, temp);
    // On any failure the temporary is removed from the folder.
    if (error)
        ::unlinkat(dir_fd, temp.c_str(), 0);
    ::close(dir_fd);
    // A taken name fails without a message, leaving EEXIST for the caller to handle.
    if (error)
        return fail(error, error != EEXIST);
    return true;
}

// Names the temporary `name`, or, through `choose`, the first free name.
std::function<int(int, const std::string&)> naming(const char* name, bool replace)
{
    return [name, replace](int dir_fd, const std::string& temp) {
        return is_one_component(name) ? publish(dir_fd, temp, name, replace) : EINVAL;
    };
}

std::function<int(int, const std::string&)> naming(const choose_name_fn& choose)
{
    // The chooser calls the given function with each candidate until one is published; every try
    // refuses an existing name.
    return [&choose](int dir_fd, const std::string& temp) {
        return choose([&](const char* name) {
            return is_one_component(name) ? publish(dir_fd, temp, name, false) : EINVAL;
        });
    };
}

} // namespace

bool copy_file_into(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift, const char* folder,
                    const char* name, bool replace, std::int64_t* unreadable)
{
    return write_through_temporary(
        folder, name, [&](int fd) { return stream_file_data(fd, size, first, fat_copy, shift, nullptr, unreadable); },
        naming(name, replace));
}

bool write_file_into(const char* folder, const char* name, const unsigned char* data, std::int64_t length,
                     bool replace)
{
    // Null data is allowed only for zero length; otherwise EINVAL.
    return write_through_temporary(
        folder, name, [&](int fd) { return data || length == 0 ? write_all(fd, data, length) : EINVAL; },
        naming(name, replace));
}

bool copy_file_to_free_name(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                            const char* folder, const char* wanted, const choose_name_fn& choose,
                            std::int64_t* unreadable)
{
    return write_through_temporary(
        folder, wanted, [&](int fd) { return stream_file_data(fd, size, first, fat_copy, shift, nullptr, unreadable); },
        naming(choose));
}

bool write_file_to_free_name(const char* folder, const char* wanted, const choose_name_fn& choose,
                             const unsigned char* data, std::int64_t length)
{
    return write_through_temporary(
        folder, wanted, [&](int fd) { return data || length == 0 ? write_all(fd, data, length) : EINVAL; },
        naming(choose));
}

// Claims the name by creating an empty file exclusively: 0, EEXIST when the name is taken, or
// another errno.
int reserve_file_name(const char* folder, const char* name)
{
    if (!folder || !is_one_component(name))
        return EINVAL;
    const int dir_fd = open_folder(folder);
    if (dir_fd < 0)
        return errno;
    int fd;
    do {
        fd = ::openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    const int error = fd < 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    ::close(dir_fd);
    return error;
}
