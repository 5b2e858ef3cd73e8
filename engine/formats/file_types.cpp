#include "engine/formats/file_types.h"

#include "engine/fat/dir_node.h"
#include "engine/formats/format_bmp.h"
#include "engine/formats/format_bytes.h"
#include "engine/formats/format_crw.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_mpeg.h"
#include "engine/formats/format_mrw.h"
#include "engine/formats/format_pdf.h"
#include "engine/formats/format_riff.h"
#include "engine/formats/format_x3f.h"
#include "engine/formats/signatures.h"
#include "engine/formats/tiff_reader.h"

#include <strings.h>

#include <cstring>
#include <initializer_list>

const char compound_doc_type[3] = {'\xD0', '\x0C', '\0'};

bool is_compound_doc_type(const char* type)
{
    // Byte by byte: a shorter text ends at its NUL before the next is read.
    return type && type[0] == compound_doc_type[0] && type[1] == compound_doc_type[1] && type[2] == 0;
}

std::int64_t max_file_size = 716800000;

namespace {

// The first directory lies before `limit` bytes into the file.
bool tiff_directory_within(const unsigned char* data, std::size_t len, std::int64_t limit)
{
    tiff_header_t header;
    return load_tiff_header(data, len, &header) != TIFF_NO_HEADER && static_cast<std::int64_t>(header.first_ifd) < limit;
}

const unsigned char ole2_header[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
const unsigned char png_header[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
const unsigned char dss_header[16] = {0x02, 0x64, 0x73, 0x73, 0x01, 0x00, 0x01, 0x00,
                                      0x02, 0x00, 0x00, 0x00, 0x44, 0x53, 0x2D, 0x31};
const unsigned char asf_header[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                      0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const unsigned char psd_start[13] = {0x38, 0x42, 0x50, 0x53, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

bool is_mp3_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "ID3") && length >= 5 && (data[3] == 3 || data[3] == 4) && data[4] == 0;
}

// QuickTime and MP4 files start with one of these atoms, after its size.
bool is_quicktime_header(const unsigned char* data, std::int64_t length)
{
    if (length < 8)
        return false;
    static const char atoms[][5] = {"ftyp", "mdat", "moov", "pnot", "skip"};
    for (const char* atom : atoms)
        if (std::memcmp(data + 4, atom, 4) == 0)
            return true;
    return false;
}

// A 192-byte transport packet: a 4-byte time code, then the sync byte 0x47;
// "HDMV" in the programme's registration descriptor.
bool is_mts_header(const unsigned char* data, std::int64_t length)
{
    return length >= 219 && data[4] == 0x47 && text_at(data, length, 215, "HDMV");
}

bool ext_in(const char* ext, std::initializer_list<const char*> list)
{
    if (!ext)
        return false;
    for (const char* candidate : list)
        if (strcasecmp(ext, candidate) == 0)
            return true;
    return false;
}

} // namespace

const char* get_file_type(const unsigned char* data, int length)
{
    if (!data || length <= 0)
        return nullptr;
    const std::int64_t len = length;
    // The signature table (loaded only by the drive scan) comes first.
    if (const char* name = get_file_signature(data, length))
        return name;
    if (text_at(data, len, 0, "MMMMRawT"))
        return "RAW";
    if (bytes_at(data, len, 0, ole2_header, 8))
        return compound_doc_type;
    if (text_at(data, len, 0, "{\\rtf1\\"))
        return "RTF";
    if (bytes_at(data, len, 0, png_header, 8))
        return "PNG";
    if (is_mp3_header(data, len))
        return "MP3";
    if (is_bmp_header(data, len))
        return "BMP";
    if (is_jpeg_start(data, len))
        return "JPG";
    if (text_at(data, len, 0, "GIF87a") || text_at(data, len, 0, "GIF89a"))
        return "GIF";
    if (is_avi_header(data, len))
        return "AVI";
    if (is_wav_header(data, len))
        return "WAV";
    if (bytes_at(data, len, 0, dss_header, 16))
        return "DSS";
    if (is_quicktime_header(data, len))
        return "MOV";
    if (bytes_at(data, len, 0, asf_header, 16))
        return "ASF";
    if (is_mpeg_ps_header(data, len))
        return "MPG";
    // TIFF and the raw formats built on it; registration names raw files by
    // their camera make.
    // Many writers put the first directory at the end of the file, far past
    // the sector at hand: such a TIFF still starts here, as long as its
    // directory lies within the largest TIFF we recover.
    if (is_tiff_file(data, static_cast<std::size_t>(length), false) &&
        tiff_directory_within(data, static_cast<std::size_t>(length), get_max_file_size("TIF")))
        return "TIF";
    if (is_crw_header(data, len))
        return "CRW";
    if (is_mrw_header(data, len))
        return "MRW";
    if (text_at(data, len, 0, "FUJIFILMCCD-RAW "))
        return "RAF";
    if (is_x3f_header(data, len))
        return "X3F";
    if (text_at(data, len, 0, "DSC-Image <C> by Rollei Fototechnic, Braunschweig"))
        return "RDC";
    if (find_digit_pattern(data, len))
        return "PDF";
    if (bytes_at(data, len, 0, psd_start, 13))
        return "PSD";
    if (is_mts_header(data, len))
        return "MTS";
    return nullptr;
}

bool is_uniform(const void* data, int length)
{
    if (length < 2)
        return true;
    // Each byte equals the one before it.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::memcmp(bytes, bytes + 1, static_cast<std::size_t>(length - 1)) == 0;
}

bool is_video_file(const char* ext) { return ext_in(ext, {"3GP", "3G2", "ASF", "AVI", "MOV", "MP4", "MPG", "MTS"}); }

bool is_jpg_file(const char* ext) { return ext_in(ext, {"JPG", "JXX", "JPEG"}); }

bool is_raw_file(const char* ext)
{
    return ext_in(ext, {"3FR", "ARW", "BMQ", "BAY", "CR2", "CRW", "DCR", "FFF", "KDC", "MRW", "NEF", "ORF", "PEF",
                        "RAF", "RAW", "RDC", "RW2", "SRF", "X3F"});
}

bool is_picture_file(const char* ext)
{
    return is_raw_file(ext) || is_jpg_file(ext) || ext_in(ext, {"PNG", "BMP", "GIF", "TIF", "PSD"});
}

bool is_document_file(const char* ext)
{
    return is_compound_doc_type(ext) || ext_in(ext, {"DOC", "RTF", "XLS", "PPT", "PDF", "TAX", "TXT", "VSD"});
}

std::int64_t get_max_file_size(const char* ext)
{
    // MPEG-4 sound and movies from iTunes-style names are movies for the cap.
    if (is_video_file(ext) || is_document_file(ext) || ext_in(ext, {"M4A", "M4B", "M4P", "M4V"}))
        return max_file_size;
    if (ext_in(ext, {"TIF", "RAF"}))
        return 102400000;
    return 21504000;
}

bool is_crw_or_x3f(const dir_t* node)
{
    return node && (std::memcmp(node->ext, "CRW", 3) == 0 || std::memcmp(node->ext, "X3F", 3) == 0);
}
