#include "engine/formats/jpeg_end_finder.h"

#include <algorithm>
#include <cstring>

namespace {

bool is_standalone_marker(unsigned m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD9); }

bool has_segment(unsigned m) { return (m >= 0xC0 && m <= 0xCF) || (m >= 0xDA && m <= 0xF0) || m == 0xFD || m == 0xFE; }

constexpr unsigned app2 = 0xE2;
constexpr unsigned char mpf_tag[4] = {'M', 'P', 'F', 0};
// An index holds its pictures' entries in its first kilobytes; an APP2
// segment of another kind (an ICC profile) is not kept.
constexpr std::size_t max_index_bytes = 64 * 1024;
constexpr std::uint32_t max_pictures = 64;
// A camera writes its previews right after the main picture and after one
// another; an index that leaves more than this between two of them names
// bytes that are not the file's.
constexpr std::int64_t max_gap_between_pictures = 64 * 1024;

struct index_reader {
    const unsigned char* data;
    std::size_t length;
    bool big_endian;

    bool has(std::uint64_t at, std::uint64_t n) const { return at + n <= length; }
    std::uint32_t u16(std::size_t at) const
    {
        const unsigned char* p = data + at;
        return big_endian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::size_t at) const
    {
        const unsigned char* p = data + at;
        return big_endian ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                          : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
    }
};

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
            main_picture_ends(marker_at_ + 2);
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

void jpeg_end_finder::read_index(std::int64_t body_at)
{
    indexed_ = true;
    // "MPF", its NUL, then a TIFF header whose offsets count from itself.
    if (mpf_.size() < 4 + 8 || mpf_[4] != mpf_[5] || (mpf_[4] != 'I' && mpf_[4] != 'M'))
        return;
    const std::int64_t base = body_at + 4;
    const index_reader r{mpf_.data() + 4, mpf_.size() - 4, mpf_[4] == 'M'};
    const std::uint32_t ifd = r.u32(4);
    if (!r.has(ifd, 2))
        return;
    const std::uint32_t entries = r.u16(ifd);
    for (std::uint32_t i = 0; i < entries && r.has(ifd + 2 + 12ull * i, 12); ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        // The MP entries: 16 bytes per picture, the first the main one.
        if (r.u16(entry) != 0xB002)
            continue;
        const std::uint32_t bytes = r.u32(entry + 4);
        const std::uint32_t at = r.u32(entry + 8);
        if (bytes % 16 != 0 || bytes / 16 > max_pictures || bytes <= 4 || !r.has(at, bytes))
            return;
        for (std::uint32_t k = 1; k < bytes / 16; ++k) {
            const std::int64_t size = r.u32(at + 16 * k + 4);
            const std::int64_t offset = r.u32(at + 16 * k + 8);
            if (size < 4 || offset == 0)
                return;
            pictures_.push_back(base + offset);
            pictures_.push_back(base + offset + size);
        }
        return;
    }
}

bool jpeg_end_finder::cuts_pictures(const wall_t& wall) const
{
    if (wall.at < main_end_ || pictures_.empty())
        return false;
    // A preview's own header is no wall where it follows right on the
    // picture before it; one that leaves a gap is another file's.
    for (std::size_t i = 0; i < pictures_.size(); i += 2) {
        if (pictures_[i] != wall.at)
            continue;
        if (wall.at == main_end_)
            return false;
        for (std::size_t k = 1; k < pictures_.size(); k += 2)
            if (pictures_[k] == wall.at)
                return false;
    }
    for (std::size_t i = 0; i < pictures_.size(); i += 2)
        if (pictures_[i + 1] > wall.bound)
            return true;
    return false;
}

void jpeg_end_finder::wall_at(std::int64_t at, std::int64_t bound)
{
    if (at < at_ || result_ != status::more)
        return;
    const wall_t wall{at, bound};
    if (step_ == step::pictures) {
        if (cuts_pictures(wall)) {
            size_ = main_end_;
            result_ = status::end;
        }
        return;
    }
    walls_.push_back(wall);
}

