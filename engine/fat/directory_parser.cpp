/*
 * Recognises FAT directory data in raw bytes and pulls its entries out. parse_dir_entries walks
 * 32-byte entries in order, gathers long-name pieces into a pending name that goes to the next
 * short entry, judges each short entry by its name, attributes, cluster and size, and stores the
 * sound ones through store into a multimap keyed by first cluster. is_dir_cluster reads a cluster
 * itself when no buffer is given, keeps only the entries of readable sectors through
 * readable_entries, then asks parse_dir_entries with strict cluster checks. The verdicts depend on
 * the shared volume state max_cluster, cluster_size, cluster_shift and input_size.
 */
#include "engine/fat/directory_parser.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/core/tstring.h"
#include "engine/fat/volume_state.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool is_dot_name(const direntry_t& e, bool two)
{
    static const char dot[11] = {'.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    static const char dotdot[11] = {'.', '.', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    // Name and extension lie next to each other, so one 11-byte compare covers both.
    return std::memcmp(e.name, two ? dotdot : dot, 11) == 0;
}

bool is_volume_label(const direntry_t& e)
{
    // Long-name pieces carry attribute 0x0F, which includes the volume bit, so they are ruled out
    // first; a volume bit together with the directory bit is not a label either.
    return !e.is_long_name_piece() && (e.attr & ATTR_VOLUME) != 0 && (e.attr & ATTR_DIRECTORY) == 0;
}

std::string to_utf8(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

void store(dir_entry_map& entries, const lfn_t& entry)
{
    // Key 0 skips the replacement rule, so every entry without a cluster is kept. For cluster 5
    // holding a deleted entry, a live one erases it; a deleted entry arriving while anything is
    // stored is dropped.
    const int cluster = entry.fat();
    if (cluster != 0) {
        auto found = entries.equal_range(cluster);
        if (found.first != found.second) {
            if (entry.is_deleted())
                return; // a deleted entry never replaces
            entries.erase(found.first, found.second);
        }
    }
    entries.emplace(cluster, entry);
}

} // namespace

bool is_plausible_short_name(const direntry_t& entry)
{
    if (is_dot_name(entry, false) || is_dot_name(entry, true))
        return true;
    int blanks = 0;
    int word_chars = 0;
    // Reads the 11 name and extension bytes as one run from the start of the entry.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry); // name and extension
    for (int i = 0; i < 11; ++i) {
        // A leading 0x05 is checked as 0xE5, so it is not rejected as a control byte below.
        const unsigned char c = i == 0 && bytes[0] == KANJI_E5_MARK ? DELETED_MARK : bytes[i];
        if (c < 0x20 || c == 0xFF || c == '?' || c == '*' || c == ':' || c == '>' || c == '<')
            return false;
        if (c == ' ')
            ++blanks;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')
            ++word_chars;
    }
    if (blanks == 11)
        return false;
    // At least half of the non-blank bytes must be letters, digits or '_'. "A~1     TXT" has 6
    // non-blanks and 5 word characters (6 <= 10, passes); eight 0xC3 bytes and a blank extension
    // have 8 and 0 (fails).
    return 11 - blanks <= 2 * word_chars;
}

namespace {

bool printable_label(const direntry_t& entry)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&entry); // name and extension
    // Looser than is_plausible_short_name: 0xFF and wildcard characters pass, only bytes below
    // 0x20 fail.
    return std::all_of(bytes, bytes + 11, [](unsigned char c) { return c >= 0x20; });
}

} // namespace

bool has_dot_entries(const unsigned char* buf)
{
    // `buf` must hold at least two entries; "." must come first and ".." second.
    const auto* entries = reinterpret_cast<const direntry_t*>(buf);
    return is_dot_name(entries[0], false) && is_dot_name(entries[1], true);
}

