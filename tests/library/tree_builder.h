#pragma once
// Nodes of the recovered tree made by hand, for tests that need no card.

#include "engine/fat/dir_node.h"
#include "engine/fat/fat_records.h"

#include <cstring>
#include <string>

namespace tree_builder {

inline lfn_t entry(const std::string& long_name, bool folder = false, int cluster = 2, std::uint32_t size = 0,
                   std::uint16_t date = 0, std::uint16_t time = 0)
{
    direntry_t e{};
    std::memset(e.name, ' ', 8);
    std::memset(e.ext, ' ', 3);
    std::memcpy(e.name, "X", 1);
    // The 8.3 extension follows the long name's, as a card would hold it.
    const std::size_t dot = long_name.rfind('.');
    if (dot != std::string::npos)
        for (std::size_t i = 0; i < 3 && dot + 1 + i < long_name.size(); ++i)
            e.ext[i] = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(long_name[dot + 1 + i])));
    e.attr = folder ? ATTR_DIRECTORY : 0x20;
    e.set_fat(cluster);
    e.set_size(size);
    le::put16(e.mdate_, date);
    le::put16(e.mtime_, time);
    return lfn_t(e, long_name);
}

inline dir_t* add(dir_t* parent, const std::string& long_name, bool folder = false, int cluster = 2,
                  std::uint32_t size = 0, std::uint16_t date = 0, std::uint16_t time = 0)
{
    return parent->add_entry(entry(long_name, folder, cluster, size, date, time), 0);
}

} // namespace tree_builder
