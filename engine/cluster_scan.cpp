#include "engine/cluster_scan.h"

#include "engine/cluster_iterator.h"

#include "engine/cluster_geometry.h"
#include "engine/device_io.h"
#include "engine/directory_parser.h"
#include "engine/engine_messages.h"
#include "engine/engine_utils.h"
#include "platform/pause_gate.h"
#include "engine/fat_chain_check.h"
#include "engine/fat_tables.h"
#include "engine/file_types.h"
#include "engine/format_jpeg.h"
#include "engine/format_pdf.h"
#include "engine/header_table.h"
#include "engine/jpeg_end_finder.h"
#include "engine/lost_entries.h"
#include "engine/shared_state.h"
#include "engine/signatures.h"
#include "engine/undelete.h"
#include "engine/volume_state.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <deque>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/mman.h>
#include <memory>
#include <vector>

namespace {

// Bytes read at once: large enough that the device streams.
constexpr std::uint32_t SCAN_READ = 2 * 1024 * 1024;
// Each read is typed a piece at a time, while the piece is still in the cache.
constexpr std::uint32_t SCAN_PIECE = 1024 * 1024;
// Helper threads reading and typing the next stretches while the oldest one
// is recorded; one more read waits its turn.
constexpr std::size_t SCAN_HELPERS = 3;
constexpr std::size_t READS_IN_FLIGHT = SCAN_HELPERS + 1;
// Pictures whose end is looked for at once while the card streams past.
constexpr std::size_t MAX_JPEG_STREAMS = 8;

// The first two bytes of the built-in headers (MOV and MTS are told by the
// bytes from offset 4): RAW, TIFF and its raw kinds, CRW, MP3, OLE2, RTF,
// PNG, BMP, JPEG, GIF, RIFF, DSS, ASF, MPEG, MRW, RAF, X3F, RDC, PSD.
const std::vector<bool> header_starts = [] {
    std::vector<bool> table(65536, false);
    static const unsigned char pairs[][2] = {
        {'M', 'M'}, {'I', 'I'}, {'I', 'D'}, {0xD0, 0xCF}, {'{', '\\'}, {0x89, 'P'}, {'B', 'M'}, {0xFF, 0xD8},
        {'G', 'I'}, {'R', 'I'}, {0x02, 'd'}, {0x30, 0x26}, {0x00, 0x00}, {0x00, 'M'}, {'F', 'U'}, {'F', 'O'},
        {'D', 'S'}, {'8', 'B'}};
    for (const auto& pair : pairs)
        table[static_cast<std::size_t>(pair[0]) << 8 | pair[1]] = true;
    return table;
}();

// Two-byte pairs looked for in every byte of every cluster, 64 bytes at a
// time: a '%' followed by 'P' or '!' (where a PDF text may start: random data
// holds one in 32 KB), and an FF followed by neither 00 nor FF (where a JPEG
// marker may stand: in a picture's scan data an FF is always followed by 00,
// so pictures hold few). Offsets p in [from, to - 1): data[p + 1] is read.
bool pdf_text_at(const unsigned char* p)
{
    return std::memcmp(p, "%PDF-", 5) == 0 || std::memcmp(p, "%!PS-", 5) == 0;
}

void find_pairs(const unsigned char* data, std::uint32_t from, std::uint32_t to, std::vector<std::uint32_t>& pdf,
                std::vector<std::uint32_t>& jpeg)
{
    std::uint32_t at = from;
#if defined(__SSE2__)
    const __m128i percent = _mm_set1_epi8('%');
    const __m128i letter_p = _mm_set1_epi8('P');
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    struct hits_t {
        __m128i pdf;
        __m128i jpeg;
    };
    const auto pairs = [&](const unsigned char* p) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        return hits_t{_mm_and_si128(_mm_cmpeq_epi8(first, percent),
                                    _mm_or_si128(_mm_cmpeq_epi8(second, letter_p), _mm_cmpeq_epi8(second, bang))),
                      _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(second, zero), _mm_cmpeq_epi8(second, ff)),
                                       _mm_cmpeq_epi8(first, ff))};
    };
    // Each block reads one byte past itself.
    for (; at + 65 <= to; at += 64) {
        const hits_t parts[4] = {pairs(data + at), pairs(data + at + 16), pairs(data + at + 32), pairs(data + at + 48)};
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(parts[0].pdf, parts[0].jpeg), _mm_or_si128(parts[1].pdf, parts[1].jpeg)),
            _mm_or_si128(_mm_or_si128(parts[2].pdf, parts[2].jpeg), _mm_or_si128(parts[3].pdf, parts[3].jpeg)));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        for (std::uint32_t k = 0; k < 4; ++k) {
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(parts[k].pdf)); mask; mask &= mask - 1)
                pdf.push_back(at + 16 * k + static_cast<std::uint32_t>(__builtin_ctz(mask)));
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(parts[k].jpeg)); mask; mask &= mask - 1)
                jpeg.push_back(at + 16 * k + static_cast<std::uint32_t>(__builtin_ctz(mask)));
        }
    }