bool parse_dir_entries(const unsigned char* buf, int count, dir_entry_map* entries, bool strict_clusters)
{
    if (!buf || count <= 0)
        return false;
    std::u16string pending;
    // -1 means no long-name run is open.
    int run_checksum = -1;
    int expected_sequence = 0;
    int pieces = 0;
    int good_entries = 0;
    int good_pieces = 0;
    // Shrinks to the end marker's index, so the zero slots after it do not count against the ratio
    // at the end.
    int considered = count;
    // Sound entries that tell of a directory: a few bytes of text (11 of
    // them read as a name, then zeros) read as one empty file without a
    // cluster, which alone is no evidence.
    int evidence = 0;

    for (int i = 0; i < count; ++i) {
        direntry_t e;
        std::memcpy(&e, buf + static_cast<std::size_t>(i) * sizeof(direntry_t), sizeof e);

        if (e.is_long_name_piece()) {
            ++pieces;
            int sequence = 0;
            int checksum = 0;
            const std::u16string chunk = e.get_lfn_chunk(&sequence, &checksum);
            // A piece continues the open run when its checksum matches and its sequence is one
            // below the previous one; deleted pieces have lost their sequence byte to 0xE5, so
            // they match on the checksum alone.
            const bool continues = run_checksum != -1 && checksum == run_checksum &&
                                   (sequence == DELETED_MARK || sequence == expected_sequence - 1);
            const bool starts = run_checksum == -1 && ((sequence & 0x40) != 0 || sequence == DELETED_MARK);
            // A piece that neither continues nor starts a run drops the pending text; if it
            // carries the 0x40 flag it opens a new run, otherwise no run stays open.
            if (!continues && !starts) {
                pending.clear();
                if (sequence & 0x40) {
                    run_checksum = checksum;
                    expected_sequence = sequence & ~0x40;
                    pending = chunk;
                } else {
                    run_checksum = -1;
                }
                continue;
            }
            run_checksum = checksum;
            expected_sequence = sequence & ~0x40;
            // Pieces are stored highest sequence first: with 0x42 holding characters 14-26 and
            // then 0x01 holding 1-13, putting each later chunk in front gives the name in order.
            pending = chunk + pending; // pieces come last piece first
            continue;
        }

        // A short entry.
        std::u16string long_name;
        long_name.swap(pending);
        // The checksum is taken over the bytes as they stand, and deleting rewrites the first
        // byte, so deleted entries keep their long name unchecked.
        if (run_checksum != -1 && !e.is_deleted() && e.lfn_checksum() != run_checksum)
            long_name.clear();

        if (e.is_end()) {
            // An end marker in the first slot means an empty or zeroed area, which is not taken as
            // a directory.
            if (i == 0)
                return false;
            const auto* rest = buf + static_cast<std::size_t>(i) * sizeof(direntry_t);
            // Every slot after the end marker must also begin with 0, otherwise the data is
            // rejected.
            for (int j = i; j < count; ++j, rest += sizeof(direntry_t))
                if (rest[0] != 0)
                    return false;
            considered = i;
            break;
        }

        bool sound = true;
        const bool label = is_volume_label(e);
        if (!e.is_deleted()) {
            // A label names no file: any bytes a name may print (dots only
            // too) make one.
            const bool named = label ? printable_label(e) : is_plausible_short_name(e);
            // Deleted entries skip the name test; a live directory entry with a nonzero size is
            // unsound.
            if (!named || (e.is_directory() && e.size() != 0))
                sound = false;
        }
        const std::int64_t cluster = e.fat();
        if (sound && !e.is_deleted()) {
            if (strict_clusters) {
                // Strict mode: a cluster must be 0 or within [2, max_cluster), a cluster of 0
                // needs size 0, and only ".." may be a directory with cluster 0.
                if (cluster != 0 && (cluster < 2 || cluster >= max_cluster))
                    sound = false;
                else if (cluster == 0 && e.size() != 0)
                    sound = false;
                else if (cluster == 0 && e.is_directory() && !is_dot_name(e, true))
                    sound = false;
            } else if (cluster > input_size / 1024) {
                // Loose mode caps the cluster at input_size / 1024; for a 1 GiB card (1073741824)
                // that is 1048576.
                sound = false;
            }
        }
        if (sound) {
            // Attribute bits 0x40 and 0x80 must be clear.
            if ((e.attr & 0xC0) != 0)
                sound = false;
            else if (label)
                sound = cluster == 0 && e.size() == 0 && !e.is_deleted();
            else if (static_cast<std::int64_t>(e.size()) > input_size)
                sound = false;
        }
        if (sound) {
            ++good_entries;
            good_pieces += pieces;
            // Entries counted as evidence: labels, entries with a cluster, entries that had
            // long-name pieces, and dot entries.
            if (label || cluster != 0 || pieces > 0 || e.name[0] == '.')
                ++evidence;
            // Labels and dot entries count toward the verdict but are never stored.
            if (entries && !label && e.name[0] != '.')
                store(*entries, lfn_t(e, to_utf8(long_name)));
        }
        // Resetting after every short entry ties pieces only to the entry right after them.
        run_checksum = -1;
        pieces = 0;
    }
    // More than half of the considered slots must be sound entries or their pieces: 16 slots with
    // 5 sound entries of 2 pieces each give 2*(5+10)=30 > 16.
    return evidence > 0 && 2 * (good_entries + good_pieces) > considered;
}

