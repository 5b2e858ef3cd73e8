#pragma once
// The device cache: a failing card is copied once into a private cache file
// and later reads are served from it. Until a sector has been copied, reads
// of it go to the device and are stored in the cache on the way. The cache
// belongs to the input it was made for and is deleted when that input closes
// and at exit.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Free space the cache leaves on its volume beyond its own size.
constexpr std::int64_t CACHE_SPACE_MARGIN = 102400000;
constexpr std::uint32_t CACHE_FILL_CHUNK = 262144;
constexpr std::uint32_t CACHE_READ_AHEAD_SECTORS = 128;

// Path of the cache file ("photocache.tmp" in our private cache folder on disk).
extern std::string cache_fname;
// Descriptor of the open cache file; -1 without a cache.
extern int cache_fd;
// Bytes the cache stands for (a multiple of 512); 0 without a cache.
extern std::int64_t cache_size;
// One flag per sector: true once the cache file holds its bytes.
extern std::vector<bool> cached_sectors;
// RecoveryOption CacheInput.
extern bool cache_input;

// Makes (or, without `force`, keeps a large enough) cache for the engine
// input of `size` bytes. With `force` a refusal is told to the user.
void create_cache(std::int64_t size, bool force);
// Copies the whole input into the cache.
void reserve_cache();
// Serves a request from the cache, filling it from the device as needed;
// false when the request must be read without the cache. Called with
// cache_section held.
bool wio_read_cached(void* buf, int fd, std::int64_t offset, std::uint32_t len);
// Closes the cache (deleting the file with `unlink`) and forgets the read state.
void close_cache(bool unlink);
// Closes the cache when it belongs to `fd` (told by the sector level when
// `fd` gives up the read state); the caller holds cache_section or knows no
// reader runs.
void drop_cache_of(int fd);
// Closes and deletes the cache.
void term();
// The device's bytes at [offset, offset + length) of `fd` changed: the cache
// no longer holds them. The caller holds cache_section.
void forget_cached(int fd, std::int64_t offset, std::uint32_t length);

// Tests replace the free-space question of the cache's folder; an empty
// function restores the real one.
using CacheSpaceProbe = std::function<std::int64_t(const char* folder)>;
void set_cache_space_probe(CacheSpaceProbe probe);