#endif
    for (; at + 1 < to; ++at) {
        const unsigned char c = data[at];
        const unsigned char next = data[at + 1];
        if (c == '%' && (next == 'P' || next == '!'))
            pdf.push_back(at);
        else if (c == 0xFF && next != 0x00 && next != 0xFF)
            jpeg.push_back(at);
    }
}

// Directory data begins with plausible entries: at least half of the first
// eight before an end mark. Random data almost never passes; a directory
// that parse_dir_entries accepts practically always does.
bool may_be_directory(const unsigned char* data, std::uint32_t length)
{
    if (length < 8 * 32 || data[0] == 0)
        return false;
    int considered = 0;
    int plausible = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char* e = data + i * 32;
        if (e[0] == 0)
            break;
        ++considered;
        const unsigned char attr = e[11];
        if (attr == ATTR_LONG_NAME) {
            ++plausible;
            continue;
        }
        bool name_ok = (attr & 0xC0) == 0;
        for (int j = 0; j < 11 && name_ok; ++j)
            name_ok = e[j] >= 0x20;
        plausible += name_ok ? 1 : 0;
    }
    return 2 * plausible >= considered;
}

int found_directory(dir_t& found, std::int32_t cluster, const unsigned char* data)
{
    dir_entry_map entries;
    if (!is_dir_cluster(cluster, data, &entries, false))
        return 0;
    ++nf_dirs;
    int added = 0;
    for (auto& [first, entry] : entries) {
        if (cancelled())
            break;
        const int check = check_direntry(entry, true);
        if (check < 0 || (!entry.is_directory() && entry.size() > 0 && entry.size() <= cluster_size)) {
            note_lost_entry(entry);
            continue;
        }
        lfn_t copy = entry;
        added += add_found_entry(found, copy, check);
    }
    return added;
}

// A header a helper thread typed: the cluster's index in its read.
struct typed_header_t {
    std::uint32_t index;
    std::uint32_t sector;
    const char* type;
};

// A read buffer on whole 2 MB pages where the system gives them: every first
// touch of a fresh page costs a fault, and the scan's buffers are large.
class page_buffer {
public:
    ~page_buffer() { std::free(bytes_); }
    bool reserve(std::size_t n)
    {
        if (n <= size_)
            return true;
        constexpr std::size_t page = 2 * 1024 * 1024;
        const std::size_t rounded = (n + page - 1) / page * page;
        void* fresh = std::aligned_alloc(page, rounded);
        if (!fresh)
            return false;
        madvise(fresh, rounded, MADV_HUGEPAGE); // a hint: small pages work too
        std::free(bytes_);
        bytes_ = static_cast<unsigned char*>(fresh);
        size_ = rounded;
        return true;
    }
    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }

private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// One stretch of clusters read at once, and what a helper thread learnt of
// it without touching anything shared but the card.
struct scan_read_t {
    std::int64_t first = 0;
    std::uint32_t count = 0;
    bool read_error = false;
    bool typed = false; // under the helpers' lock
    page_buffer data;
    std::vector<std::uint32_t> uniform;     // cluster indexes
    std::vector<typed_header_t> headers;    // by cluster index, then sector
    std::vector<std::uint32_t> directories; // cluster indexes that may hold entries
    std::vector<std::uint32_t> jpeg_marks;  // byte offsets, see find_pairs
    std::vector<std::uint32_t> pdf_pairs;   // byte offsets, see find_pairs

    std::uint32_t length() const { return count * cluster_size; }
};

std::size_t read_error_count()
{
    enter_critical_section(cache_section);
    const std::size_t n = read_error_sectors.size();
    leave_critical_section(cache_section);
    return n;
}

