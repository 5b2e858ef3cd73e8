#pragma once
// A file in memory: reads a block it is given (not owned) and, once written,
// holds its own copy of what was written.

#include "rawplugin/dcraw_file_interface.h"

class DCRAWBuffer : public DCRAWFileInterface
{
public:
    DCRAWBuffer() = default;
    DCRAWBuffer(const void* data, qint64 size);
    ~DCRAWBuffer() override;

    bool eof() override;
    qint64 tell() override;
    bool seek(qint64 offset, int whence) override;
    qint64 read(void* buffer, qint64 n) override;
    qint64 write(const void* buffer, qint64 n) override;
    void close() override;

    const unsigned char* data() const { return start; }
    qint64 length() const { return size; }

private:
    bool owns = false;
    const unsigned char* start = nullptr;
    const unsigned char* cursor = nullptr;
    const unsigned char* end = nullptr;
    qint64 size = 0;
};
