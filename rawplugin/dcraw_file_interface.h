#pragma once
// The decoder sees every file it reads or writes through this small interface,
// so that its input can be memory or a Qt device and its output a parser.

#include <QtGlobal>

class DCRAWFileInterface
{
public:
    // Whence values of seek().
    enum { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

    DCRAWFileInterface() = default;
    DCRAWFileInterface(const DCRAWFileInterface&) = delete;
    DCRAWFileInterface& operator=(const DCRAWFileInterface&) = delete;

    virtual bool open() { return true; }
    virtual bool eof() { return false; }
    virtual qint64 tell() { return -1; }
    virtual bool seek(qint64 offset, int whence)
    {
        Q_UNUSED(offset);
        Q_UNUSED(whence);
        return false;
    }
    // Bytes read, or -1.
    virtual qint64 read(void* buffer, qint64 n)
    {
        Q_UNUSED(buffer);
        Q_UNUSED(n);
        return -1;
    }
    // Bytes written, or -1.
    virtual qint64 write(const void* buffer, qint64 n)
    {
        Q_UNUSED(buffer);
        Q_UNUSED(n);
        return -1;
    }
    virtual void close() {}
    virtual ~DCRAWFileInterface();
};
