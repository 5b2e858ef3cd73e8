#pragma once
// The raw decoder kit: LibRaw driven like the dcraw command line.
//   "-i" identify (with "-v" a report on standard output)
//   "-h" decode at half size
//   "-e" extract the embedded thumbnail
// followed by the input's name. A decoded picture is written as an 8-bit PPM
// (PGM for one colour) to "<name>.ppm"; a thumbnail goes unchanged to
// "<name>.thumb.jpg" or as a PPM to "<name>.thumb.ppm". All files are opened
// through `fs`.

#include "rawplugin/dcraw_file_system.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class DCRAWSession;

class _DCRAW
{
public:
    _DCRAW();
    ~_DCRAW();
    _DCRAW(const _DCRAW&) = delete;
    _DCRAW& operator=(const _DCRAW&) = delete;

    // 0 on success, like the tool's exit status.
    int main(int argc, const char** argv);

    // Shrinks the decoded picture to the target size by box averaging; called
    // after colour conversion when both target sides are set.
    void DCRAW_thumbnailize();

    // Box averaging in place over `*width` x `*height` pixels of four 16-bit
    // channels. The longer target side sets the scale, keeping the aspect
    // ratio; no side grows and boxes hold at least one pixel. Returns false
    // (and leaves the picture alone) when the target has no area or the
    // picture is already small enough.
    static bool box_average(std::uint16_t (*image)[4], int* width, int* height,
                            int target_width, int target_height);

    DCRAWFileSystem fs;
    int target_width = -1;
    int target_height = -1;

    // What a successful run found. Texts from the file are kept printable:
    // control characters are dropped.
    QByteArray make;
    QByteArray model;
    int width = 0;
    int height = 0;
    int output_width = 0;
    int output_height = 0;
    qint64 thumb_offset = 0;
    qint64 thumb_length = 0;
    int thumb_width = 0;
    int thumb_height = 0;
    // The thumbnail is a JPEG that is written out unchanged.
    bool thumb_is_jpeg = false;

private:
    friend class DCRAWSession;
    void take_identification();
    void unpack_thumbnail();
    void report(const char* name, bool verbose);
    int write_picture(const char* name, bool half_size);
    int write_thumbnail(const char* name, DCRAWFileInterface* input, qint64 input_size);

    DCRAWSession* session = nullptr;
};
