// The TIFF and EXIF reader on hand-built little- and big-endian TIFF data:
// headers, every field type, truncation at every length, loops between
// directories, counts and offsets that would wrap in 32 bits, camera makes,
// dates, and the minimum size of a TIFF file read cluster by cluster.

#include "engine/io/device_io.h"
#include "engine/formats/file_types.h"
#include "engine/formats/tiff_reader.h"
#include "engine/fat/volume_state.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using Bytes = std::vector<unsigned char>;
// Registers the byte vector with Qt's meta-type system, which QTest needs before Bytes can serve
// as a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Bytes)

namespace {

// One directory entry: its values as units of 1, 2, 4 or 8 bytes written in
// the file's byte order, or a value field given outright.
struct Entry {
    // Written as the entry's first two bytes in the file's byte order.
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    // Pairs of width in bytes and value; add_ifd writes each unit in turn, inline when they total
    // four bytes or fewer, otherwise out of line.
    std::vector<std::pair<int, std::uint64_t>> units;
    // When set, add_ifd writes this word into the entry's value field and ignores the units, so
    // the count and offset may disagree with the file on purpose.
    std::optional<std::uint32_t> value_field;
};

// Numeric values; rationals as numerator, denominator pairs.
Entry numbers(std::uint16_t tag, std::uint16_t type, const std::vector<std::uint64_t>& values)
{
    // The count starts at zero and is filled in once the values are known.
    Entry e{tag, type, 0, {}, {}};
    // Rationals take two 4-byte units per value. For example, RATIONAL {72, 1, 1, 0, 10, 3} gives
    // six 4-byte units, a count of 3 and 24 bytes written out of line.
    const bool rational = type == TIFF_RATIONAL || type == TIFF_SRATIONAL;
    const int width = rational ? 4 : tiff_type_size(type);
    for (std::uint64_t v : values)
        e.units.emplace_back(width, v);
    // For other types the count is one per value, so SHORT {1, 2, 3} has a count of 3 and 6 bytes,
    // which go out of line.
    e.count = static_cast<std::uint32_t>(rational ? values.size() / 2 : values.size());
    return e;
}

Entry text(std::uint16_t tag, const QByteArray& s)
{
    // The count includes the terminating zero. "Canon" gives a count of 6 and six 1-byte units,
    // which is more than four bytes, so the text goes out of line.
    Entry e{tag, TIFF_ASCII, static_cast<std::uint32_t>(s.size() + 1), {}, {}};
    for (char c : s)
        e.units.emplace_back(1, static_cast<unsigned char>(c));
    e.units.emplace_back(1, 0);
    return e;
}

// An entry whose count and value field are taken as given.
Entry raw_entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value)
{
    // No units are given, so add_ifd writes the value word verbatim. A count or offset can then
    // point past the data or wrap.
    return Entry{tag, type, count, {}, value};
}

// Gives the raw bit pattern so that numbers() writes the float byte for byte in the file's order,
// like any other unit.
std::uint64_t float_bits(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint64_t double_bits(double d) { return std::bit_cast<std::uint64_t>(d); }

// Builds a TIFF in memory. An 8-byte header comes first, then each add_ifd appends a directory and
// its out-of-line values at the current end. The returned offsets let a test link directories or
// patch fields afterwards.
class TiffBuilder {
public:
    explicit TiffBuilder(bool big_endian, std::uint16_t magic = TIFF_MAGIC) : be(big_endian)
    {
        // 'II' marks little-endian data and 'MM' big-endian; the other six bytes are filled by the
        // two puts below.
        bytes = {static_cast<unsigned char>(be ? 'M' : 'I'), static_cast<unsigned char>(be ? 'M' : 'I'), 0, 0,
                 0, 0, 0, 0};
        // The magic is written in the chosen order, so "MM" with 42 gives 00 2A.
        put(2, 2, magic);
        // The first directory lies at 8, which is exactly where the first add_ifd appends, because
        // the header is 8 bytes long.
        put(4, 4, 8);
    }

    // Grows the buffer as needed and writes the low `width` bytes of v. Big-endian puts the most
    // significant byte first: put(4, 4, 8) writes 00 00 00 08 in MM and 08 00 00 00 in II.
    void put(std::size_t at, int width, std::uint64_t v)
    {
        if (bytes.size() < at + static_cast<std::size_t>(width))
            bytes.resize(at + static_cast<std::size_t>(width));
        for (int i = 0; i < width; ++i) {
            const int shift = be ? 8 * (width - 1 - i) : 8 * i;
            bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> shift);
        }
    }
    // Reads back at most four bytes in the builder's order. Tests use it to recover a directory's
    // 2-byte entry count.
    std::uint32_t get(std::size_t at, int width) const
    {
        std::uint32_t v = 0;
        for (int i = 0; i < width; ++i) {
            const int shift = be ? 8 * (width - 1 - i) : 8 * i;
            v |= static_cast<std::uint32_t>(bytes[at + static_cast<std::size_t>(i)]) << shift;
        }
        return v;
    }
    // Only ever grows the buffer, and the new bytes are zero.
    void pad_to(std::size_t size) { bytes.resize(std::max(bytes.size(), size)); }
    void set_first_ifd(std::uint32_t offset) { put(4, 4, offset); }
    // The next link follows the 2-byte count and 12 bytes per entry. A directory at 8 with one
    // entry has its link at 8 + 2 + 12 = 22.
    void set_next(std::uint32_t ifd, std::uint32_t next) { put(ifd + 2 + 12 * get(ifd, 2), 4, next); }

    // Appends a directory, then the values that do not fit in their entries.
    std::uint32_t add_ifd(const std::vector<Entry>& entries, std::uint32_t next = 0)
    {
        // The directory is placed at the current end, so it always follows everything written
        // before it.
        const auto at = static_cast<std::uint32_t>(bytes.size());
        put(at, 2, entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::size_t pos = at + 2 + 12 * i;
            put(pos, 2, e.tag);
            put(pos + 2, 2, e.type);
            put(pos + 4, 4, e.count);
            // Placeholder. The value or offset is written in the second pass, once the link is in
            // place and out-of-line data can be appended after it.
            put(pos + 8, 4, 0);
        }
        // The next link ends the directory, so out-of-line values start right after it. For a
        // single-entry first directory that is byte 26.
        put(at + 2 + 12 * entries.size(), 4, next);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const std::size_t field = at + 2 + 12 * i + 8;
            if (e.value_field) {
                put(field, 4, *e.value_field);
                continue;
            }
            // Adds up the unit widths. SHORT {1, 65535} is 4 bytes and stays in the field; SHORT
            // {1, 2, 3} is 6 bytes and moves out.
            std::size_t size = 0;
            for (const auto& unit : e.units)
                size += static_cast<std::size_t>(unit.first);
            std::size_t pos = field;
            // Values of more than four bytes go to the end of the buffer, and the field then holds
            // their offset. Values of four bytes or fewer start at the field's first byte, and any
            // bytes left keep the zero placeholder.
            if (size > 4) {
                pos = bytes.size();
                put(field, 4, pos);
            }
            for (const auto& [width, v] : e.units) {
                put(pos, width, v);
                pos += static_cast<std::size_t>(width);
            }
        }
        // The directory's offset, for set_next, for pointer fields and for reading its count.
        return at;
    }

    // The byte order used by every put and get on this builder.
    bool be;
    Bytes bytes;
};

