#pragma once
// Sound, movie and picture files with the structure cameras write, made at
// test time without an encoder: MP4 and QuickTime atoms, AVI RIFF chunks
// holding MJPEG frames, WAV, MP3 frames behind an ID3 tag, MPEG transport
// packets (MTS), TIFF and JPEG pictures, and a JPEG with a multi-picture
// (MPF) index and its preview.
//
// The payloads (movie and sound data, a JPEG's scan data) are filler: bytes
// of a cheap pseudo-random stream that differ everywhere (every 4 KB carries
// its offset), hold no uniform cluster and start no sector with bytes the
// recovery types as a file. Large files are written to a QIODevice as they
// are made, with their SHA-1, so that a test never holds them whole:
//
//   QFile out(path);
//   out.open(QIODevice::WriteOnly);
//   test_support::media::Sink sink(out);
//   test_support::media::write_mp4(sink, 720'000'000, 7);
//   const QByteArray digest = sink.digest(); // and sink.size()

#include <QByteArray>
#include <QCryptographicHash>
#include <QIODevice>
#include <QSize>

#include <cstdint>

namespace test_support::media {

// Where a file is written: a device, with the bytes' count and SHA-1.
class Sink {
public:
    explicit Sink(QIODevice& device) : device_(&device) {}
    // Collects the bytes in memory instead (small files).
    Sink() = default;
    // Only counts them (a large file's size before it is written).
    struct counting_t {};
    explicit Sink(counting_t) : counting_(true) {}

    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    bool write(const char* data, qint64 n);
    // `n` bytes of filler: at `seed`'s stream from `size()` on. A JPEG's scan
    // data (`jpeg_safe`) holds no FF byte.
    bool fill(qint64 n, quint32 seed, bool jpeg_safe = false);

    qint64 size() const { return size_; }
    QByteArray digest() const { return hash_.result(); }
    // The bytes, for a sink without a device.
    const QByteArray& bytes() const { return bytes_; }
    bool ok() const { return ok_; }

private:
    QIODevice* device_ = nullptr;
    QByteArray bytes_;
    QCryptographicHash hash_{QCryptographicHash::Sha1};
    qint64 size_ = 0;
    bool ok_ = true;
    bool counting_ = false;
};

// Filler bytes [at, at + n) of `seed`'s stream (what Sink::fill writes at
// `at`).
QByteArray filler(qint64 at, qint64 n, quint32 seed, bool jpeg_safe = false);

// An MP4 as cameras write it: "ftyp" (brand "isom"), "free", "mdat" of
// `payload` bytes (a 64-bit size past 4 GB), then "moov" (or "moov" before
// "mdat" when `moov_last` is off).
bool write_mp4(Sink& out, qint64 payload, quint32 seed, bool moov_last = true);
// A QuickTime movie: "ftyp" ("qt  "), "wide", "mdat", "moov".
bool write_mov(Sink& out, qint64 payload, quint32 seed);
// An MJPEG AVI: the header list, a "movi" list of `frames` JPEG frames of
// about `frame_bytes` each, and an "idx1" index.
bool write_mjpeg_avi(Sink& out, int frames, qint64 frame_bytes, quint32 seed);
// A PCM WAV, 48 kHz stereo 16-bit, of `payload` bytes of sound, with a LIST
// chunk after the sound.
bool write_wav(Sink& out, qint64 payload, quint32 seed);
// An MP3: an ID3v2.3 tag, MPEG-1 layer III frames at 320 kbit/s (44.1 kHz,
// padded as encoders do) up to about `bytes`, and an ID3v1 tag.
bool write_mp3(Sink& out, qint64 bytes, quint32 seed);
// An AVCHD clip: `packets` 192-byte transport packets (time code and a
// packet starting 0x47), the programme map naming "HDMV".
bool write_mts(Sink& out, int packets, quint32 seed);

// A JPEG whose structure is real (start, EXIF block, tables, frame, scan
// data of `scan_bytes` filler, end) but whose picture is noise.
QByteArray synthetic_jpeg_head(quint32 seed);
bool write_synthetic_jpeg(Sink& out, qint64 scan_bytes, quint32 seed);
// A 16-bit RGB TIFF as scanners and cameras write it: its directory first,
// then one strip of `size` pixels of filler.
QByteArray tiff_picture(QSize size, quint32 seed);
// A picture written by Qt with an MPF index (APP2 after its first segment)
// naming `preview`, which follows right after the picture's end.
QByteArray jpeg_with_mpf_preview(const QByteArray& picture, const QByteArray& preview);
// `picture` with an index naming one preview of `preview_size` bytes at
// `preview_at` (from the file's start), whatever lies there; the main
// picture's bytes only.
QByteArray jpeg_with_mpf_index(const QByteArray& picture, qint64 preview_at, quint32 preview_size);
// Where the index's offsets count from in `picture` with its index.
qint64 mpf_header_at(const QByteArray& picture);

} // namespace test_support::media
