#pragma once
// LibRaw reads its input through this stream, which goes through the decoder's
// file layer (and so through any DCRAWFileInterface).

#include <libraw/libraw_datastream.h>

class DCRAWFileSystem;
class DCRAWFileInterface;

class DCRAWDataStream : public LibRaw_abstract_datastream
{
public:
    DCRAWDataStream(DCRAWFileSystem& files, DCRAWFileInterface* file);

    int valid() override;
    int read(void* buffer, size_t size, size_t count) override;
    // Like a stdio file, a position past the end lands at the end, so that
    // the next read reports the end of the data.
    int seek(INT64 offset, int whence) override;
    INT64 tell() override;
    INT64 size() override { return length; }
    int get_char() override;
    char* gets(char* buffer, int n) override;
    int scanf_one(const char* format, void* value) override;
    int eof() override;
    // JPEG-compressed data is read by LibRaw's own source, which goes
    // through read() above; JPEG 2000 (RED) needs a file and is not offered.
    void* make_jas_stream() override { return nullptr; }

private:
    DCRAWFileSystem& files;
    DCRAWFileInterface* file;
    INT64 length = 0;
};