// A heap copy of exactly the first `len` bytes, so that any read past them
// is caught by the address sanitizer.
std::unique_ptr<unsigned char[]> exact_copy(const Bytes& bytes, std::size_t len)
{
    // Allocating zero bytes is valid C++, so the zero-length cuts still get a distinct pointer to
    // pass.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[len]);
    // Skips the copy for an empty source, whose data pointer may be null.
    if (len)
        std::memcpy(copy.get(), bytes.data(), len);
    return copy;
}

// One read's outcome: the reader's return value, the request's found field and the whole
// destination buffer.
struct Words {
    bool ok = false;
    std::int32_t found = 0;
    Bytes stored;
};

// Reads one tag into a buffer of `size` bytes.
Words read_one(const unsigned char* data, std::int64_t len, int tag, int size, int follow = 0)
{
    Words w;
    // Filled with 0xAA so that any byte the reader leaves alone, instead of zeroing, shows up in
    // the comparisons.
    w.stored.assign(static_cast<std::size_t>(size), 0xAA);
    // found starts at -1, so a reader that never writes it cannot pass for one that found nothing.
    tiff_tag_request request{tag, w.stored.data(), size, -1};
    w.ok = read_tiff_tags(data, len, &request, 1, 1, follow);
    w.found = request.found;
    return w;
}

// Copies the words in host byte order, the form the reader is expected to store them in.
Bytes words_bytes(const std::vector<std::uint32_t>& words)
{
    Bytes out(words.size() * 4);
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

// Reads the first stored word in host order. It copies fewer bytes when the buffer is smaller, and
// the rest of the word stays zero.
std::uint32_t first_word(const Words& w)
{
    std::uint32_t v = 0;
    std::memcpy(&v, w.stored.data(), std::min<std::size_t>(4, w.stored.size()));
    return v;
}

} // namespace

// Each slot tests one reader function; the _data slots feed the matching slot with rows. Only the
// minimum-size tests touch the device globals, and cleanup resets them after every test function.
class TiffReaderTest : public QObject {
    Q_OBJECT

private slots:
    void recognises_headers_data();
    void recognises_headers();
    void loads_big_endian_headers();
    void entries_fail_at_the_field_that_is_cut();

    void reads_every_field_type_data();
    void reads_every_field_type();
    void truncated_fields_fail_or_read_the_same();
    void truncated_files_with_every_type_fail();
    void narrow_buffers_end_the_entry_data();
    void narrow_buffers_end_the_entry();
    void text_is_cut_to_the_buffer();

    void counts_and_offsets_never_wrap_data();
    void counts_and_offsets_never_wrap();
    void follows_chains_and_sub_directories_data();
    void follows_chains_and_sub_directories();
    void loops_between_directories_end();
    void deep_nesting_needs_no_recursion();
    void endless_chains_are_cut_by_the_budget();

    void shooting_date();
    void raw_type_from_make_and_model_data();
    void raw_type_from_make_and_model();
    void raw_type_reports_dimensions();

    void minimum_size_data();
    void minimum_size();
    void minimum_size_needs_a_cluster_size();

    // QTest calls cleanup after each test function, so the globals set by minimum_size are reset
    // before the next one.
    void cleanup();

private:
    // Holds the card image file for minimum_size; it is removed when the test object goes away.
    QTemporaryDir dir;
    // The card image in memory. minimum_size compares the reader's output against it.
    Bytes image;
};

// ---------------------------------------------------------------- headers

void TiffReaderTest::recognises_headers_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("within");
    QTest::addColumn<bool>("expected");
    // Thirty-two zero bytes after the 8-byte header give 40 bytes in all, enough for the first
    // directory offset of 8 to point inside the data.
    const QByteArray pad(32, '\0');
    QTest::newRow("II 42, offset 8") << QByteArray("II\x2A\0\x08\0\0\0", 8) + pad << true << true;
    // An odd offset is rejected even though it lies inside the data.
    QTest::newRow("offset 7") << QByteArray("II\x2A\0\x07\0\0\0", 8) + pad << true << false;
    QTest::newRow("IM") << QByteArray("IM\x2A\0\x08\0\0\0", 8) + pad << true << false;
    QTest::newRow("MM 42") << QByteArray("MM\0\x2A\0\0\0\x08", 8) + pad << true << true;
    QTest::newRow("MM read little-endian") << QByteArray("MM\x2A\0\x08\0\0\0", 8) + pad << true << false;
    // The rows for 0x55, 0x4F52 and 0x5352 show that magics other than 42 are accepted in either
    // byte order, while 43 is not.
    QTest::newRow("magic 0x55") << QByteArray("II\x55\0\x08\0\0\0", 8) + pad << true << true;
    QTest::newRow("magic 0x4F52") << QByteArray("II\x52\x4F\x08\0\0\0", 8) + pad << true << true;
    QTest::newRow("magic 0x5352") << QByteArray("MM\x53\x52\0\0\0\x08", 8) + pad << true << true;
    QTest::newRow("magic 43") << QByteArray("II\x2B\0\x08\0\0\0", 8) + pad << true << false;
    // The offset 0x28 = 40 equals the length of the data, so no directory can start there.
    QTest::newRow("offset at the end") << QByteArray("II\x2A\0\x28\0\0\0", 8) + pad << true << false;
    // With within false, an offset of 0x1000, far past the 40 bytes, is still accepted.
    QTest::newRow("offset beyond a first sector") << QByteArray("II\x2A\0\x00\x10\0\0", 8) + pad << false << true;
    // With within true, a bare header is rejected, since its offset of 8 is also the end of the
    // data.
    QTest::newRow("header alone") << QByteArray("II\x2A\0\x08\0\0\0", 8) << true << false;
    // Every length from 0 to 7 is too short for a header and must be rejected without reading past
    // the end.
    for (int len = 0; len < 8; ++len)
        QTest::addRow("%d bytes", len) << QByteArray("II\x2A\0\x08\0\0\0", len) << false << false;
}

void TiffReaderTest::recognises_headers()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, within);
    QFETCH(bool, expected);
    const Bytes bytes(data.begin(), data.end());
    // An exact-length heap copy, so that a read one byte past the end is caught by the address
    // sanitizer.
    const auto copy = exact_copy(bytes, bytes.size());
    QCOMPARE(is_tiff_file(copy.get(), bytes.size(), within), expected);
}

