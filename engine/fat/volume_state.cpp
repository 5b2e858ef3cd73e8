/*
 * Defines the volume analysis state that volume_state.h declares, with each starting value, such
 * as -1 for offsets not yet found and 1 for the file number. Only the list of per-volume recovery
 * folders sits behind a mutex, so any thread may add, query, count, clear or swap it; every other
 * global here is plain.
 */
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <mutex>

std::int64_t size_from_pbr = 0;
std::int64_t found_pbr_size = 0;
pbr_t pbr{};
std::int64_t pbr_offset = -1;
std::int64_t fat_offset[2] = {-1, -1};
std::int64_t root_offset = -1;
int widened_from = -1;
int forced_fattype = FAT_AUTO;
std::uint32_t fatsize = 0;
std::int32_t max_cluster = 0;
std::uint32_t cluster_size = 0;
std::int64_t cluster2 = -1;
std::int32_t cluster_shift = 0;
bool aborted = false;

dir_t* recovery_dir = nullptr;

namespace {
std::mutex recovery_dirs_mutex;
std::vector<const dir_t*> volume_recovery_dirs;
} // namespace

void add_recovery_dir(const dir_t* folder)
{
    std::lock_guard lock(recovery_dirs_mutex);
    volume_recovery_dirs.push_back(folder);
}

bool is_recovery_dir(const dir_t* node)
{
    if (!node)
        return false;
    // The first recovery folder is compared before taking the lock, so the common case needs no
    // locking.
    if (node == recovery_dir)
        return true;
    std::lock_guard lock(recovery_dirs_mutex);
    return std::find(volume_recovery_dirs.begin(), volume_recovery_dirs.end(), node) != volume_recovery_dirs.end();
}

std::size_t recovery_dir_count()
{
    std::lock_guard lock(recovery_dirs_mutex);
    return volume_recovery_dirs.size();
}

void forget_recovery_dirs()
{
    std::lock_guard lock(recovery_dirs_mutex);
    volume_recovery_dirs.clear();
}

void swap_recovery_dirs(std::vector<const dir_t*>& other)
{
    std::lock_guard lock(recovery_dirs_mutex);
    // The swap happens under the lock, so a thread asking is_recovery_dir sees either the old list
    // or the new one, never a mix.
    volume_recovery_dirs.swap(other);
}

bool ignore_fat = false;

fat_buffer fats[2];
fat_buffer ofats[2];
std::uint32_t allocated_fatsize = 0;
reverse_fat_t reverse_fats[2];

zeroed_vector<std::uint8_t> used_clusters;
zeroed_vector<std::uint8_t> visited_clusters;
std::map<int, lfn_t> lost_entries;
std::map<int, dir_t*> lost_entry_folders;
std::int64_t nf_recovered = 0;
int nf_files = 0;
char volume_label[12] = {};

int file_number = 1;
// -1 means the user has not yet been asked.
int shifting_enabled = -1;
std::atomic<bool> shifting_advised{false};
std::string test_prefix;

std::string input_name;
bool expert_mode = false;
bool truncate_uniform = false;
int nf_dirs = 0;
int nf_crippled = 0;
int nf_contig = 0;
