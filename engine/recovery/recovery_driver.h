#pragma once
// The whole analysis and recovery of one input, run on the recovery thread:
// a probe of the whole input, the volume structure, the existing files, the
// FAT, lost directories and the contiguous files, in that order. Ends the
// recovery (recovery_end) exactly once, whatever the path.

#include <cstdint>

// Before it runs: input, input_name, input_size and the option globals set.
void Recover();

// How long the last run spent in each step, in seconds (for benchmarks).
struct recovery_timings_t {
    double structure = 0; // steps 1 to 4: the probe, the volume, the FAT walks
    double scan = 0;      // the read of every free cluster
    double passes = 0;    // orphan chains, contiguous, lost and shifted passes
};
extern recovery_timings_t last_recovery_timings;

// Settles input_size from `size` (a standard card size when it is near one,
// never below the measured input) and the cluster size (kept as it is with
// `keep_cluster_size`, however many such clusters the input holds), asking
// the interface when asked to; input_size 0 afterwards means the run is
// cancelled.
void validate_input_size(std::int64_t size, bool keep_cluster_size = false);

// Whether the geometry may be used: sizes above 0, cluster 2 inside the input
// on a sector boundary, at least one cluster, a power-of-two cluster size.
bool geometry_is_sound();