void TiffReaderTest::loads_big_endian_headers()
{
    const unsigned char mm[8] = {'M', 'M', 0x00, 0x2A, 0x00, 0x01, 0x02, 0x03};
    tiff_header_t header{};
    // The header is returned in host order: the MM bytes 00 01 02 03 give first_ifd 0x00010203.
    QCOMPARE(load_tiff_header(mm, 8, &header), TIFF_BIG_ENDIAN);
    QCOMPARE(header.magic, std::uint16_t(42));
    QCOMPARE(header.first_ifd, std::uint32_t(0x00010203));
    // Reverses the bytes of each header field, so 42 becomes 0x2A00 and 0x00010203 becomes
    // 0x03020100.
    swap_tiff_entry(&header);
    QCOMPARE(header.magic, std::uint16_t(0x2A00));
    QCOMPARE(header.first_ifd, std::uint32_t(0x03020100));

    const unsigned char ii[8] = {'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
    QCOMPARE(load_tiff_header(ii, 8, &header), TIFF_LITTLE_ENDIAN);
    QCOMPARE(header.first_ifd, std::uint32_t(8));
    // Each shorter copy must report no header, and the exact-length copy catches any read past it.
    for (std::size_t len = 0; len < 8; ++len) {
        const auto copy = exact_copy(Bytes(ii, ii + 8), len);
        QCOMPARE(load_tiff_header(copy.get(), len, &header), TIFF_NO_HEADER);
    }
}

void TiffReaderTest::entries_fail_at_the_field_that_is_cut()
{
    for (bool be : {false, true}) {
        TiffBuilder t(be);
        t.add_ifd({raw_entry(0x0110, TIFF_LONG, 1, 0xCAFEF00D)});
        // Bytes 10 to 22 are the only entry, after the 8-byte header and the 2-byte count. The
        // entry is cut on its own so that lengths are counted from its start.
        const Bytes entry(t.bytes.begin() + 10, t.bytes.begin() + 22);
        for (std::size_t len = 0; len <= 12; ++len) {
            const auto copy = exact_copy(entry, len);
            const unsigned char* cursor = copy.get();
            tiff_entry_t out;
            // The entry is decoded in the builder's byte order.
            const bool ok = read_tiff_entry(&cursor, copy.get() + len, &out, be);
            QCOMPARE(ok, len == 12);
            // The cursor only moves past whole fields: tag 2, type 2, count 4 and value 4 bytes.
            // It stops at the start of the field that is cut; for example, length 7 reads the tag
            // and type and stops at 4.
            const std::ptrdiff_t stopped = len < 2 ? 0 : len < 4 ? 2 : len < 8 ? 4 : len < 12 ? 8 : 12;
            QCOMPARE(cursor - copy.get(), stopped);
            if (ok) {
                QCOMPARE(out.tag, std::uint16_t(0x0110));
                QCOMPARE(out.type, std::uint16_t(TIFF_LONG));
                QCOMPARE(out.count, std::uint32_t(1));
                QCOMPARE(out.value, std::uint32_t(0xCAFEF00D));
            }
        }
    }
}

// ------------------------------------------------------------ field types

namespace {

// One field type with its raw values and the 32-bit words the reader must store for them.
struct TypeCase {
    const char* name;
    std::uint16_t type;
    std::vector<std::uint64_t> values;
    std::vector<std::uint32_t> expected; // empty: the read fails
};

// Each value read becomes one 32-bit word. Signed types are sign-extended, so SBYTE 0xFB gives
// 0xFFFFFFFB. Rationals are divided, so 72/1 gives 72, 1/0 gives 0 and 10/3 gives 3; SRATIONAL is
// divided as unsigned, so 0xFFFFFFF6 / 2 gives 0x7FFFFFFB. Floats and doubles are truncated:
// negatives, NaN and minus infinity give 0, while values at or above 2^32 and plus infinity give
// 0xFFFFFFFF. UNDEFINED, type 0 and type 14 make the read fail.
std::vector<TypeCase> type_cases()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"BYTE inline", TIFF_BYTE, {1, 255}, {1, 255}},
        {"BYTE out of line", TIFF_BYTE, {0, 200, 255, 7, 9}, {0, 200, 255, 7, 9}},
        {"SBYTE", TIFF_SBYTE, {0xFB, 0x7F}, {0xFFFFFFFB, 0x7F}},
        {"SHORT inline", TIFF_SHORT, {1, 65535}, {1, 65535}},
        {"SHORT out of line", TIFF_SHORT, {1, 2, 3}, {1, 2, 3}},
        {"SSHORT", TIFF_SSHORT, {0xFFFE, 5}, {0xFFFFFFFE, 5}},
        {"LONG inline", TIFF_LONG, {0xDEADBEEF}, {0xDEADBEEF}},
        {"LONG out of line", TIFF_LONG, {1, 0x80000000}, {1, 0x80000000}},
        {"SLONG", TIFF_SLONG, {0xFFFFFFFF}, {0xFFFFFFFF}},
        {"RATIONAL", TIFF_RATIONAL, {72, 1, 1, 0, 10, 3}, {72, 0, 3}},
        {"SRATIONAL as unsigned", TIFF_SRATIONAL, {0xFFFFFFF6, 2}, {0x7FFFFFFB}},
        {"FLOAT inline", TIFF_FLOAT, {float_bits(3.7f)}, {3}},
        {"FLOAT",
         TIFF_FLOAT,
         {float_bits(3.7f), float_bits(-2.0f), float_bits(5e9f), float_bits(std::numeric_limits<float>::quiet_NaN()),
          float_bits(std::numeric_limits<float>::infinity())},
         {3, 0, 0xFFFFFFFF, 0, 0xFFFFFFFF}},
        {"DOUBLE",
         TIFF_DOUBLE,
         {double_bits(1000.9), double_bits(-1.0), double_bits(1e300), double_bits(nan), double_bits(-inf),
          double_bits(4294967295.5), double_bits(4294967296.0)},
         {1000, 0, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF}},
        {"IFD read like LONG", TIFF_IFD, {0x1234, 0x5678}, {0x1234, 0x5678}},
        {"UNDEFINED fails", TIFF_UNDEFINED, {1, 2, 3, 4, 5}, {}},
        {"type 0 fails", 0, {1}, {}},
        {"type 14 fails", 14, {1, 2, 3, 4, 5}, {}},
    };
}

// A TIFF whose first directory holds one entry of the case (tag 0x0111).
TiffBuilder single_entry(const TypeCase& c, bool be)
{
    // The single directory lies at 8, so its entry ends at 22, its link at 26, and any out-of-line
    // values follow from 26.
    TiffBuilder t(be);
    t.add_ifd({numbers(0x0111, c.type, c.values)});
    return t;
}

} // namespace

void TiffReaderTest::reads_every_field_type_data()
{
    // Rows carry an index into type_cases rather than the case itself, since TypeCase is not a
    // registered meta-type. Every case runs in both byte orders.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("be");
    const auto cases = type_cases();
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        QTest::addRow("%s, little-endian", cases[static_cast<std::size_t>(i)].name) << i << false;
        QTest::addRow("%s, big-endian", cases[static_cast<std::size_t>(i)].name) << i << true;
    }
}

void TiffReaderTest::reads_every_field_type()
{
    QFETCH(int, index);
    QFETCH(bool, be);
    // The table is rebuilt and the case copied for each row.
    const TypeCase c = type_cases()[static_cast<std::size_t>(index)];
    const TiffBuilder t = single_entry(c, be);
    // An exact copy, so that a read past the last out-of-line value is caught.
    const auto copy = exact_copy(t.bytes, t.bytes.size());
    // Sixty-four bytes hold the largest case, seven doubles giving 28 bytes of words.
    const Words w = read_one(copy.get(), static_cast<std::int64_t>(t.bytes.size()), 0x0111, 64);
    QCOMPARE(w.ok, !c.expected.empty());
    if (c.expected.empty())
        return;
    // found counts bytes stored, four per value, never values.
    QCOMPARE(w.found, static_cast<std::int32_t>(c.expected.size() * 4));
    const Bytes expected = words_bytes(c.expected);
    QCOMPARE(Bytes(w.stored.begin(), w.stored.begin() + w.found), expected);
    // The rest of the buffer was zeroed before the read.
    QVERIFY(std::all_of(w.stored.begin() + w.found, w.stored.end(), [](unsigned char b) { return b == 0; }));
}

