#pragma once
// A standard stream of the decoder: keeps what is written while it is enabled
// (the identification report) and drops everything else.

#include "rawplugin/dcraw_file_interface.h"

#include <QByteArray>

class DCRAWStd : public DCRAWFileInterface
{
public:
    qint64 write(const void* buffer, qint64 n) override;

    bool enabled = false;
    QByteArray text;
};