// Types the clusters [from, to) of a read whose bytes up to `to` are in.
void type_clusters(scan_read_t& read, std::uint32_t from, std::uint32_t to, bool table_types, bool directories,
                   std::size_t& pdf_at)
{
    const std::uint32_t sectors = cluster_size / 512;
    for (std::uint32_t i = from; i < to; ++i) {
        const std::uint32_t base = i * cluster_size;
        const unsigned char* data = read.data.data() + base;
        if (is_uniform(data, static_cast<int>(cluster_size))) {
            read.uniform.push_back(i);
            continue;
        }
        // The PDF texts lying wholly in this cluster.
        std::uint32_t texts[8];
        std::uint32_t text_count = 0;
        bool more_texts = false;
        for (; pdf_at < read.pdf_pairs.size() && read.pdf_pairs[pdf_at] < base + cluster_size; ++pdf_at) {
            const std::uint32_t p = read.pdf_pairs[pdf_at];
            if (p < base || p - base + 5 > cluster_size || !pdf_text_at(read.data.data() + p))
                continue;
            if (text_count < 8)
                texts[text_count++] = p - base;
            else
                more_texts = true;
        }
        std::uint32_t text = 0;
        for (std::uint32_t s = 0; s < sectors; ++s) {
            const unsigned char* sector = data + s * 512;
            const std::int64_t length = cluster_size - s * 512;
            while (text < text_count && texts[text] < s * 512)
                ++text;
            const bool pdf_near = more_texts || (text < text_count && texts[text] < s * 512 + 1024);
            if (!table_types && !pdf_near && !may_start_file(sector, length))
                continue;
            if (const char* type = get_file_type(sector, static_cast<int>(length)))
                read.headers.push_back({i, s, type});
        }
        if (directories && may_be_directory(data, cluster_size))
            read.directories.push_back(i);
    }
}

// A helper thread's work: reads the stretch a piece at a time and types each
// piece while it is in the cache.
void read_and_type(scan_read_t* read, bool table_types, bool directories)
{
    read->uniform.clear();
    read->headers.clear();
    read->directories.clear();
    read->jpeg_marks.clear();
    read->pdf_pairs.clear();
    const std::size_t errors_before = read_error_count();
    const std::uint32_t length = read->length();
    const std::uint32_t piece = std::max<std::uint32_t>(1, SCAN_PIECE / cluster_size) * cluster_size;
    std::uint32_t paired = 0; // pairs are known for offsets below this
    std::size_t pdf_at = 0;
    for (std::uint32_t at = 0; at < length; at += piece) {
        const std::uint32_t n = std::min(piece, length - at);
        wio_read_concurrent(calc_cluster_pos(read->first + at / cluster_size), read->data.data() + at, n, true);
        find_pairs(read->data.data(), paired, at + n, read->pdf_pairs, read->jpeg_marks);
        paired = at + n - 1;
        type_clusters(*read, at / cluster_size, (at + n) / cluster_size, table_types, directories, pdf_at);
    }
    read->read_error = read_error_count() != errors_before;
}

// The helper threads: each takes the oldest stretch not yet taken.
class scan_helpers {
public:
    scan_helpers(bool table_types, bool directories) : table_types_(table_types), directories_(directories)
    {
        for (std::size_t i = 0; i < SCAN_HELPERS; ++i)
            threads_.emplace_back([this] { run(); });
    }
    // Stretches not taken yet are dropped; those being read are finished.
    ~scan_helpers()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            queue_.clear();
        }
        work_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    scan_helpers(const scan_helpers&) = delete;
    scan_helpers& operator=(const scan_helpers&) = delete;

    void submit(scan_read_t* read)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            read->typed = false;
            queue_.push_back(read);
        }
        work_.notify_one();
    }
    void wait(scan_read_t* read)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [read] { return read->typed; });
    }

private:
    void run()
    {
        for (;;) {
            scan_read_t* read = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                read = queue_.front();
                queue_.pop_front();
            }
            read_and_type(read, table_types_, directories_);
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                read->typed = true;
            }
            done_.notify_all();
        }
    }

    const bool table_types_;
    const bool directories_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<scan_read_t*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// A picture whose end is looked for in the data the scan reads.
struct jpeg_stream_t {
    jpeg_end_finder finder;
    std::int32_t cluster;
    std::uint32_t sector;
};

// Feeds `stream` bytes [from, end of read) of `read`; false once it is done
// with (its size noted when it ended).
bool feed_stream(jpeg_stream_t& stream, const scan_read_t& read, std::uint32_t from)
{
    const std::uint32_t* marks = read.jpeg_marks.data();
    const jpeg_end_finder::status status =
        stream.finder.feed(read.data.data(), from, read.length(), marks, marks + read.jpeg_marks.size());
    if (status == jpeg_end_finder::status::end)
        note_scanned_size(stream.cluster, stream.sector, stream.finder.size());
    return status == jpeg_end_finder::status::more;
}

} // namespace

bool may_start_file(const unsigned char* sector, std::int64_t length)
{
    if (length < 2)
        return false;
    if (header_starts[static_cast<std::size_t>(sector[0]) << 8 | sector[1]])
        return true;
    if (length < 8)
        return false;
    const unsigned char* atom = sector + 4;
    if ((atom[0] == 'f' && atom[1] == 't') || (atom[0] == 'm' && (atom[1] == 'd' || atom[1] == 'o')) ||
        (atom[0] == 'p' && atom[1] == 'n') || (atom[0] == 's' && atom[1] == 'k'))
        return true;
    return atom[0] == 0x47 && length >= 219;
}

