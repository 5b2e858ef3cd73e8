/*
 * Scans every sector of a drive for the signatures table and reports each hit. For a hit, the
 * block that starts there is searched for the patterns of the strings file. A match explains the
 * hit away; otherwise the hit is counted as unexplained and, when dumping, a larger stretch is
 * written to a numbered file. ScanInput swaps the engine's global input to the drive for the scan
 * and puts it back afterwards. The signatures must load before the drive is opened, while an empty
 * strings file only means that no hit is explained.
 */
#include "engine/recovery/drive_scan.h"

#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/io/drive.h"
#include "engine/formats/signatures.h"

#include <QByteArrayMatcher>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <new>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Makes the drive the engine input for the scan and puts the previous input
// back, closing the drive, however the scan ends.
class ScanInput {
public:
    // The engine's globals are saved here, so the object has to exist before open changes them;
    // the destructor restores them even when open failed.
    ScanInput() : saved_input(input), saved_size(input_size), saved_device_size(original_device_size) {}
    ~ScanInput()
    {
        // fd is still -1 when open failed or was never called, so only a drive that was opened is
        // closed.
        if (fd != -1)
            wio_close(fd);
        input = saved_input;
        input_size = saved_size;
        original_device_size = saved_device_size;
    }
    ScanInput(const ScanInput&) = delete;
    ScanInput& operator=(const ScanInput&) = delete;

    bool open(const VDrive& drive)
    {
        fd = drive.open(false);
        if (fd == -1)
            return false;
        input = fd;
        input_size = drive.size;
        original_device_size = drive.size;
        return true;
    }

private:
    int fd = -1;
    int saved_input;
    std::int64_t saved_size;
    std::int64_t saved_device_size;
};

// Bytes that run past the end of the drive count as a short read: the device
// layer would hand them back as zeros.
bool read_fully(std::int64_t offset, unsigned char* buf, std::int64_t len)
{
    // With input_size 1000, offset 512 and len 512, 1024 runs past the end and the read fails; the
    // caller then ends its scan.
    if (offset + len > input_size)
        return false;
    // The lengths this file passes (a sector and the two block differences) all fit in 32 bits.
    return wio_read_display(offset, buf, static_cast<std::uint32_t>(len), false) == len;
}

bool write_dump(const QByteArray& name, const unsigned char* data, std::int64_t len)
{
    // Never through a link someone left in the folder.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::int64_t done = 0;
    // Partial writes are continued from where they stopped and EINTR is retried; a zero or failed
    // write leaves done short, so the result is false.
    while (done < len) {
        const ssize_t n = ::write(fd, data + done, static_cast<std::size_t>(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    // A write error can surface only at close, so its result counts too.
    return ::close(fd) == 0 && done == len;
}

} // namespace

QList<QByteArray> read_scan_strings(const char* path)
{
    QList<QByteArray> strings;
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return strings;
    while (!file.atEnd()) {
        // A blank line simplifies to empty and is kept as a pattern.
        const QByteArray line = file.readLine().simplified();
        if (!line.startsWith(';'))
            strings << line;
    }
    return strings;
}

QByteArray scan_dump_name(int number, const char* name)
{
    // A null name gives an empty name after the dot.
    QByteArray safe(name ? name : "");
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F)
            c = '_';
    }
    // Number 7 with name "a/b" gives "00000007.a_b".
    return QByteArray::number(number).rightJustified(8, '0') + '.' + safe;
}

bool scan_drive(const VDrive& drive, bool dump, std::ostream& out)
{
    const bool loaded = read_signatures_from_file();
    out << SIGNATURES_FILE_NAME << (loaded ? " " : " not ") << "loaded !" << std::endl;
    if (!loaded)
        return false;
    const QList<QByteArray> strings = read_scan_strings();
    out << STRINGS_FILE_NAME << (strings.isEmpty() ? " not " : " ") << "loaded !" << std::endl;
    std::vector<QByteArrayMatcher> matchers;
    for (const QByteArray& s : strings)
        matchers.emplace_back(s);

    ScanInput scan_input;
    if (!scan_input.open(drive)) {
        out << "Could not open device !" << std::endl;
        return false;
    }

    std::map<std::string, std::int64_t> hits;
    std::map<std::string, std::int64_t> unexplained;
    std::vector<unsigned char> block;
    int dumped = 0;
    unsigned char sector[SECTOR_SIZE];
    // Goes sector by sector; the first short read ends the loop, and the totals are still printed.
    for (std::int64_t offset = 0; offset < input_size; offset += SECTOR_SIZE) {
        if (!read_fully(offset, sector, SECTOR_SIZE))
            break;
        const char* name = get_file_signature(sector, SECTOR_SIZE);
        if (!name)
            continue;
        char position[32];
        std::snprintf(position, sizeof position, "%16llx ", static_cast<unsigned long long>(offset));
        out << position;
        ++hits[name];

        // A dump leaves the block at SCAN_DUMP_SIZE, so each hit sizes it back down to the search
        // block.
        try {
            block.resize(static_cast<std::size_t>(SCAN_BLOCK_SIZE));
        } catch (const std::bad_alloc&) {
            out << "Out of memory !" << std::endl;
            break;
        }
        // The sector is already in memory, so only the rest of the block is read.
        std::copy(sector, sector + SECTOR_SIZE, block.begin());
        if (!read_fully(offset + SECTOR_SIZE, block.data() + SECTOR_SIZE, SCAN_BLOCK_SIZE - SECTOR_SIZE))
            break;
        const char* text = reinterpret_cast<const char*>(block.data());
        qsizetype explained = -1;
        // The first pattern that matches wins; its index also picks its text from strings, in the
        // same order as matchers.
        for (qsizetype i = 0; i < static_cast<qsizetype>(matchers.size()) && explained < 0; ++i) {
            if (matchers[static_cast<std::size_t>(i)].indexIn(text, SCAN_BLOCK_SIZE) >= 0)
                explained = i;
        }
        if (explained >= 0) {
            out << name << " '" << strings[explained].toStdString() << "' ignored" << std::endl;
            continue;
        }
        ++unexplained[name];
        if (!dump) {
            out << name << std::endl;
            continue;
        }
        try {
            block.resize(static_cast<std::size_t>(SCAN_DUMP_SIZE));
        } catch (const std::bad_alloc&) {
            out << "Out of memory !" << std::endl;
            break;
        }
        // The first SCAN_BLOCK_SIZE bytes are already in the block, so only the stretch after them
        // is read.
        if (!read_fully(offset + SCAN_BLOCK_SIZE, block.data() + SCAN_BLOCK_SIZE, SCAN_DUMP_SIZE - SCAN_BLOCK_SIZE))
            break;
        const QByteArray file_name = scan_dump_name(dumped, name);
        out << file_name.constData() << std::endl;
        // A dump that cannot be written stops the whole scan without the totals; ScanInput still
        // restores the input.
        if (!write_dump(file_name, block.data(), SCAN_DUMP_SIZE)) {
            out << "Could not open " << file_name.constData() << " !" << std::endl;
            return false;
        }
        ++dumped;
    }
    // One line per signature in name order, as unexplained over total hits; a signature whose hits
    // were all explained shows 0.
    for (const auto& [name, count] : hits) {
        const auto left = unexplained.find(name);
        out << name << " " << (left == unexplained.end() ? 0 : left->second) << "/" << count << std::endl;
    }
    return true;
}