// Cuts each single-entry file at every length. A cut before the entry's data ends must fail, while
// a cut after it must read exactly as the full file did.
void TiffReaderTest::truncated_fields_fail_or_read_the_same()
{
    for (const TypeCase& c : type_cases()) {
        for (bool be : {false, true}) {
            const TiffBuilder t = single_entry(c, be);
            // The uncut file gives the reference result.
            const Words full = read_one(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), 0x0111, 64);
            // Header, count and entry: 22 bytes; values that do not fit the
            // entry follow the next-directory link at 26.
            std::size_t bytes = 0;
            for (const auto& unit : numbers(0x0111, c.type, c.values).units)
                bytes += static_cast<std::size_t>(unit.first);
            // A LONG stored inline needs only 22 bytes, so cuts at 22 to 25 that drop the next
            // link must still read the same. BYTE out of line with 5 values needs 26 + 5 = 31
            // bytes, the whole file, so every cut fails.
            const std::size_t needed = bytes > 4 ? 26 + bytes : 22;
            for (std::size_t len = 0; len < t.bytes.size(); ++len) {
                const auto copy = exact_copy(t.bytes, len);
                const Words cut = read_one(copy.get(), static_cast<std::int64_t>(len), 0x0111, 64);
                // Types that fail on the full file must also fail at every length.
                if (len < needed || !full.ok) {
                    QVERIFY2(!cut.ok, qPrintable(QString("%1 cut at %2").arg(c.name).arg(len)));
                } else {
                    QVERIFY(cut.ok);
                    QCOMPARE(cut.stored, full.stored);
                }
                // The other readers on the same cut data: no read past it.
                char date[TIFF_TEXT_SIZE];
                // The return values are ignored. These calls only show, under the address
                // sanitizer, that none of these readers reads past the cut.
                get_exif_date(copy.get(), static_cast<std::int64_t>(len), date);
                bool is_raw = false;
                unsigned dims[2] = {0, 0};
                get_raw_type_from_exif(copy.get(), static_cast<std::int64_t>(len), &is_raw, dims);
                is_tiff_file(copy.get(), len);
            }
        }
    }
}

// One directory holds an entry of every readable type plus a text. All are requested in one call,
// which must succeed on the full file and fail at every shorter length.
void TiffReaderTest::truncated_files_with_every_type_fail()
{
    for (bool be : {false, true}) {
        TiffBuilder t(be);
        std::vector<Entry> entries;
        std::vector<tiff_tag_request> requests;
        std::vector<Bytes> buffers;
        int tag = 0x1000;
        for (const TypeCase& c : type_cases()) {
            // Types that always fail are left out, so the full read succeeds.
            if (c.expected.empty())
                continue;
            entries.push_back(numbers(static_cast<std::uint16_t>(tag++), c.type, c.values));
        }
        entries.push_back(text(static_cast<std::uint16_t>(tag++), "Camera text"));
        // The last value ends the file, so that every cut removes a needed byte.
        entries.push_back(numbers(static_cast<std::uint16_t>(tag++), TIFF_LONG, {7, 8, 9}));
        t.add_ifd(entries);
        // One zeroed 64-byte buffer per entry, reused by every cut.
        buffers.resize(entries.size(), Bytes(64));
        for (std::size_t i = 0; i < entries.size(); ++i)
            requests.push_back({entries[i].tag, buffers[i].data(), 64, 0});
        const int n = static_cast<int>(requests.size());
        QVERIFY(read_tiff_tags(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), requests.data(), n, n, 1));
        // The text's buffer is next to last, since the closing LONG entry was pushed after it. The
        // buffer starts zeroed, so it is a terminated string.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffers[buffers.size() - 2].data())), QByteArray("Camera text"));
        // The same requests are reused for each length; the file ends in the last LONG's
        // out-of-line bytes, so every length here drops at least one of them.
        for (std::size_t len = 0; len < t.bytes.size(); ++len) {
            const auto copy = exact_copy(t.bytes, len);
            QVERIFY2(!read_tiff_tags(copy.get(), static_cast<std::int64_t>(len), requests.data(), n, n, 1),
                     qPrintable(QString("cut at %1").arg(len)));
        }
    }
}

// A SHORT entry {1, 2, 3} read into buffers smaller than its three 4-byte words. The rows show
// whole words written while they fit, then a 2-byte piece if at least two bytes are left, else a
// 1-byte piece. The rest of the buffer is zeroed. For example, 7 bytes give one word, a short and
// a zero byte, with found 6.
void TiffReaderTest::narrow_buffers_end_the_entry_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("found");
    QTest::addColumn<Bytes>("stored");
    QTest::newRow("4 bytes: one word") << 4 << 4 << Bytes{1, 0, 0, 0};
    QTest::newRow("6 bytes: a word and a short") << 6 << 6 << Bytes{1, 0, 0, 0, 2, 0};
    QTest::newRow("7 bytes: a word and a short") << 7 << 6 << Bytes{1, 0, 0, 0, 2, 0, 0};
    QTest::newRow("5 bytes: a word and a byte") << 5 << 5 << Bytes{1, 0, 0, 0, 2};
    QTest::newRow("3 bytes: a short") << 3 << 2 << Bytes{1, 0, 0};
    QTest::newRow("1 byte") << 1 << 1 << Bytes{1};
    // A zero-size buffer stores nothing, and the read still succeeds.
    QTest::newRow("no room") << 0 << 0 << Bytes{};
}

void TiffReaderTest::narrow_buffers_end_the_entry()
{
    QFETCH(int, size);
    QFETCH(int, found);
    QFETCH(Bytes, stored);
    // Big-endian data, so the stored bytes show the conversion to host order.
    TiffBuilder t(true);
    t.add_ifd({numbers(0x0111, TIFF_SHORT, {1, 2, 3})});
    const Words w = read_one(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), 0x0111, size);
    // Running out of room ends the entry but is not a failure.
    QVERIFY(w.ok);
    QCOMPARE(w.found, found);
    QCOMPARE(w.stored, stored);
}

void TiffReaderTest::text_is_cut_to_the_buffer()
{
    for (bool be : {false, true}) {
        TiffBuilder t(be);
        t.add_ifd({text(TIFF_TAG_DATE_TIME_ORIGINAL, "2009:05:01 12:34:56")});
        const auto len = static_cast<std::int64_t>(t.bytes.size());
        Words w = read_one(t.bytes.data(), len, TIFF_TAG_DATE_TIME_ORIGINAL, 1024);
        QVERIFY(w.ok);
        // Text leaves found at 0, so callers check the stored string instead.
        QCOMPARE(w.found, 0); // text does not count
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(w.stored.data())), QByteArray("2009:05:01 12:34:56"));

        // A 10-byte buffer takes nine characters and a terminating zero.
        w = read_one(t.bytes.data(), len, TIFF_TAG_DATE_TIME_ORIGINAL, 10);
        QVERIFY(w.ok);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(w.stored.data()), 10), QByteArray("2009:05:0\0", 10));

        TiffBuilder empty(be);
        // An ASCII entry with count 0 has no room even for its terminator, and the read fails.
        empty.add_ifd({raw_entry(TIFF_TAG_MAKE, TIFF_ASCII, 0, 0)});
        QVERIFY(!read_one(empty.bytes.data(), static_cast<std::int64_t>(empty.bytes.size()), TIFF_TAG_MAKE, 16).ok);
    }
}

// ---------------------------------------------------------- hostile values

