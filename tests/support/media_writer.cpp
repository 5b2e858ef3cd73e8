/*
 * Builds files with a camera's structure into a Sink, which counts bytes, keeps them in memory, or
 * streams them to a QIODevice while hashing them with SHA-1. Small helpers write little- or
 * big-endian integers and wrap bodies as RIFF chunks, MP4 or QuickTime atoms, or JPEG segments.
 * Each writer emits its headers, then calls Sink::fill for the payload, then any trailing
 * structures. Filler is keyed by absolute file offset and seed, so filler(at, n, seed) rebuilds
 * exactly what fill wrote at `at`. Anything written before a fill therefore shifts the payload's
 * bytes.
 */
#include "media_writer.h"

#include <algorithm>
#include <vector>

namespace test_support::media {

namespace {

// Each block's bytes depend only on its index and the seed, so any range can be rebuilt without
// making the bytes before it.
constexpr qint64 filler_block = 4096;
// Sink::fill makes at most this much filler per call (1 MiB), so a multi-gigabyte payload never
// sits in memory whole.
constexpr qint64 piece = 1 << 20;

// Keeps only the low 16 bits of v, low byte first.
void put_le16(QByteArray& a, quint32 v)
{
    a.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put_le32(QByteArray& a, quint32 v)
{
    put_le16(a, v & 0xFFFF);
    put_le16(a, v >> 16);
}

// Big-endian, high byte first, as MP4 atoms, JPEG segments and ID3 frame sizes need.
void put_be16(QByteArray& a, quint32 v)
{
    a.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF));
}

void put_be32(QByteArray& a, quint32 v)
{
    put_be16(a, v >> 16);
    put_be16(a, v & 0xFFFF);
}

// The size field excludes the pad byte added after an odd body, so the next chunk starts on an
// even offset. A 17-byte body gives 4 + 4 + 17 + 1 = 26 bytes with size 17.
QByteArray fourcc_chunk(const char* id, const QByteArray& body)
{
    QByteArray chunk(id, 4);
    put_le32(chunk, quint32(body.size()));
    chunk.append(body);
    if (body.size() & 1)
        chunk.append('\0');
    return chunk;
}

// The LIST size covers its four-character kind as well as the body.
QByteArray list(const char* kind, const QByteArray& body)
{
    return fourcc_chunk("LIST", QByteArray(kind, 4) + body);
}

// The big-endian size counts the atom's own 8-byte header, so a 100-byte body is written with size
// 108.
QByteArray atom(const char* name, const QByteArray& body)
{
    QByteArray a;
    put_be32(a, quint32(8 + body.size()));
    a.append(name, 4).append(body);
    return a;
}

// The length counts its own two bytes and the body but not the FF and marker, so a 10-byte body
// gives length 12.
QByteArray segment(unsigned marker, const QByteArray& body)
{
    QByteArray s;
    s.append(char(0xFF)).append(char(marker));
    put_be16(s, quint32(body.size() + 2));
    s.append(body);
    return s;
}

// One block of filler at block index `block` of `seed`'s stream.
void filler_block_bytes(unsigned char* out, qint64 block, quint32 seed, bool jpeg_safe)
{
    // Seed and index are mixed into one 64-bit state, which xor-shift steps advance; each step
    // yields eight bytes, low byte first. Bytes 1 to 6 then carry the index, so block 130 gives 82
    // 81 80 80 80 80.
    quint64 state = (quint64(seed) + 1) * 0x9E3779B97F4A7C15ull ^ (quint64(block) + 1) * 0xBF58476D1CE4E5B9ull;
    for (qint64 i = 0; i < filler_block; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const quint64 value = state * 0x2545F4914F6CDD1Dull;
        for (int k = 0; k < 8; ++k)
            out[i + k] = static_cast<unsigned char>(value >> (8 * k));
    }
    // Every block carries its index, seven bits a byte.
    for (int k = 0; k < 6; ++k)
        out[1 + k] = static_cast<unsigned char>(0x80 | ((block >> (7 * k)) & 0x7F));
    // A sector starting 0x55 starts no file the recovery knows.
    for (qint64 s = 0; s < filler_block; s += 512)
        out[s] = 0x55;
    // This runs last, so it also rewrites index bytes: a seven-bit group of 127 reads FE instead
    // of FF.
    if (jpeg_safe)
        for (qint64 i = 0; i < filler_block; ++i)
            if (out[i] == 0xFF)
                out[i] = 0xFE;
}

// An MPEG-1 layer III frame header at 320 kbit/s, 44.1 kHz, joint stereo.
QByteArray mp3_frame_header(bool padded)
{
    QByteArray h;
    h.append(char(0xFF)).append(char(0xFB)).append(char(0xE0 | (padded ? 0x02 : 0))).append(char(0x44));
    return h;
}

// Emits an ID3v2.3 tag holding one TIT2 frame: 15 bytes of text (an encoding byte and 14
// characters) after two flag bytes. The body is 10 + 15 + 256 = 281 bytes, and its size is written
// seven bits per byte as 00 00 02 19.
QByteArray id3_tag()
{
    QByteArray frame("TIT2", 4);
    const QByteArray title = QByteArray(1, '\0') + "Test recording";
    put_be32(frame, quint32(title.size()));
    frame.append(2, '\0').append(title);
    const QByteArray body = frame + QByteArray(256, '\0'); // padding inside the tag
    QByteArray tag("ID3\x03\x00\x00", 6);
    const quint32 n = quint32(body.size());
    tag.append(char((n >> 21) & 0x7F)).append(char((n >> 14) & 0x7F)).append(char((n >> 7) & 0x7F)).append(char(n & 0x7F));
    return tag + body;
}

// Builds a 192-byte packet: a 4-byte arrival stamp (index × 1800, top two bits cleared), then a
// 188-byte transport packet. The 0x5F mask keeps the start flag, set on packets 0 and 1, plus the
// PID's five high bits. The fourth byte marks payload only, with the packet index mod 16. A short
// payload is padded with FF up to 184 bytes.
QByteArray transport_packet(int index, quint16 pid, const QByteArray& payload)
{
    QByteArray p;
    put_be32(p, quint32(index) * 1800u & 0x3FFFFFFF); // arrival time stamp
    p.append(char(0x47)).append(char(((index < 2 ? 0x40 : 0) | (pid >> 8)) & 0x5F)).append(char(pid & 0xFF));
    p.append(char(0x10 | (index & 0x0F)));
    p.append(payload.left(184));
    p.append(QByteArray(184 - std::min<qsizetype>(184, payload.size()), char(0xFF)));
    return p;
}

} // namespace