bool is_dir_cluster(int cluster, const unsigned char* buf, dir_entry_map* entries, bool need_dots)
{
    // Below 64 bytes a cluster cannot hold the two dot entries.
    if (cluster < 2 || cluster >= max_cluster || cluster_size < 64)
        return false;
    std::vector<unsigned char> own;
    if (!buf) {
        own.resize(cluster_size);
        cread(cluster, own.data(), cluster_size, cluster_shift, false);
        buf = own.data();
    }
    // The card position of the cluster's data, used to ask which of its sectors failed to read.
    const std::int64_t offset = calc_cluster_pos(cluster) + cluster_shift;
    std::vector<unsigned char> scratch;
    int count = 0;
    const unsigned char* readable = readable_entries(buf, offset, cluster_size, scratch, count);
    // What could be read of a cluster with unreadable sectors may be no more
    // than the zeros past a directory's last entry.
    if (readable != buf && std::all_of(readable, readable + static_cast<std::size_t>(count) * sizeof(direntry_t),
                                       [](unsigned char b) { return b == 0; }))
        return true;
    // Strict cluster checks apply to clusters, unlike the loose check used on other data.
    if (!parse_dir_entries(readable, count, entries, true))
        return false;
    // Dot entries in a sector that could not be read cannot be asked for.
    return !need_dots || (readable != buf && wio_unreadable_sectors_in(offset, 512) > 0) || has_dot_entries(buf);
}

const unsigned char* readable_entries(const unsigned char* data, std::int64_t offset, std::int64_t length,
                                      std::vector<unsigned char>& scratch, int& count)
{
    constexpr std::int64_t sector = 512;
    count = static_cast<int>(length / static_cast<std::int64_t>(sizeof(direntry_t)));
    // When every sector was read, the input is returned as it is and `scratch` is left untouched.
    if (wio_unreadable_sectors_in(offset, length) == 0)
        return data;
    scratch.clear();
    for (std::int64_t at = 0; at < length; at += sector) {
        // The last piece can be shorter than 512 bytes when `length` is not a multiple of it.
        const std::int64_t n = std::min(sector, length - at);
        if (wio_unreadable_sectors_in(offset + at, n) == 0)
            scratch.insert(scratch.end(), data + at, data + at + n);
    }
    // Whole entries only: bytes left over after the last full 32-byte entry are not counted.
    count = static_cast<int>(scratch.size() / sizeof(direntry_t));
    return scratch.data();
}
