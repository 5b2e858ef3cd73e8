#pragma once
// A file over a Qt device; the device stays the caller's (never closed or
// deleted here).

#include "rawplugin/dcraw_file_interface.h"

class QIODevice;

class DCRAWIODevice : public DCRAWFileInterface
{
public:
    explicit DCRAWIODevice(QIODevice* device) : device(device) {}

    bool eof() override;
    qint64 tell() override;
    bool seek(qint64 offset, int whence) override;
    qint64 read(void* buffer, qint64 n) override;
    qint64 write(const void* buffer, qint64 n) override;

private:
    QIODevice* device;
};