// Once a device write comes up short, every later call returns false, so writers need only check
// ok() at the end. The bytes are hashed before the device write.
bool Sink::write(const char* data, qint64 n)
{
    if (!ok_ || n <= 0)
        return ok_;
    // A counting sink neither hashes nor keeps bytes, so its digest() and bytes() say nothing
    // about the file.
    if (counting_) {
        size_ += n;
        return true;
    }
    hash_.addData(QByteArrayView(data, n));
    if (device_)
        ok_ = device_->write(data, n) == n;
    else
        bytes_.append(data, n);
    size_ += n;
    return ok_;
}

bool Sink::fill(qint64 n, quint32 seed, bool jpeg_safe)
{
    // Sizing costs no filler generation; a negative n counts as zero.
    if (counting_) {
        size_ += std::max<qint64>(n, 0);
        return true;
    }
    while (n > 0 && ok_) {
        const qint64 amount = std::min(n, piece);
        // The stream is taken at size_, the current file offset, and write() advances size_ for
        // the next piece.
        const QByteArray bytes = filler(size_, amount, seed, jpeg_safe);
        write(bytes);
        n -= amount;
    }
    return ok_;
}

// For each position, the whole block holding it is regenerated and copied from `within` on. With
// at = 5000 and n = 100, this is block 1, bytes 904 to 1003.
QByteArray filler(qint64 at, qint64 n, quint32 seed, bool jpeg_safe)
{
    QByteArray out(n, Qt::Uninitialized);
    std::vector<unsigned char> block(filler_block);
    qint64 done = 0;
    while (done < n) {
        const qint64 position = at + done;
        const qint64 index = position / filler_block;
        const qint64 within = position % filler_block;
        filler_block_bytes(block.data(), index, seed, jpeg_safe);
        // The sector rule holds at the file's offsets.
        const qint64 amount = std::min(filler_block - within, n - done);
        std::copy_n(block.data() + within, amount, out.data() + done);
        done += amount;
    }
    return out;
}