void TiffReaderTest::counts_and_offsets_never_wrap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<quint32>("value");
    // Each would wrap to a small size or offset in 32 bits and pass a check.
    QTest::newRow("LONG x 0x40000001") << int(TIFF_LONG) << quint32(0x40000001) << quint32(8);
    QTest::newRow("DOUBLE x 0x20000000") << int(TIFF_DOUBLE) << quint32(0x20000000) << quint32(8);
    QTest::newRow("RATIONAL x 0x20000001") << int(TIFF_RATIONAL) << quint32(0x20000001) << quint32(8);
    QTest::newRow("SHORT x 4 at 0xFFFFFFFC") << int(TIFF_SHORT) << quint32(4) << quint32(0xFFFFFFFC);
    QTest::newRow("ASCII x 0xFFFFFFFF at 1") << int(TIFF_ASCII) << quint32(0xFFFFFFFF) << quint32(1);
    QTest::newRow("BYTE x 8 at 0xFFFFFFFF") << int(TIFF_BYTE) << quint32(8) << quint32(0xFFFFFFFF);
}

void TiffReaderTest::counts_and_offsets_never_wrap()
{
    QFETCH(int, type);
    QFETCH(quint32, count);
    QFETCH(quint32, value);
    for (bool be : {false, true}) {
        TiffBuilder t(be);
        // The raw count and offset are written as given, with no values behind them.
        t.add_ifd({raw_entry(0x0111, static_cast<std::uint16_t>(type), count, value)});
        // Padding to 64 bytes makes every wrapped size or end small enough to fit the data, so
        // only a check done without wrapping rejects the entry.
        t.pad_to(64);
        const auto copy = exact_copy(t.bytes, t.bytes.size());
        QVERIFY(!read_one(copy.get(), static_cast<std::int64_t>(t.bytes.size()), 0x0111, 64).ok);
    }
}

// ----------------------------------------------------- walking directories

void TiffReaderTest::follows_chains_and_sub_directories_data()
{
    // Puts the wanted tag in one of six directories and reads with follow 0, 1 or 2. The table
    // shows what each follow value reaches: 0 only the first directory; 1 also the chained one,
    // the Exif and GPS directories and the chained directory's Exif; 2 the first directory and its
    // Exif and GPS, but no chain.
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("follow");
    QTest::addColumn<bool>("found");
    const char* places[] = {"first", "chain", "exif", "gps in exif", "chain of exif", "exif of chain"};
    const bool expected[][3] = {
        {true, true, true},   // first directory
        {false, true, false}, // next directory of the first
        {false, true, true},  // Exif directory of the first
        {false, true, true},  // GPS directory named by the Exif directory
        {false, false, false}, // next directory of the Exif directory: chains only at the top
        {false, true, false},  // Exif directory of the chained directory
    };
    for (int p = 0; p < 6; ++p)
        for (int follow = 0; follow < 3; ++follow)
            QTest::addRow("%s, follow %d", places[p], follow) << QString(places[p]) << follow << expected[p][follow];
}

void TiffReaderTest::follows_chains_and_sub_directories()
{
    QFETCH(QString, where);
    QFETCH(int, follow);
    QFETCH(bool, found);
    const std::uint16_t wanted = 0x0131; // Software
    // Only the directory named by the row gets the wanted entry; every other directory gets none.
    auto value = [&](const char* place) {
        return where == place ? std::vector<Entry>{numbers(wanted, TIFF_LONG, {77})} : std::vector<Entry>{};
    };
    for (bool be : {false, true}) {
        TiffBuilder t(be);
        // first -> chain; first's Exif -> gps, exif's next -> exif_chain;
        // chain's Exif -> chain_exif.
        auto first_entries = value("first");
        // The pointer entry goes last with a placeholder of 0. Its target is not known until the
        // later directories are appended, and pointer_field patches the last entry.
        first_entries.push_back(raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0));
        const std::uint32_t first = t.add_ifd(first_entries);
        auto chain_entries = value("chain");
        chain_entries.push_back(raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0));
        const std::uint32_t chain = t.add_ifd(chain_entries);
        auto exif_entries = value("exif");
        // The GPS pointer uses the IFD type, while the Exif pointers use LONG.
        exif_entries.push_back(raw_entry(TIFF_TAG_GPS_IFD, TIFF_IFD, 1, 0));
        const std::uint32_t exif = t.add_ifd(exif_entries);
        const std::uint32_t gps = t.add_ifd(value("gps in exif"));
        const std::uint32_t exif_chain = t.add_ifd(value("chain of exif"));
        const std::uint32_t chain_exif = t.add_ifd(value("exif of chain"));
        t.set_next(first, chain);
        t.set_next(exif, exif_chain);
        // Writes the target into the value field of the directory's last entry. This works only
        // because each pointer entry was pushed last.
        auto pointer_field = [&](std::uint32_t ifd, std::uint32_t target) {
            const std::uint32_t n = t.get(ifd, 2);
            t.put(ifd + 2 + 12 * (n - 1) + 8, 4, target);
        };
        pointer_field(first, exif);
        pointer_field(chain, chain_exif);
        pointer_field(exif, gps);

        // A 4-byte buffer holds the one LONG value, 77.
        const Words w = read_one(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), wanted, 4, follow);
        // A read that finds nothing still succeeds; found alone tells whether the tag was reached.
        QVERIFY(w.ok);
        QCOMPARE(w.found > 0, found);
        if (found)
            QCOMPARE(first_word(w), 77u);
    }
}

void TiffReaderTest::loops_between_directories_end()
{
    for (bool be : {false, true}) {
        // A directory whose next link points at itself is walked once.
        TiffBuilder self(be);
        // The directory has one entry and its tag differs from the one searched for, so the walk
        // must end without a match.
        const std::uint32_t a = self.add_ifd({numbers(0x0100, TIFF_SHORT, {1})});
        self.set_next(a, a);
        // Returns true, showing that the self-link ends the walk instead of repeating.
        QVERIFY(read_one(self.bytes.data(), static_cast<std::int64_t>(self.bytes.size()), 0x0200, 4, 1).ok);

        // A -> B -> A along the chain, and B's Exif pointing back at A; the
        // tag lies in B.
        TiffBuilder pair(be);
        // Offset 8 is this directory's own offset, so its Exif pointer leads back to itself.
        const std::uint32_t first = pair.add_ifd({raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 8)});
        // This directory's Exif pointer also leads to the first directory at 8.
        const std::uint32_t second = pair.add_ifd({raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 8),
                                                   numbers(0x0200, TIFF_LONG, {5})});
        pair.set_next(first, second);
        pair.set_next(second, first);
        const Words w = read_one(pair.bytes.data(), static_cast<std::int64_t>(pair.bytes.size()), 0x0200, 4, 1);
        QVERIFY(w.ok);
        QCOMPARE(first_word(w), 5u);
        // An absent tag in the same loops must still end with success.
        QVERIFY(read_one(pair.bytes.data(), static_cast<std::int64_t>(pair.bytes.size()), 0x0300, 4, 1).ok);

        // Exif directories pointing at each other.
        TiffBuilder sub(be);
        const std::uint32_t top = sub.add_ifd({raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0)});
        const std::uint32_t x = sub.add_ifd({raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0)});
        const std::uint32_t y = sub.add_ifd({raw_entry(TIFF_TAG_INTEROPERABILITY_IFD, TIFF_LONG, 1, 0)});
        // top + 10 is the value field of the only entry: 2 bytes of count plus 8 bytes into the
        // entry. The three puts make x and y name each other through their Exif and
        // Interoperability pointers.
        sub.put(top + 10, 4, x);
        sub.put(x + 10, 4, y);
        sub.put(y + 10, 4, x);
        QVERIFY(read_one(sub.bytes.data(), static_cast<std::int64_t>(sub.bytes.size()), 0x0300, 4, 1).ok);

        char date[TIFF_TEXT_SIZE];
        // The self-linked file has no date, so the date reader must end its walk and report none.
        QVERIFY(!get_exif_date(self.bytes.data(), static_cast<std::int64_t>(self.bytes.size()), date));
    }
}

