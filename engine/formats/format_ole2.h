#pragma once
// OLE2 compound documents (Word, Excel, PowerPoint, Visio, installer
// packages): a reader over the file held in memory, and the document kind
// from the names of the streams under the root entry.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One node of the decoded directory tree: a directory entry and the nodes of
// its child subtree. Children are positions in ole2_t::items, so a deep or
// wide tree of hostile data never nests objects (no deep recursion anywhere).
struct ppsitem_t {
    std::int32_t index = -1;
    std::vector<std::size_t> children;
};

class ole2_t {
public:
    ole2_t(const unsigned char* data, std::size_t length);

    // Decodes the directory tree from entry 0 under `root`; false when an
    // entry is missing or the tree loops.
    bool decode_pps_tree();
    // The 128-byte directory entry `index`, null when it is not in the data.
    const unsigned char* get_pps(int index) const;
    // The sector after `sector` in the FAT, -1 when there is none.
    int next_block(int sector) const;

    bool usable() const { return start != nullptr; }
    std::int32_t sector_size() const { return sector_bytes; }
    // The decoded nodes; items[root] is the holder of entry 0's node.
    const ppsitem_t& node(std::size_t position) const { return items[position]; }

    // Null when the data is not a usable compound file.
    const unsigned char* start = nullptr;
    const unsigned char* end = nullptr;
    std::size_t root = 0;

private:
    // Byte offset of sector `n` (the header takes the first sector's room),
    // -1 when the sector is not wholly inside the data.
    std::int64_t sector_offset(std::int64_t n) const;
    void build_directory_chain();

    std::int32_t sector_bytes = 0;
    std::int64_t length = 0;
    // The directory's sectors in chain order, built once.
    std::vector<std::int32_t> directory;
    std::vector<ppsitem_t> items;
};

// "DOC", "XLS", "PPT", "VSD", "MSI", "OLE" (a compound file of another kind)
// or "BAD" (not a readable compound file); never null.
const char* find_doc_file_type(const unsigned char* data, std::size_t length);

// The type given to an OLE2 compound file until its document kind is known
// (find_doc_file_type): the bytes D0 0C and a NUL, compared as three bytes.
extern const char compound_doc_type[3];
bool is_compound_doc_type(const char* type);

bool is_ole2_header(const unsigned char* data, std::int64_t length);

extern const file_format ole2_format;
// The document kinds find_doc_file_type names: DOC, XLS, PPT, VSD.
extern const file_format ole2_document_formats[4];