// Builds ftyp, a 16-byte free atom, moov when it comes first, the mdat header, the filler and then
// moov when it comes last. mvhd's duration is payload / 4000 at time scale 1000, so 720,000,000
// bytes gives 180,000.
bool write_mp4(Sink& out, qint64 payload, quint32 seed, bool moov_last)
{
    QByteArray ftyp("isom", 4);
    put_be32(ftyp, 0x200);
    ftyp.append("isomiso2avc1mp41", 16);
    QByteArray mvhd(4, '\0'); // version and flags
    put_be32(mvhd, 0);
    put_be32(mvhd, 0);
    put_be32(mvhd, 1000);
    put_be32(mvhd, quint32(payload / 4000));
    put_be32(mvhd, 0x00010000);
    put_be16(mvhd, 0x0100);
    mvhd.append(10, '\0');
    for (const quint32 m : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
        put_be32(mvhd, m);
    mvhd.append(24, '\0');
    put_be32(mvhd, 2);
    QByteArray tkhd(4, '\x01');
    tkhd.append(80, '\0');
    const QByteArray moov = atom("moov", atom("mvhd", mvhd) + atom("trak", atom("tkhd", tkhd)));
    QByteArray head = atom("ftyp", ftyp) + atom("free", QByteArray(16, '\0'));
    if (!moov_last)
        head += moov;
    // Past 32 bits, size 1 announces a 64-bit size after the type, counting a 16-byte header. A
    // payload of 5,000,000,000 gives 5,000,000,016, written as high word 1 and low word
    // 705,032,720.
    if (payload + 8 <= 0xFFFFFFFFll) {
        put_be32(head, quint32(payload + 8));
        head.append("mdat", 4);
    } else {
        put_be32(head, 1);
        head.append("mdat", 4);
        put_be32(head, quint32((payload + 16) >> 32));
        put_be32(head, quint32((payload + 16) & 0xFFFFFFFF));
    }
    out.write(head);
    // The filler starts after head, so its bytes differ depending on whether moov came first.
    out.fill(payload, seed);
    if (moov_last)
        out.write(moov);
    return out.ok();
}

// Only a 32-bit mdat size is written here, and moov always follows the payload.
bool write_mov(Sink& out, qint64 payload, quint32 seed)
{
    QByteArray ftyp("qt  ", 4);
    put_be32(ftyp, 0x20050300);
    ftyp.append("qt  ", 4);
    QByteArray head = atom("ftyp", ftyp) + atom("wide", {});
    put_be32(head, quint32(payload + 8));
    head.append("mdat", 4);
    out.write(head);
    out.fill(payload, seed);
    QByteArray mvhd(12, '\0'); // version, flags, creation and change times
    put_be32(mvhd, 600);      // time scale
    mvhd.append(84, '\0');
    out.write(atom("moov", atom("mvhd", mvhd)));
    return out.ok();
}

// Emits SOI, then an EXIF APP1 holding a little-endian TIFF header with an empty directory, one
// quantisation table, a 720-line by 1280-column three-component frame, one Huffman table and the
// scan header. It stops where the scan data begins, so callers add the scan data and FF D9.
QByteArray synthetic_jpeg_head(quint32 seed)
{
    QByteArray exif("Exif\0\0", 6);
    exif.append("II*\0", 4);
    put_le32(exif, 8);
    exif.append(6, '\0'); // no entries, no next directory
    QByteArray tables(1, '\0');
    // Values are 1 + (i + seed) mod 60, so they stay in 1..60 and never reach zero; seed 7 starts
    // at 8.
    for (int i = 0; i < 64; ++i)
        tables.append(char(1 + (i + int(seed)) % 60));
    QByteArray frame(1, char(8));
    put_be16(frame, 720);
    put_be16(frame, 1280);
    frame.append(char(3));
    for (int c = 1; c <= 3; ++c)
        frame.append(char(c)).append(char(c == 1 ? 0x22 : 0x11)).append(char(0));
    // The standard luminance DC table.
    QByteArray huffman(1, '\0');
    for (const int count : {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0})
        huffman.append(char(count));
    for (int symbol = 0; symbol < 12; ++symbol)
        huffman.append(char(symbol));
    QByteArray scan(1, char(3));
    for (int c = 1; c <= 3; ++c)
        scan.append(char(c)).append(char(c == 1 ? 0x00 : 0x11));
    scan.append(char(0)).append(char(63)).append(char(0));
    return QByteArray("\xFF\xD8", 2) + segment(0xE1, exif) + segment(0xDB, tables) + segment(0xC0, frame) +
           segment(0xC4, huffman) + segment(0xDA, scan);
}

bool write_synthetic_jpeg(Sink& out, qint64 scan_bytes, quint32 seed)
{
    out.write(synthetic_jpeg_head(seed));
    // Scan filler holds no FF, so no marker appears before the closing FF D9.
    out.fill(scan_bytes, seed, true);
    out.write("\xFF\xD9", 2);
    return out.ok();
}

// All frame sizes are fixed first, so the movi size and the index can be written before any frame.
// Frame i is frame_bytes + (i mod 7) × 13; with frame_bytes 10000, frame 3 is 10039 bytes and gets
// one pad byte.
bool write_mjpeg_avi(Sink& out, int frames, qint64 frame_bytes, quint32 seed)
{
    const QByteArray head = synthetic_jpeg_head(seed);
    std::vector<qint64> sizes;
    // The movi list's size starts at 4 for its own "movi" kind.
    qint64 movi = 4;
    for (int i = 0; i < frames; ++i) {
        sizes.push_back(frame_bytes + (i % 7) * 13);
        movi += 8 + sizes.back() + (sizes.back() & 1);
    }
    QByteArray avih;
    for (const quint32 v : {33333u, 30000000u, 0u, 0x10u, quint32(frames), 0u, 1u, quint32(frame_bytes * 2), 1280u, 720u,
                            0u, 0u, 0u, 0u})
        put_le32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    for (const quint32 v : {0u, 0u, 0u, 1u, 30u, 0u, quint32(frames), quint32(frame_bytes * 2), 0xFFFFFFFFu, 0u})
        put_le32(strh, v);
    put_le16(strh, 0);
    put_le16(strh, 0);
    put_le16(strh, 1280);
    put_le16(strh, 720);
    QByteArray strf;
    put_le32(strf, 40);
    put_le32(strf, 1280);
    put_le32(strf, 720);
    put_le16(strf, 1);
    put_le16(strf, 24);
    strf.append("MJPG", 4);
    for (const quint32 v : {1280u * 720u * 3u, 0u, 0u, 0u, 0u})
        put_le32(strf, v);
    const QByteArray hdrl =
        list("hdrl", fourcc_chunk("avih", avih) + list("strl", fourcc_chunk("strh", strh) + fourcc_chunk("strf", strf)));
    QByteArray index;
    // Index offsets count from the "movi" kind, so the first frame's chunk is at 4.
    qint64 offset = 4;
    for (const qint64 size : sizes) {
        index.append("00dc", 4);
        put_le32(index, 0x10);
        put_le32(index, quint32(offset));
        put_le32(index, quint32(size));
        offset += 8 + size + (size & 1);
    }
    const QByteArray idx1 = fourcc_chunk("idx1", index);
    // Counts "AVI ", the header list, the movi LIST header and body, and idx1.
    const qint64 riff = 4 + hdrl.size() + 8 + movi + idx1.size();
    QByteArray start("RIFF", 4);
    put_le32(start, quint32(riff));
    start.append("AVI ", 4).append(hdrl).append("LIST", 4);
    put_le32(start, quint32(movi));
    start.append("movi", 4);
    out.write(start);
    for (int i = 0; i < frames; ++i) {
        QByteArray chunk("00dc", 4);
        put_le32(chunk, quint32(sizes[std::size_t(i)]));
        out.write(chunk + head);
        // The filler fills whatever the JPEG head and FF D9 leave of the frame's size, and each
        // frame draws from its own seed + i.
        out.fill(sizes[std::size_t(i)] - head.size() - 2, seed + quint32(i), true);
        out.write("\xFF\xD9", 2);
        if (sizes[std::size_t(i)] & 1)
            out.write("\0", 1);
    }
    out.write(idx1);
    return out.ok();
}

// The format is PCM, 2 channels, 48000 Hz, 192000 bytes a second (48000 × 4), 4-byte blocks and 16
// bits.
bool write_wav(Sink& out, qint64 payload, quint32 seed)
{
    QByteArray format;
    put_le16(format, 1);
    put_le16(format, 2);
    put_le32(format, 48000);
    put_le32(format, 192000);
    put_le16(format, 4);
    put_le16(format, 16);
    const QByteArray info = list("INFO", fourcc_chunk("ISFT", QByteArray("Tidewhistle test\0", 18)));
    // Counts "WAVE", the fmt chunk, the data header, the payload and its pad byte, and the LIST
    // chunk; a 1001-byte payload adds one pad byte.
    const qint64 riff = 4 + 8 + format.size() + 8 + payload + (payload & 1) + info.size();
    QByteArray head("RIFF", 4);
    put_le32(head, quint32(riff));
    head.append("WAVE", 4).append(fourcc_chunk("fmt ", format)).append("data", 4);
    put_le32(head, quint32(payload));
    out.write(head);
    out.fill(payload, seed);
    if (payload & 1)
        out.write("\0", 1);
    out.write(info);
    return out.ok();
}

bool write_mp3(Sink& out, qint64 bytes, quint32 seed)
{
    out.write(id3_tag());
    // 144 x 320,000 / 44,100 bytes a frame: a padding byte where the
    // fraction adds up to one.
    qint64 remainder = 0;
    // The loop stops while a padded frame and the 128-byte closing tag still fit within `bytes`.
    // 46,080,000 / 44,100 is 1044 with remainder 39,600, so frame 1 is 1044 bytes, frame 2 carries
    // 79,200 and is padded to 1045, and frame 3 carries 74,700 and is also padded.
    while (out.size() + 1045 + 128 <= bytes) {
        remainder += 144 * 320000 % 44100;
        const bool padded = remainder >= 44100;
        if (padded)
            remainder -= 44100;
        const qint64 length = 144 * 320000 / 44100 + (padded ? 1 : 0);
        out.write(mp3_frame_header(padded));
        out.fill(length - 4, seed);
    }
    // 3 + 30 + 95 = 128 bytes: "TAG", a 30-byte title and zeroed fields.
    QByteArray tag("TAG", 3);
    tag.append(QByteArray("Test recording").leftJustified(30, '\0'));
    tag.append(QByteArray(95, '\0'));
    out.write(tag);
    return out.ok();
}

bool write_mts(Sink& out, int packets, quint32 seed)
{
    // The programme association and map tables; the map's registration
    // descriptor names "HDMV" at byte 215 of the file.
    const QByteArray pat = QByteArray::fromHex("0000b00d0001c100000001f0002a71ad04");
    const QByteArray pmt = QByteArray::fromHex("0002b0340001c10000e100f006") + QByteArray::fromHex("0504") + "HDMV" +
                           QByteArray::fromHex("1bf011f000");
    // Packet 0 carries the association table on PID 0 and packet 1 the map on PID 0x100; the rest
    // go on 0x1011.
    out.write(transport_packet(0, 0x0000, pat));
    out.write(transport_packet(1, 0x0100, pmt));
    for (int i = 2; i < packets; ++i) {
        QByteArray packet = transport_packet(i, 0x1011, {});
        // Payload bytes are replaced with filler taken from their own file offset, which is 8 past
        // the packet's start.
        packet.replace(8, 184, filler(out.size() + 8, 184, seed));
        out.write(packet);
    }
    return out.ok();
}

// The strip is width × height × 6 bytes (three 16-bit samples). The 12 entries use standard TIFF
// tags. Their out-of-line values start at 158 (8 + 2 + 144 + 4): three bits-per-sample shorts,
// then two 300/1 resolutions at 164 and 172. The strip starts at 180, so a 4 × 3 picture is 180 +
// 72 = 252 bytes.
QByteArray tiff_picture(QSize size, quint32 seed)
{
    const quint32 strip = quint32(size.width() * size.height() * 6);
    constexpr quint32 entries = 12;
    const quint32 values = 8 + 2 + 12 * entries + 4;
    const quint32 data_at = values + 6 + 8 + 8;
    QByteArray t("II*\0", 4);
    put_le32(t, 8);
    put_le16(t, entries);
    const auto entry = [&t](quint32 tag, quint32 type, quint32 count, quint32 value) {
        put_le16(t, tag);
        put_le16(t, type);
        put_le32(t, count);
        put_le32(t, value);
    };
    entry(256, 4, 1, quint32(size.width()));
    entry(257, 4, 1, quint32(size.height()));
    entry(258, 3, 3, values);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, data_at);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, quint32(size.height()));
    entry(279, 4, 1, strip);
    entry(282, 5, 1, values + 6);
    entry(283, 5, 1, values + 14);
    entry(296, 3, 1, 2);
    put_le32(t, 0);
    for (int i = 0; i < 3; ++i)
        put_le16(t, 16);
    for (int i = 0; i < 2; ++i) {
        put_le32(t, 300);
        put_le32(t, 1);
    }
    return t + filler(t.size(), strip, seed);
}