void TiffReaderTest::deep_nesting_needs_no_recursion()
{
    // 50,000 Exif directories, each naming the next; the tag lies in the last.
    TiffBuilder t(false);
    // A directory with one entry spans 2 + 12 + 4 = 18 bytes and has no out-of-line data, so at +
    // 18 is where the next add_ifd will place the following level.
    const int depth = 50000;
    for (int i = 0; i < depth; ++i) {
        const auto at = static_cast<std::uint32_t>(t.bytes.size());
        if (i + 1 < depth)
            t.add_ifd({raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, at + 18)});
        else
            t.add_ifd({numbers(0x0200, TIFF_LONG, {99})});
    }
    // The test expects a read with follow 1 to reach the last of the 50,000 levels.
    const Words w = read_one(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), 0x0200, 4, 1);
    QVERIFY(w.ok);
    QCOMPARE(first_word(w), 99u);
}

void TiffReaderTest::endless_chains_are_cut_by_the_budget()
{
    // More empty directories in one chain than any picture has: the read
    // gives up instead of walking them all.
    TiffBuilder t(false);
    // An empty directory spans 6 bytes, a 2-byte count and a 4-byte link, so each link at + 6
    // names the next one. The last link is 0.
    const int length = static_cast<int>(TIFF_WALK_BUDGET) + 10;
    // Reserves space up front so the many small appends do not reallocate repeatedly.
    t.bytes.reserve(static_cast<std::size_t>(length) * 6 + 8);
    for (int i = 0; i < length; ++i) {
        const auto at = static_cast<std::uint32_t>(t.bytes.size());
        t.add_ifd({}, i + 1 < length ? at + 6 : 0);
    }
    // The chain is longer than TIFF_WALK_BUDGET, and the read fails instead of walking to its end.
    QVERIFY(!read_one(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), 0x0200, 4, 1).ok);

    // A chain within the budget is walked to its end.
    TiffBuilder shorter(false);
    // The test expects 1000 directories to fit within the budget, so the read succeeds with the
    // tag absent.
    for (int i = 0; i < 1000; ++i) {
        const auto at = static_cast<std::uint32_t>(shorter.bytes.size());
        shorter.add_ifd({}, i + 1 < 1000 ? at + 6 : 0);
    }
    QVERIFY(read_one(shorter.bytes.data(), static_cast<std::int64_t>(shorter.bytes.size()), 0x0200, 4, 1).ok);
}

// ------------------------------------------------------ dates and makes

void TiffReaderTest::shooting_date()
{
    for (bool be : {false, true}) {
        char date[TIFF_TEXT_SIZE];
        // DateTimeOriginal in the Exif directory.
        TiffBuilder exif(be);
        // The Exif pointer is the second entry; first + 2 + 12 + 8 below is its value field.
        const std::uint32_t first = exif.add_ifd({text(TIFF_TAG_MAKE, "Canon"), raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0)});
        const std::uint32_t sub = exif.add_ifd({text(TIFF_TAG_DATE_TIME_ORIGINAL, "2009:05:01 12:34:56")});
        exif.put(first + 2 + 12 + 8, 4, sub);
        QVERIFY(get_exif_date(exif.bytes.data(), static_cast<std::int64_t>(exif.bytes.size()), date));
        QCOMPARE(QByteArray(date), QByteArray("2009:05:01 12:34:56"));
        // The date text is the last out-of-line data in the file, so each shorter copy loses part
        // of it or something before it, and must report no date.
        for (std::size_t len = 0; len < exif.bytes.size(); ++len) {
            const auto copy = exact_copy(exif.bytes, len);
            QVERIFY(!get_exif_date(copy.get(), static_cast<std::int64_t>(len), date));
        }

        // DateTime of the first directory is met first and ends the walk.
        TiffBuilder both(be);
        // The Exif directory also holds a date, but the expected result is the first directory's
        // DateTime.
        const std::uint32_t top = both.add_ifd({text(TIFF_TAG_DATE_TIME, "2001:01:01 00:00:00"),
                                                raw_entry(TIFF_TAG_EXIF_IFD, TIFF_LONG, 1, 0)});
        const std::uint32_t inner = both.add_ifd({text(TIFF_TAG_DATE_TIME_ORIGINAL, "2009:05:01 12:34:56")});
        both.put(top + 2 + 12 + 8, 4, inner);
        QVERIFY(get_exif_date(both.bytes.data(), static_cast<std::int64_t>(both.bytes.size()), date));
        QCOMPARE(QByteArray(date), QByteArray("2001:01:01 00:00:00"));

        // A date in the next directory of the chain.
        TiffBuilder chain(be);
        // The first directory holds no date, so the date must be found by following the next link.
        const std::uint32_t a = chain.add_ifd({numbers(TIFF_TAG_IMAGE_WIDTH, TIFF_SHORT, {100})});
        const std::uint32_t b = chain.add_ifd({text(TIFF_TAG_DATE_TIME_DIGITIZED, "2010:10:10 10:10:10")});
        chain.set_next(a, b);
        QVERIFY(get_exif_date(chain.bytes.data(), static_cast<std::int64_t>(chain.bytes.size()), date));
        QCOMPARE(QByteArray(date), QByteArray("2010:10:10 10:10:10"));

        // No date at all.
        TiffBuilder none(be);
        none.add_ifd({text(TIFF_TAG_MAKE, "Canon")});
        QVERIFY(!get_exif_date(none.bytes.data(), static_cast<std::int64_t>(none.bytes.size()), date));
    }
}

