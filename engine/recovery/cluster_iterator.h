#pragma once
// Walks the clusters of the analysis window that are still worth examining.

#include <cstdint>

class cluster_iterator_t {
public:
    virtual ~cluster_iterator_t() = default;

    // Moves to the next cluster to examine: the window's first cluster when
    // still before it, else one further, passing over clusters owned by
    // recovered files or marked bad. The window's last cluster (max_cluster
    // without a read range) is examined too. False at the end (the cluster is
    // then the last one) or, with the cluster set to 0, when the recovery is
    // stopped while skipping.
    virtual bool next();

    std::int32_t cluster = 0;
};

// The last cluster the read range allows (max_cluster without a range).
std::int64_t window_last_cluster();