void jpeg_end_finder::main_picture_ends(std::int64_t main_end)
{
    main_end_ = main_end;
    size_ = main_end;
    // The pictures in the order they lie, each after the one before it.
    std::vector<std::pair<std::int64_t, std::int64_t>> order;
    for (std::size_t i = 0; i < pictures_.size(); i += 2)
        order.emplace_back(pictures_[i], pictures_[i + 1]);
    std::sort(order.begin(), order.end());
    std::int64_t previous_end = main_end;
    bool sound = true;
    for (const auto& [start, end] : order) {
        // Pictures inside the main one or another, past the largest file
        // kept, or far from the one before: the index does not describe this
        // file.
        if (start < previous_end || start - previous_end > max_gap_between_pictures || end > cap_) {
            sound = false;
            break;
        }
        previous_end = end;
    }
    for (const wall_t& wall : walls_)
        sound = sound && !cuts_pictures(wall);
    std::vector<wall_t>().swap(walls_);
    for (std::size_t i = 0; sound && i < pictures_.size(); i += 2) {
        marks_.push_back({pictures_[i], 0xFF});
        marks_.push_back({pictures_[i] + 1, 0xD8});
        marks_.push_back({pictures_[i + 1] - 2, 0xFF});
        marks_.push_back({pictures_[i + 1] - 1, 0xD9});
    }
    if (marks_.empty()) {
        result_ = status::end;
        return;
    }
    std::sort(marks_.begin(), marks_.end(), [](const mark_t& a, const mark_t& b) { return a.at < b.at; });
    next_mark_ = 0;
    step_ = step::pictures;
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
    // Walls behind the bytes fed lie inside the main picture.
    walls_.erase(std::remove_if(walls_.begin(), walls_.end(), [&](const wall_t& wall) { return wall.at < at_; }),
                 walls_.end());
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
            if (field == 0 || static_cast<std::int64_t>(field - 2u) > cap_) {
                give_up(true);
                break;
            }
            previous_ = static_cast<int>(marker_);
            next_ = marker_at_ + 2 + field;
            if (marker_ == app2 && !indexed_ && field >= 2 + 4 + 8) {
                mpf_.clear();
                mpf_body_at_ = at_;
            } else {
                mpf_body_at_ = -1;
            }
            if (next_ > cap_) {
                give_up(true, next_);
                break;
            }
            step_ = next_ == at_ ? step::scan : step::skip;
            break;
        }
        case step::skip: {
            const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(next_ - at_, static_cast<std::int64_t>(end - i)));
            if (mpf_body_at_ >= 0) {
                // Kept while it may still be the index.
                const std::size_t keep = std::min(n, max_index_bytes - mpf_.size());
                mpf_.insert(mpf_.end(), data + i, data + i + keep);
                if (std::memcmp(mpf_.data(), mpf_tag, std::min<std::size_t>(mpf_.size(), 4)) != 0)
                    mpf_body_at_ = -1;
            }
            take(n);
            if (at_ == next_) {
                if (mpf_body_at_ >= 0 && mpf_.size() >= 4 && std::memcmp(mpf_.data(), mpf_tag, 4) == 0)
                    read_index(mpf_body_at_);
                mpf_body_at_ = -1;
                std::vector<unsigned char>().swap(mpf_);
                step_ = step::scan;
            }
            break;
        }
        case step::pictures: {
            const mark_t& mark = marks_[next_mark_];
            if (at_ < mark.at) {
                take(static_cast<std::size_t>(std::min<std::int64_t>(mark.at - at_, static_cast<std::int64_t>(end - i))));
                break;
            }
            const bool holds = data[i] == mark.byte;
            take(1);
            if (!holds) {
                // Not the pictures the index gives: the main picture's end.
                size_ = main_end_;
                result_ = status::end;
            } else if (++next_mark_ == marks_.size()) {
                size_ = marks_.back().at + 1;
                result_ = status::end;
            }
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