// Each row gives a make and model with optional SubIFDs, dimensions, magic, FFF and DNGVersion
// entries, and the expected type string and raw flag. An empty type means a null result. The rows
// show, for example, a DNGVersion entry giving DNG whatever the make, a Canon make giving CR2
// despite an ORF magic, and unknown makes giving raw or not by their dimensions.
void TiffReaderTest::raw_type_from_make_and_model_data()
{
    QTest::addColumn<QByteArray>("make");
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<bool>("sub_ifds");
    QTest::addColumn<int>("size"); // width and height, 0: none
    QTest::addColumn<int>("magic");
    QTest::addColumn<bool>("fff");
    QTest::addColumn<QByteArray>("type"); // empty: none
    QTest::addColumn<bool>("is_raw");
    QTest::addColumn<bool>("dng");

    // The plain TIFF magic used by most rows.
    const int tiff = TIFF_MAGIC;
    const struct {
        const char* name;
        const char* make;
        const char* model;
        bool sub;
        int size;
        int magic;
        bool fff;
        const char* type;
        bool raw;
        // Rows that omit this field get no DNGVersion entry.
        bool dng = false; // a DNGVersion tag
    } rows[] = {
        {"Kodak DCS", "EASTMAN KODAK COMPANY", "DCS Pro 14N", false, 0, tiff, false, "DCR", true},
        {"Kodak DC120", "Eastman Kodak Company", "Kodak DC120 ZOOM", false, 0, tiff, false, "KDC", true},
        {"Kodak P850", "EASTMAN KODAK COMPANY", "KODAK P850 ZOOM", false, 0, tiff, false, "KDC", true},
        {"Kodak other", "Kodak", "EasyShare", false, 0, tiff, false, "", true},
        {"Nikon with SubIFDs", "NIKON CORPORATION", "NIKON D300", true, 0, tiff, false, "NEF", true},
        {"Nikon without SubIFDs", "NIKON", "COOLPIX", false, 0, tiff, false, "", true},
        {"Canon", "Canon", "Canon EOS 5D", false, 0, tiff, false, "CR2", true},
        {"Sony DSLR-A700", "SONY", "DSLR-A700", false, 0, tiff, false, "ARW", true},
        {"Sony DSLR-A100", "SONY", "DSLR-A100", false, 0, tiff, false, "ARW", true},
        {"Sony longer model", "SONY", "DSLR-A700X", false, 0, tiff, false, "ARW", true},
        {"Sony DSC-F828", "Sony", "DSC-F828", false, 0, tiff, false, "SRF", true},
        {"Sony DSC-R1", "SONY", "DSC-R1", false, 0, tiff, false, "SR2", true},
        {"Sony ILCE-7M4", "SONY", "ILCE-7M4", false, 0, tiff, false, "ARW", true},
        {"Sony NEX-5", "SONY", "NEX-5", false, 0, tiff, false, "ARW", true},
        {"Sony SLT-A99", "SONY", "SLT-A99", false, 0, tiff, false, "ARW", true},
        {"Sony DSC-RX100", "SONY", "DSC-RX100", false, 0, tiff, false, "ARW", true},
        {"no model, 680 x 680", "Unknown", "", false, 680, tiff, false, "", true},
        {"no model, 640 x 640", "Unknown", "", false, 640, tiff, false, "", false},
        {"Pentax", "PENTAX Corporation", "PENTAX K10D", false, 0, tiff, false, "PEF", true},
        {"Hasselblad H3D", "Hasselblad", "Hasselblad H3D-39", false, 0, tiff, false, "3FR", true},
        {"Hasselblad AB", "Hasselblad AB", "H3D-39", false, 0, tiff, false, "", false},
        {"Olympus magic", "OLYMPUS", "E-3", false, 0, TIFF_MAGIC_ORF, false, "ORF", true},
        {"Olympus second magic", "OLYMPUS", "SP", false, 0, TIFF_MAGIC_ORF_S, false, "ORF", true},
        {"Panasonic LX3", "Panasonic", "DMC-LX3", false, 0, TIFF_MAGIC_RW2, false, "RW2", true},
        {"Panasonic DMC-FZ50", "Panasonic", "DMC-FZ50", false, 0, TIFF_MAGIC_RW2, false, "RAW", true},
        {"Panasonic DMC-L1", "Panasonic", "DMC-L1", false, 0, TIFF_MAGIC_RW2, false, "RAW", true},
        {"Panasonic DC-S5M2", "Panasonic", "DC-S5M2", false, 0, TIFF_MAGIC_RW2, false, "RW2", true},
        {"Panasonic DMC-GH4", "Panasonic", "DMC-GH4", false, 0, TIFF_MAGIC_RW2, false, "RW2", true},
        {"DNG from a Pentax", "PENTAX", "PENTAX K-3", false, 0, tiff, false, "DNG", true, true},
        {"DNG from a phone", "Google", "Pixel 7", false, 0, tiff, false, "DNG", true, true},
        {"DNG from a Canon converter", "Canon", "Canon EOS R5", true, 0, tiff, false, "DNG", true, true},
        {"tag 46275", "Imacon", "Ixpress", false, 0, tiff, true, "FFF", false},
        {"plain TIFF", "FUJIFILM", "FinePix", false, 0, tiff, false, "", false},
        {"make wins over magic", "Canon", "X", false, 0, TIFF_MAGIC_ORF, false, "CR2", true},
    };
    // Byte order is not a column; it is carried in the row name and read back with currentDataTag.
    for (const auto& r : rows) {
        for (bool be : {false, true})
            QTest::addRow("%s, %s", r.name, be ? "big-endian" : "little-endian")
                << QByteArray(r.make) << QByteArray(r.model) << r.sub << r.size << r.magic << r.fff
                << QByteArray(r.type) << r.raw << r.dng;
    }
}

void TiffReaderTest::raw_type_from_make_and_model()
{
    QFETCH(QByteArray, make);
    QFETCH(QByteArray, model);
    QFETCH(bool, sub_ifds);
    QFETCH(int, size);
    QFETCH(int, magic);
    QFETCH(bool, fff);
    QFETCH(QByteArray, type);
    QFETCH(bool, is_raw);
    QFETCH(bool, dng);
    const bool be = QByteArray(QTest::currentDataTag()).endsWith("big-endian");
    TiffBuilder t(be, static_cast<std::uint16_t>(magic));
    std::vector<Entry> entries;
    // Width is written as SHORT and length as LONG, so both integer types are read as dimensions.
    if (size) {
        entries.push_back(numbers(TIFF_TAG_IMAGE_WIDTH, TIFF_SHORT, {static_cast<std::uint64_t>(size)}));
        entries.push_back(numbers(TIFF_TAG_IMAGE_LENGTH, TIFF_LONG, {static_cast<std::uint64_t>(size)}));
    }
    entries.push_back(text(TIFF_TAG_MAKE, make));
    // An empty model means no Model entry at all.
    if (!model.isEmpty())
        entries.push_back(text(TIFF_TAG_MODEL, model));
    if (sub_ifds)
        entries.push_back(numbers(TIFF_TAG_SUB_IFDS, TIFF_LONG, {0x4000}));
    if (fff)
        entries.push_back(numbers(TIFF_TAG_HASSELBLAD_FFF, TIFF_LONG, {1}));
    if (dng)
        entries.push_back(numbers(TIFF_TAG_DNG_VERSION, TIFF_BYTE, {1, 4, 0, 0}));
    t.add_ifd(entries);
    // Starts with the opposite of the expected flag, so the comparison below shows the function
    // wrote it.
    bool raw = !is_raw;
    // No dimension array is passed here, so null must be accepted.
    const char* result = get_raw_type_from_exif(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), &raw, nullptr);
    QCOMPARE(QByteArray(result), type);
    QCOMPARE(raw, is_raw);
}

void TiffReaderTest::raw_type_reports_dimensions()
{
    TiffBuilder t(true);
    // Width 3000 as SHORT and length 2000 as LONG.
    t.add_ifd({numbers(TIFF_TAG_IMAGE_WIDTH, TIFF_SHORT, {3000}), numbers(TIFF_TAG_IMAGE_LENGTH, TIFF_LONG, {2000}),
               text(TIFF_TAG_MAKE, "NIKON CORPORATION")});
    unsigned dims[2] = {1, 1};
    bool raw = false;
    // A Nikon make without SubIFDs gives no type string but marks the file raw and reports both
    // dimensions.
    QVERIFY(get_raw_type_from_exif(t.bytes.data(), static_cast<std::int64_t>(t.bytes.size()), &raw, dims) == nullptr);
    QVERIFY(raw);
    QCOMPARE(dims[0], 3000u);
    QCOMPARE(dims[1], 2000u);

    // A make that cannot be read: no type, not raw, dimensions untouched.
    TiffBuilder broken(false);
    // The Make text claims 100 bytes at 0x10000, far past the file, so it cannot be read.
    broken.add_ifd({raw_entry(TIFF_TAG_MAKE, TIFF_ASCII, 100, 0x10000)});
    dims[0] = dims[1] = 7;
    raw = true;
    // Raw is reset to false even though it was true on entry.
    QVERIFY(get_raw_type_from_exif(broken.bytes.data(), static_cast<std::int64_t>(broken.bytes.size()), &raw, dims) == nullptr);
    QVERIFY(!raw);
    // The dimensions keep their old values.
    QCOMPARE(dims[0], 7u);
}