int scan_clusters(dir_t& found, bool directories)
{
    if (cluster_size < 512)
        return 0;
    const std::uint32_t per_read = std::max<std::uint32_t>(1, SCAN_READ / cluster_size);
    const bool table_types = !signatures.empty();
    const std::int64_t jpeg_cap = get_max_file_size("JPG");
    // The cluster past the data area holds nothing of the volume.
    const std::int64_t last = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);

    // The next stretch of clusters nobody owns, from `from` on.
    const auto plan = [&](std::int64_t from, scan_read_t& read) {
        while (from <= last && should_skip(static_cast<int>(from)))
            ++from;
        if (from > last)
            return false;
        std::uint32_t n = 1;
        while (n < per_read && from + n <= last && !should_skip(static_cast<int>(from + n)))
            ++n;
        read.first = from;
        read.count = n;
        return read.data.reserve(static_cast<std::size_t>(per_read) * cluster_size);
    };

    // Helper threads read and type the next stretches while this one
    // records, in cluster order, what they found.
    std::vector<std::unique_ptr<scan_read_t>> buffers;
    std::deque<scan_read_t*> in_order;
    std::int64_t next_from = std::max<std::int64_t>(wio_read_range.first_cluster, 2);
    bool more = true;
    int added = 0;
    std::vector<jpeg_stream_t> streams;
    std::int64_t previous_end = -1;
    scan_helpers helpers(table_types, directories);
    const auto launch = [&](scan_read_t* read) {
        if (!more || !plan(next_from, *read)) {
            more = false;
            return;
        }
        next_from = read->first + read->count;
        in_order.push_back(read);
        helpers.submit(read);
    };
    for (std::size_t i = 0; i < READS_IN_FLIGHT && more; ++i) {
        buffers.push_back(std::make_unique<scan_read_t>());
        launch(buffers.back().get());
    }
    while (!in_order.empty() && !cancelled()) {
        pause_point();
        scan_read_t* const read = in_order.front();
        helpers.wait(read);
        in_order.pop_front();
        wio_read_range.progress(read->first);

        // Pictures go on in this read only when it follows the last one on
        // the card and both read without a fault.
        if (read->first != previous_end || read->read_error)
            streams.clear();
        previous_end = read->read_error ? -1 : read->first + read->count;
        streams.erase(std::remove_if(streams.begin(), streams.end(),
                                     [&](jpeg_stream_t& stream) { return !feed_stream(stream, *read, 0); }),
                      streams.end());

        // What the helper found, cluster by cluster: a folder recovered a
        // moment ago may own clusters of this read.
        std::size_t u = 0;
        std::size_t h = 0;
        std::size_t d = 0;
        const std::uint32_t none = read->count;
        for (;;) {
            const std::uint32_t at_uniform = u < read->uniform.size() ? read->uniform[u] : none;
            const std::uint32_t at_header = h < read->headers.size() ? read->headers[h].index : none;
            const std::uint32_t at_directory = d < read->directories.size() ? read->directories[d] : none;
            const std::uint32_t i = std::min({at_uniform, at_header, at_directory});
            if (i == none)
                break;
            const auto cluster = static_cast<std::int32_t>(read->first + i);
            const bool skipped = should_skip(cluster);
            if (at_uniform == i) {
                ++u;
                if (!skipped)
                    note_uniform_cluster(cluster);
            }
            for (; h < read->headers.size() && read->headers[h].index == i; ++h) {
                const typed_header_t& header = read->headers[h];
                if (skipped || !record_header(cluster, header.sector, header.type))
                    continue;
                const std::uint32_t offset = i * cluster_size + header.sector * 512;
                const unsigned char* start = read->data.data() + offset;
                const std::uint32_t available = read->length() - offset;
                // The size rule reads a PDF text in the first 1,024 bytes.
                if (std::strcmp(header.type, "JPG") != 0 || read->read_error || streams.size() >= MAX_JPEG_STREAMS ||
                    available < 1024 || !is_jpeg_start(start, available) || find_digit_pattern(start, 1024))
                    continue;
                streams.push_back({jpeg_end_finder(jpeg_cap), cluster, header.sector});
                if (!feed_stream(streams.back(), *read, offset))
                    streams.pop_back();
            }
            if (at_directory == i) {
                ++d;
                if (!skipped)
                    added += found_directory(found, cluster, read->data.data() + static_cast<std::size_t>(i) * cluster_size);
            }
        }
        launch(read);
    }
    return added;
}
