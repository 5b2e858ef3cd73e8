/*
 * Adapts the decoder's file layer to LibRaw's stream interface; every call goes through
 * DCRAWFileSystem, which handles a null file. The constructor measures the length once by seeking
 * to the end, then restores the starting position. seek clamps its targets against that stored
 * length.
 */
#include "rawplugin/dcraw_datastream.h"

#include "rawplugin/dcraw_file_system.h"

#include <climits>
#include <cstdio>
#include <cstring>

DCRAWDataStream::DCRAWDataStream(DCRAWFileSystem& files, DCRAWFileInterface* file)
    : files(files), file(file)
{
    if (!file)
        return;
    const qint64 start = files._ftell(file);
    // A failed seek or tell leaves the length at 0, and valid() then reports 0.
    if (files._fseek(file, 0, DCRAWFileInterface::FromEnd) == 0)
        length = files._ftell(file);
    if (length < 0)
        length = 0;
    // A start at or beyond the end, or a failed restore, rewinds to 0 instead.
    if (start < 0 || start >= length || files._fseek(file, start, DCRAWFileInterface::FromStart) != 0)
        files._fseek(file, 0, DCRAWFileInterface::FromStart);
}

int DCRAWDataStream::valid()
{
    return file && length > 0 ? 1 : 0;
}

int DCRAWDataStream::read(void* buffer, size_t size, size_t count)
{
    // A zero item size reads nothing and reports 0 items.
    if (size == 0)
        return 0;
    // The result is an int: never ask for more items than it can count.
    if (count > size_t(INT_MAX))
        count = size_t(INT_MAX);
    return int(files._fread(buffer, size, count, file));
}

int DCRAWDataStream::seek(INT64 offset, int whence)
{
    INT64 base;
    switch (whence) {
    case SEEK_SET: base = 0; break;
    // tell() gives -1 on a failing file, and the base < 0 check then rejects the seek.
    case SEEK_CUR: base = tell(); break;
    case SEEK_END: base = length; break;
    default: return -1;
    }
    INT64 target;
    // Overflow fails instead of wrapping. With length 100, base 100 and offset -150 clamp to 0,
    // and any target of 100 or more goes to the end.
    if (base < 0 || __builtin_add_overflow(base, offset, &target))
        return -1;
    if (target < 0)
        target = 0;
    if (target >= length)
        return files._fseek(file, 0, DCRAWFileInterface::FromEnd);
    return files._fseek(file, target, DCRAWFileInterface::FromStart);
}

INT64 DCRAWDataStream::tell()
{
    return files._ftell(file);
}

int DCRAWDataStream::get_char()
{
    return files._getc(file);
}

char* DCRAWDataStream::gets(char* buffer, int n)
{
    return files._fgets(buffer, n, file);
}

int DCRAWDataStream::scanf_one(const char* format, void* value)
{
    // LibRaw asks for one "%d" or "%f" number in text metadata.
    if (!format || !value || (std::strcmp(format, "%d") != 0 && std::strcmp(format, "%f") != 0))
        return EOF;
    int c = get_char();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        c = get_char();
    char token[32];
    int length = 0;
    // Takes at most 31 characters that can belong to a number. The first other character has
    // already been read and is lost: "  12x" gives "12".
    while (c != -1 && length < int(sizeof token) - 1
           && ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) {
        token[length++] = char(c);
        c = get_char();
    }
    token[length] = 0;
    if (length == 0)
        return EOF;
    // sscanf must convert the token; a lone "-" fails and returns EOF.
    return std::sscanf(token, format, value) == 1 ? 1 : EOF;
}

int DCRAWDataStream::eof()
{
    return files._feof(file);
}
