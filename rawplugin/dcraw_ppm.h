#pragma once
// Output sink that parses the decoder's PPM/PGM stream into an RGB buffer as
// it streams, and passes every write on to the next file unchanged.

#include "rawplugin/dcraw_file_interface.h"

#include <QString>

#include <memory>

// Parse state of the stream.
struct _DCRAWPPM
{
    bool header_pending = true;
    int input_width = -1;
    int channels = -1;
    int column = 0;
    int row = 0;
    int channel = 0;
};

class DCRAWPPM : public DCRAWFileInterface
{
public:
    // Largest picture taken: both sides at most this, and at most
    // kMaxPixels pixels in all.
    static constexpr int kMaxSide = 65535;
    static constexpr qint64 kMaxPixels = qint64(1) << 27;
    // A header longer than this is not a header of ours.
    static constexpr int kMaxHeader = 64;

    explicit DCRAWPPM(DCRAWFileInterface* next = nullptr) : next(next) {}

    qint64 write(const void* buffer, qint64 n) override;
    void close() override;

    // True once a complete, acceptable header was seen.
    bool header_seen() const { return rgb != nullptr; }
    // True when the stream did not start like a PPM at all (an embedded JPEG
    // written unchanged).
    bool not_ppm() const { return rejected && !header_seen(); }
    // True when every row of the picture arrived.
    bool complete() const;
    // Width (rounded down to a multiple of 8) and height of the RGB buffer.
    int width() const { return rounded_width; }
    int height() const { return picture_height; }
    const unsigned char* pixels() const { return rgb.get(); }
    QString text() const { return note; }

private:
    // Returns the number of header bytes used from `data`, or -1 while the
    // header is still incomplete; sets `rejected` when it cannot be a header.
    qint64 parse_header(const unsigned char* data, qint64 n);
    void take_pixels(const unsigned char* data, qint64 n);

    _DCRAWPPM state;
    DCRAWFileInterface* next;
    int rounded_width = 0;
    int picture_height = 0;
    std::unique_ptr<unsigned char[]> rgb;
    QString note;
    char header[kMaxHeader + 1] = {};
    int header_length = 0;
    bool rejected = false;
};