// ------------------------------------------------------------ minimum size

namespace {
// With cluster2 set to 0, cluster 10 starts at byte (10 - 2) × 512 = 4096 of the image.
constexpr std::int64_t first_cluster_number = 10;
constexpr std::uint32_t minsize_cluster = 512;
// 256 KiB is 512 clusters of 512 bytes.
constexpr std::int64_t image_size = 256 * 1024;
} // namespace

void TiffReaderTest::minimum_size_data()
{
    QTest::addColumn<Bytes>("tiff");
    // The expected size equals the length of the returned buffer; the size is a whole number of
    // clusters.
    QTest::addColumn<qint64>("expected"); // 0: no buffer

    for (bool be : {false, true}) {
        const char* order = be ? "big-endian" : "little-endian";
        {
            TiffBuilder t(be);
            t.add_ifd({numbers(0x0111, TIFF_LONG, {1, 2, 3})});
            // The file is well under 512 bytes, so one cluster is enough.
            QTest::addRow("within the first cluster, %s", order) << t.bytes << qint64(512);
        }
        {
            // IFD0 -> IFD1 at 3000, whose strip of 5000 bytes lies at 10000.
            TiffBuilder t(be);
            const std::uint32_t first = t.add_ifd({numbers(0x0100, TIFF_SHORT, {64})});
            t.pad_to(3000);
            const std::uint32_t second = t.add_ifd({raw_entry(0x0111, TIFF_BYTE, 5000, 10000)});
            t.set_next(first, second);
            // The strip ends at 10000 + 5000 = 15000 bytes; 15000 / 512 is about 29.3, rounded up
            // to 30 clusters, which is 15360 bytes.
            QTest::addRow("chain and strip in later clusters, %s", order) << t.bytes << qint64(15360);
        }
        {
            TiffBuilder t(be);
            const std::uint32_t first = t.add_ifd({raw_entry(0x0111, TIFF_SHORT, 1000, 40000)});
            t.set_next(first, first);
            // 1000 shorts at 40000 end at 42000; 42000 / 512 rounds up to 83 clusters, which is
            // 42496 bytes. The self-link must not keep the walk going.
            QTest::addRow("self-looping chain, %s", order) << t.bytes << qint64(42496);
        }
        {
            TiffBuilder t(be);
            t.add_ifd({raw_entry(0x0111, TIFF_LONG, 0x40000001, 16)});
            // 0x40000001 LONGs need more than 2^32 bytes, so no buffer is produced.
            QTest::addRow("count x size beyond 32 bits, %s", order) << t.bytes << qint64(0);
        }
        {
            TiffBuilder t(be);
            t.add_ifd({raw_entry(0x0111, TIFF_SHORT, 4, 0xFFFFFFFC)});
            // The 8 bytes at 0xFFFFFFFC end past 4 GB.
            QTest::addRow("value offset near 4 GB, %s", order) << t.bytes << qint64(0);
        }
        {
            TiffBuilder t(be);
            // The data would end exactly at the TIF size cap, and the expected result is no
            // buffer.
            t.add_ifd({raw_entry(0x0111, TIFF_BYTE, 100, static_cast<std::uint32_t>(get_max_file_size("TIF") - 100))});
            QTest::addRow("at the size cap, %s", order) << t.bytes << qint64(0);
        }
        {
            TiffBuilder t(be);
            // The offset of 256 KiB, counted from the TIFF at byte 4096, lies past the end of the
            // image.
            t.add_ifd({raw_entry(0x0111, TIFF_BYTE, 100, static_cast<std::uint32_t>(image_size))});
            QTest::addRow("past the last cluster, %s", order) << t.bytes << qint64(0);
        }
        {
            TiffBuilder t(be);
            // The header names a first directory at 0x7FFFFFF0 and no directory is written.
            t.set_first_ifd(0x7FFFFFF0);
            QTest::addRow("first directory beyond the cap, %s", order) << t.bytes << qint64(0);
        }
    }
    // Data that is not TIFF still yields the first cluster, 512 bytes.
    QTest::newRow("not TIFF") << Bytes(40, 0x5A) << qint64(512);
}

void TiffReaderTest::minimum_size()
{
    QFETCH(Bytes, tiff);
    QFETCH(qint64, expected);
    QVERIFY(dir.isValid());

    // A plain image with a pattern, the TIFF data at cluster 10.
    image.assign(static_cast<std::size_t>(image_size), 0);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<unsigned char>(i * 7 + i / 512);
    // 4096, the byte offset of cluster 10.
    const std::size_t start = static_cast<std::size_t>((first_cluster_number - 2) * minsize_cluster);
    std::copy(tiff.begin(), tiff.end(), image.begin() + static_cast<std::ptrdiff_t>(start));
    const QString path = dir.filePath("card.img");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    }
    // The calls below read the TIFF through this global handle, not through the in-memory copy
    // alone.
    input = wio_open_file(QFile::encodeName(path).constData(), false);
    QVERIFY(input != -1);
    // These globals describe the device: 512-byte clusters, cluster 2 at byte 0, and a max_cluster
    // of 512 + 2 = 514.
    input_size = original_device_size = image_size;
    cluster2 = 0;
    cluster_size = minsize_cluster;
    cluster_shift = 0;
    max_cluster = static_cast<std::int32_t>(image_size / minsize_cluster + 2);

    std::vector<unsigned char> out;
    // Gets the first cluster in memory plus its number. The size returned and the bytes in out
    // come from reading further clusters from the device.
    const std::int64_t size = calc_tiff_minsize(image.data() + start, first_cluster_number, out);
    QCOMPARE(size, expected);
    QCOMPARE(static_cast<qint64>(out.size()), expected);
    // The buffer must hold the device's bytes from the TIFF's start, matching the image exactly.
    QVERIFY(std::equal(out.begin(), out.end(), image.begin() + static_cast<std::ptrdiff_t>(start)));
}

void TiffReaderTest::minimum_size_needs_a_cluster_size()
{
    TiffBuilder t(false);
    t.add_ifd({numbers(0x0111, TIFF_LONG, {1, 2, 3})});
    t.pad_to(512);
    // With no cluster size the function returns 0 and empties the buffer it was given, here three
    // bytes.
    cluster_size = 0;
    std::vector<unsigned char> out(3, 1);
    QCOMPARE(calc_tiff_minsize(t.bytes.data(), 10, out), std::int64_t(0));
    QVERIFY(out.empty());

    cluster_size = 512;
    // A max_cluster of 100 is far below what the TIF size cap needs from cluster 10, and the
    // buffer must stay empty.
    max_cluster = 100;
    QVERIFY(!grow_tiff_buffer(out, 10, get_max_file_size("TIF")));
    QVERIFY(out.empty());
    cluster_size = 0;
}

void TiffReaderTest::cleanup()
{
    // Closes the handle opened by minimum_size and zeroes the device globals, so the next test
    // function starts from a clean state.
    wio_close(input);
    input_size = original_device_size = 0;
    cluster_size = 0;
    max_cluster = 0;
}

// Runs the tests with a non-GUI Qt application, since no test needs widgets.
QTEST_GUILESS_MAIN(TiffReaderTest)
#include "test_tiff_reader.moc"