// The first pass learns the picture's size with its index, which is the same whatever the index
// values are. The second pass then points the index at that size, where the appended preview
// begins.
QByteArray jpeg_with_mpf_preview(const QByteArray& picture, const QByteArray& preview)
{
    const QByteArray main = jpeg_with_mpf_index(picture, 0, 0);
    return jpeg_with_mpf_index(picture, main.size(), quint32(preview.size())) + preview;
}

// The first segment's big-endian length sits at bytes 4 and 5, after SOI and its marker. With APP0
// length 16, the MPF segment goes in at 20 and base is 28.
QByteArray jpeg_with_mpf_index(const QByteArray& picture, qint64 preview_at, quint32 preview_size)
{
    // The MPF segment goes after the picture's first segment (APP0 or APP1).
    const qsizetype first_end = 4 + ((uchar(picture[4]) << 8) | uchar(picture[5]));
    // The 82-byte header is the TIFF-style start (8), the entry count (2), 3 entries (36), the
    // next-directory word (4) and two 16-byte picture entries.
    constexpr qsizetype segment_bytes = 2 + 2 + 4 + 82;
    const qint64 main_size = picture.size() + segment_bytes;
    const qint64 base = first_end + 2 + 2 + 4; // the MP header, which offsets count from
    QByteArray header("II*\0", 4);
    put_le32(header, 8);
    put_le16(header, 3);
    const auto entry = [&header](quint32 tag, quint32 type, quint32 count, quint32 value) {
        put_le16(header, tag);
        put_le16(header, type);
        put_le32(header, count);
        put_le32(header, value);
    };
    entry(0xB000, 7, 4, 0x30303130); // "0100"
    entry(0xB001, 4, 1, 2);
    // The picture entries start 50 bytes after the MP header: 8 + 2 + 36 + 4.
    entry(0xB002, 7, 32, 50);
    put_le32(header, 0);
    // The pictures: the main one, then the preview right after it.
    for (const quint32 v : {0x20030000u, quint32(main_size), 0u})
        put_le32(header, v);
    put_le32(header, 0);
    // The preview's offset is relative to base, while the main picture's entry keeps offset 0.
    for (const quint32 v : {0x00010001u, preview_size, quint32(preview_at - base)})
        put_le32(header, v);
    put_le32(header, 0);
    const QByteArray mpf = segment(0xE2, QByteArray("MPF\0", 4) + header);
    Q_ASSERT(mpf.size() == segment_bytes);
    QByteArray out = picture;
    out.insert(first_end, mpf);
    return out;
}

// This repeats the base arithmetic on a picture that already has its index, where the first
// segment still comes before the MPF segment.
qint64 mpf_header_at(const QByteArray& picture)
{
    return 4 + ((uchar(picture[4]) << 8) | uchar(picture[5])) + 2 + 2 + 4;
}

} // namespace test_support::media
