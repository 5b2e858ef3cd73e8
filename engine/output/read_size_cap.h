#pragma once
// How large a recovered file may be when it is read whole into memory (to
// open it through the file engine or to render it). A damaged entry may claim
// up to 4 GB; no file of a type is larger than file typing's largest size for
// it, pictures are allowed the largest picture size of any type (camera raw
// files outgrow the general limit), nothing is larger than the volume's data
// area, and nothing is read whole beyond 716,800,000 bytes. Copies stream and
// need no cap.

#include <cstdint>

// The cap for a file with this extension (upper case, no dot).
std::int64_t in_memory_size_cap(const char* ext);
