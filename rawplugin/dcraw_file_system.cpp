/*
 * Stands in for stdio inside the decoder. _fopen maps the names the decoder uses onto the caller's
 * input and output files. The other calls forward to DCRAWFileInterface and give stdio-like
 * results: 0 or -1, item counts, and -1 for EOF. Both standard streams are DCRAWStd objects owned
 * and deleted here; input and output stay the caller's. Temporary files are owned buffers kept
 * until destruction. Input and output must be set before the decoder opens those names, otherwise
 * _fopen returns null for them.
 */
#include "rawplugin/dcraw_file_system.h"

#include "rawplugin/dcraw_buffer.h"
#include "rawplugin/dcraw_std.h"

#include <cstdarg>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>

void DCRAW_initialize_fp() {}

DCRAWFileSystem::DCRAWFileSystem()
    : standard_output(new DCRAWStd), standard_error(new DCRAWStd)
{
}

DCRAWFileSystem::~DCRAWFileSystem()
{
    delete standard_output;
    delete standard_error;
}

DCRAWFileInterface* DCRAWFileSystem::_fopen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    const std::size_t length = std::strlen(name);
    const std::string input_name = kDCRAWInputName;
    DCRAWFileInterface* file = nullptr;
    // The input opens only in mode "rb"; every unmatched name or mode yields null.
    if (name == input_name && std::strcmp(mode, "rb") == 0) {
        file = input;
    } else if (length > 9 && std::strcmp(name + length - 10, ".badpixels") == 0
               && std::strcmp(mode, "r") == 0) {
        file = nullptr;
    } else if (std::strcmp(mode, "wb") == 0
               && (name == input_name + ".pgm" || name == input_name + ".ppm"
                   || name == input_name + ".pam"
                   || std::strstr(name, (input_name + ".thumb.").c_str()))) {
        file = output;
    }
    // open() lets the file refuse, and a refusal looks to the decoder like a missing file.
    if (file && !file->open())
        return nullptr;
    return file;
}

int DCRAWFileSystem::_fclose(DCRAWFileInterface* file)
{
    if (!file)
        return -1;
    file->close();
    return 0;
}

std::size_t DCRAWFileSystem::_fread(void* buffer, std::size_t size, std::size_t count,
                                    DCRAWFileInterface* file)
{
    std::size_t total;
    // An overflowing size*count, or a total beyond qint64, reads nothing.
    if (!buffer || size == 0 || __builtin_mul_overflow(size, count, &total)
        || total > std::size_t(INT64_MAX))
        return 0;
    qint64 got = file ? file->read(buffer, qint64(total)) : -1;
    if (got < 0)
        got = 0;
    // Example: size 4, count 3, 10 bytes read zeroes the last 2 bytes and returns 2 items.
    if (std::size_t(got) < total)
        std::memset(static_cast<char*>(buffer) + got, 0, total - std::size_t(got));
    return std::size_t(got) / size;
}

std::size_t DCRAWFileSystem::_fwrite(const void* buffer, std::size_t size, std::size_t count,
                                     DCRAWFileInterface* file)
{
    std::size_t total;
    if (!file || size == 0 || __builtin_mul_overflow(size, count, &total)
        || total > std::size_t(INT64_MAX))
        return 0;
    const qint64 put = file->write(buffer, qint64(total));
    // A zero-byte write and a failure both count as 0 items.
    return put > 0 ? std::size_t(put) / size : 0;
}

int DCRAWFileSystem::_fseek(DCRAWFileInterface* file, qint64 offset, int whence)
{
    // Any failure, including a null file, gives -1 as fseek does.
    return file && file->seek(offset, whence) ? 0 : -1;
}

qint64 DCRAWFileSystem::_ftell(DCRAWFileInterface* file)
{
    return file ? file->tell() : -1;
}

int DCRAWFileSystem::_feof(DCRAWFileInterface* file)
{
    // A null file counts as being at its end.
    return !file || file->eof() ? 1 : 0;
}

int DCRAWFileSystem::_getc(DCRAWFileInterface* file)
{
    unsigned char byte;
    // Returns -1 at the end or on error, matching EOF.
    if (!file || file->read(&byte, 1) != 1)
        return -1;
    return byte;
}

int DCRAWFileSystem::_putc(int c, DCRAWFileInterface* file)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    if (!file || file->write(&byte, 1) != 1)
        return -1;
    return byte;
}

int DCRAWFileSystem::_fputc(int c, DCRAWFileInterface* file)
{
    return _putc(c, file);
}

char* DCRAWFileSystem::_fgets(char* buffer, int n, DCRAWFileInterface* file)
{
    if (!buffer || n <= 0 || !file)
        return nullptr;
    int stored = 0;
    // Reads one byte at a time and stops after a newline or NUL, or once n-1 bytes are stored; n 4
    // over "abcdef" gives "abc".
    while (stored < n - 1) {
        char c;
        if (file->read(&c, 1) != 1)
            break;
        buffer[stored++] = c;
        if (c == 0 || c == '\n')
            break;
    }
    buffer[stored] = 0;
    // Nothing read at the end of the file is the end of the reader's loop.
    if (stored == 0 && n > 1)
        return nullptr;
    return buffer;
}

int DCRAWFileSystem::_fprintf(DCRAWFileInterface* file, const char* format, ...)
{
    if (!file || !format)
        return -1;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int wanted = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (wanted < 0)
        return -1;
    // Text longer than 1023 bytes is cut to what vsnprintf stored, and the result counts bytes
    // written, not bytes wanted.
    const int length = wanted < int(sizeof text) ? wanted : int(sizeof text) - 1;
    const qint64 put = file->write(text, length);
    return put < 0 ? -1 : int(put);
}

int DCRAWFileSystem::_fscanf(DCRAWFileInterface* file, const char* format, ...)
{
    Q_UNUSED(file);
    Q_UNUSED(format);
    return -1;
}

int DCRAWFileSystem::_fileno(DCRAWFileInterface* file)
{
    // Standard streams report 3; every other file, null included, reports 1.
    return dynamic_cast<DCRAWStd*>(file) ? 3 : 1;
}

DCRAWFileInterface* DCRAWFileSystem::_tmpfile()
{
    // The vector owns each buffer, so the pointer stays valid until the file system is destroyed;
    // _fclose only empties it.
    temporaries.push_back(std::make_unique<DCRAWBuffer>());
    return temporaries.back().get();
}
