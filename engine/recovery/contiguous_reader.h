#pragma once
// A byte stream laid over the clusters that the analysis may still use,
// starting at one cluster: the structure walks of the contiguous passes read
// files through it, passing over clusters owned by other files. It keeps only
// where its stretches of clusters lie, never their bytes, so a walk over a
// movie of gigabytes holds the few bytes it looks at.

#include "engine/formats/byte_source.h"
#include "engine/recovery/cluster_iterator.h"

#include <cstdint>
#include <vector>

class file_t : public byte_source {
public:
    explicit file_t(std::int32_t start);

    std::size_t read(std::int64_t at, unsigned char* out, std::size_t n) override;
    // The cluster holding byte `at` of the stream; 0 when the clusters end
    // before it.
    std::int32_t cluster_of(std::int64_t at);
    // The cluster after a file of `size` bytes (> 0) laid over the stream; 0
    // when the clusters end before its end.
    std::int32_t end_of(std::int64_t size);
    // Whether the recovery was stopped while the clusters were walked.
    bool stopped() const { return stopped_; }

private:
    // Consecutive clusters, `at` bytes into the stream.
    struct run_t {
        std::int64_t at;
        std::int32_t first;
        std::int32_t count;
    };
    // Walks on until the stream holds `end` bytes, or its clusters end.
    void cover(std::int64_t end);
    // The run holding byte `at` (which the stream holds).
    const run_t& run_at(std::int64_t at) const;

    std::vector<run_t> runs_;
    std::int64_t covered_ = 0;
    cluster_iterator_t walk_;
    bool ended_ = false;
    bool stopped_ = false;
};
