#include "engine/formats/file_size.h"

#include "engine/formats/format_crw.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_mpeg.h"
#include "engine/formats/format_pdf.h"
#include "engine/formats/format_riff.h"
#include "engine/formats/format_x3f.h"
#include "engine/formats/format_bytes.h"

std::int64_t calc_file_size(const unsigned char* data, std::size_t length)
{
    if (!data || length == 0)
        return 0;
    const std::int64_t len = static_cast<std::int64_t>(length);
    if (is_jpeg_start(data, len))
        return calc_jpeg_size(data, length);
    if (is_crw_header(data, len))
        return calc_crw_size(data, length);
    if (is_x3f_header(data, len))
        return calc_x3f_size(data, length);
    if (text_at(data, len, 0, "RIFF"))
        return calc_riff_size(data, length);
    if (is_mpeg_ps_header(data, len))
        return calc_mpeg_size(data, length);
    if (find_digit_pattern(data, len))
        return calc_pdf_size(data, length);
    return -1;
}
