#pragma once
// One description per file format: what file typing, the size rules, the
// size caps, the contiguous passes and the card scan's quick test know of it.
// Each format defines its entry beside its parser; format_table.cpp lists
// them, the type tests in the order they are tried.

#include <cstddef>
#include <cstdint>
#include <span>

class byte_source;

// What a file of the format is, for the extension classes.
enum class format_kind : std::uint8_t { other, sound, movie, document, picture, jpeg_picture, raw_picture };

// max_size of movies and documents: the limit the user sets (max_file_size).
constexpr std::int64_t USER_SIZE_LIMIT = -1;
// The largest size of a file whose format says nothing else.
constexpr std::int64_t DEFAULT_MAX_FILE_SIZE = 21504000;
// The largest file FAT holds (its entry's size field is 32 bits): the bound
// of every size a file's own structure gives. The formats' largest sizes
// bound only the runs of clusters whose end nothing on the card gives.
constexpr std::int64_t LARGEST_FAT_FILE = 0xFFFFFFFFLL;

// Two bytes a file of the format starts with at `offset`, for the card
// scan's quick test; `second` -1 stands for any byte.
struct start_pair {
    std::uint8_t offset;
    std::uint8_t first;
    std::int16_t second;
};

// How the contiguous passes walk a file whose end its first bytes cannot
// tell: through its container's pieces on the card.
enum class container_walk : std::uint8_t { none, quicktime_atoms, asf_objects, transport_packets };

struct file_format {
    // The type get_file_type gives (the extension in capitals, or the
    // compound-document code), and the extension the format goes by.
    const char* type = nullptr;
    // Other spellings of the same extension.
    std::span<const char* const> other_names = {};
    format_kind kind = format_kind::other;
    // The header test on the bytes a file starts with; null for a format
    // known by its extension only.
    bool (*header)(const unsigned char* data, std::int64_t length) = nullptr;
    // The exact size from the file's own structure: > 0 the size, 0 when these
    // bytes cannot tell, -1 when they are no valid file of the format; null
    // when the format has no such rule.
    std::int64_t (*exact_size)(const unsigned char* data, std::size_t length) = nullptr;
    // Which data the size rule takes; null: what the header test takes.
    bool (*sized_when)(const unsigned char* data, std::int64_t length) = nullptr;
    // The size rule needs the whole file, not a growing prefix of it.
    bool size_needs_whole_file = false;
    // The size from the file's structure, walked through `file` piece by
    // piece without holding it: > 0 the size (at most `limit`), 0 when the
    // structure tells none; null when the format has no such walk.
    std::int64_t (*walk_size)(byte_source& file, std::int64_t limit) = nullptr;
    // The largest size of a file of the format whose end nothing gives (a run
    // of clusters up to the next header), or USER_SIZE_LIMIT.
    std::int64_t max_size = DEFAULT_MAX_FILE_SIZE;
    // Bytes after which a uniform cluster ends a file the contiguous passes
    // cannot size (with the option that truncates uniform files); 0: the
    // passes' own rule.
    std::int64_t uniform_run_after = 0;
    // Whether the first cluster of a directory entry with this extension
    // holds such a file, beyond what the header test takes (other flavours
    // of the format); null: entries are not checked.
    bool (*content_check)(const unsigned char* data, std::int64_t length) = nullptr;
    // Whether a file of the format may hold previews of another format whose
    // headers do not end it (raw pictures are so anyway).
    bool holds_previews = false;
    container_walk walk = container_walk::none;
    // The first bytes the scan's quick test looks for.
    std::span<const start_pair> starts = {};
    // The header may start anywhere in the first 1,024 bytes: the scan looks
    // for it itself instead of by the quick test.
    bool starts_anywhere = false;
};
