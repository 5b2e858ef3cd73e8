#pragma once
// A byte stream laid over the clusters that the analysis may still use,
// starting at one cluster: the container walks of the contiguous passes read
// movies through it, jumping over clusters owned by other files.

#include "engine/recovery/cluster_iterator.h"

#include <cstdint>
#include <vector>

class file_t : public cluster_iterator_t {
public:
    explicit file_t(std::int32_t start);

    // Copies `n` bytes from the current position (null `buf`: passes over
    // them without reading the card). Returns `n`, or 0 when the clusters
    // run out, the recovery stops or a cluster cannot be read; the position
    // then stays where it was.
    unsigned long read(unsigned char* buf, unsigned long n);
    // The next bytes without moving; false when they cannot be read.
    bool peek(unsigned char* buf, unsigned long n) const;
    // Moves forward to byte `target` of the stream; false when it cannot.
    bool seek(std::int64_t target);
    // Four bytes as a number (big-endian when asked); 0xFFFFFFFF when they
    // cannot be read.
    std::uint32_t get32(bool big_endian);

    std::int64_t position = 0;

private:
    bool load();

    std::uint32_t offset = 0; // inside the current cluster
    std::int32_t loaded = -1;
    std::vector<unsigned char> data;
};
