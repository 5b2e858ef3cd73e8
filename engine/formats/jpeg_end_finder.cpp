#include "engine/formats/jpeg_end_finder.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_standalone_marker(unsigned m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD9); }

bool has_segment(unsigned m) { return (m >= 0xC0 && m <= 0xCF) || (m >= 0xDA && m <= 0xF0) || m == 0xFD || m == 0xFE; }

} // namespace

jpeg_end_finder::jpeg_end_finder(std::int64_t cap) : cap_(cap) {}

void jpeg_end_finder::on_code(unsigned m)
{
    // No picture runs past the largest JPEG kept.
    if (marker_at_ > cap_) {
        give_up(true);
        return;
    }
    if (is_standalone_marker(m)) {
        // A second start of image among the markers is another file's start.
        if (m == 0xD8 && marker_at_ > 0) {
            give_up(false);
            return;
        }
        // An EXIF block may hold its own thumbnail's end right before the
        // picture goes on: an end just after APP1 is not the file's end.
        if (m == 0xD9 && previous_ != 0xE1) {
            size_ = marker_at_ + 2;
            result_ = status::end;
            return;
        }
        previous_ = static_cast<int>(m);
        if (marker_at_ + 2 > cap_) {
            give_up(true);
            return;
        }
        step_ = step::scan;
        return;
    }
    if (has_segment(m)) {
        marker_ = m;
        step_ = step::length_high;
        return;
    }
    // A marker that cannot be walked: no size is ever told.
    give_up(false);
}

void jpeg_end_finder::give_up(bool no_jpeg, std::int64_t from)
{
    result_ = status::unknown;
    refuted_ = no_jpeg;
    refuted_from_ = from;
}

jpeg_end_finder::status jpeg_end_finder::feed(const unsigned char* data, std::size_t begin, std::size_t end,
                                              const std::uint32_t* marks, const std::uint32_t* marks_end)
{
    std::size_t i = begin;
    const auto take = [&](std::size_t n) {
        i += n;
        at_ += static_cast<std::int64_t>(n);
    };
    while (result_ == status::more && i < end) {
        // Past the largest JPEG kept no scan data can end a file (a marker
        // begun before that still has its say).
        if (at_ > cap_ + 2 && (step_ == step::scan || step_ == step::scan_ff)) {
            give_up(true);
            break;
        }
        switch (step_) {
        case step::first_ff:
            if (data[i] != 0xFF) {
                give_up(true);
                break;
            }
            marker_at_ = at_;
            take(1);
            step_ = step::code;
            break;
        case step::code: {
            const unsigned m = data[i];
            take(1);
            on_code(m);
            break;
        }
        case step::length_high:
            length_high_ = data[i];
            take(1);
            step_ = step::length_low;
            break;
        case step::length_low: {
            const std::uint32_t field = length_high_ << 8 | data[i];
            take(1);
            // The length counts its own two bytes: 0 wraps to a huge segment.
            if (field == 1) {
                give_up(false);
                break;
            }
            if (static_cast<std::int64_t>(field - 2u) > cap_) {
                give_up(true);
                break;
            }
            previous_ = static_cast<int>(marker_);
            next_ = marker_at_ + 2 + field;
            if (next_ > cap_) {
                give_up(true, next_);
                break;
            }
            step_ = next_ == at_ ? step::scan : step::skip;
            break;
        }
        case step::skip: {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(next_ - at_, static_cast<std::int64_t>(end - i)));
            take(n);
            if (at_ == next_)
                step_ = step::scan;
            break;
        }
        case step::scan: {
            // The next FF followed by 01..FE; FF 00 is stuffing, FF FF fill.
            std::size_t found = end;
            std::size_t after = 0;
            if (marks) {
                marks = std::lower_bound(marks, marks_end, static_cast<std::uint32_t>(i));
                if (marks != marks_end && *marks + 1 < end) {
                    found = *marks;
                    after = data[found + 1];
                }
            } else {
                std::size_t from = i;
                while (from < end) {
                    const auto* ff = static_cast<const unsigned char*>(std::memchr(data + from, 0xFF, end - from));
                    if (!ff)
                        break;
                    const std::size_t q = static_cast<std::size_t>(ff - data);
                    if (q + 1 >= end) {
                        from = end;
                        break;
                    }
                    if (data[q + 1] >= 0x01 && data[q + 1] <= 0xFE) {
                        found = q;
                        after = data[q + 1];
                        break;
                    }
                    from = q + 1;
                }
            }
            if (found == end) {
                // An FF last in the piece waits for the byte after it.
                const bool last_ff = data[end - 1] == 0xFF;
                take(end - i);
                if (last_ff) {
                    marker_at_ = at_ - 1;
                    step_ = step::scan_ff;
                }
                break;
            }
            take(found - i);
            marker_at_ = at_;
            take(2);
            on_code(static_cast<unsigned>(after));
            break;
        }
        case step::scan_ff: {
            const unsigned b = data[i];
            take(1);
            if (b >= 0x01 && b <= 0xFE)
                on_code(b);
            else if (b == 0xFF)
                marker_at_ = at_ - 1;
            else
                step_ = step::scan;
            break;
        }
        }
    }
    return result_;
}
