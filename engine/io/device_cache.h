#pragma once
// The device cache: a failing card is read once into a private cache file
// and later reads are served from it. Every read of the card while a cache
// is open hands the bytes read to the cache's own writer thread, so the
// reading never waits for the cache file (only when the writer is behind by
// CACHE_WRITER_BOUND bytes, which bounds the memory between them); the bytes
// are served from the writer's hands until they are in the file. The cache
// belongs to the input it was made for and is deleted when that input closes,
// at exit, and when SIGTERM, SIGINT or SIGHUP ends the process.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Free space the cache leaves on its volume beyond its own size.
constexpr std::int64_t CACHE_SPACE_MARGIN = 102400000;
// The fill reads the card in requests of this size, in order.
constexpr std::uint32_t CACHE_FILL_CHUNK = 1024 * 1024;
constexpr std::uint32_t CACHE_READ_AHEAD_SECTORS = 128;
// Bytes read from the card that the writer may hold before readers of the
// card wait for it.
constexpr std::uint32_t CACHE_WRITER_BOUND = 32 * 1024 * 1024;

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

// Tells, for the bytes of the input from `offset` on, whether another reader
// reads them later (the card scan, which hands them to the cache itself):
// sets `later` and returns the end of the stretch the answer holds for.
using cache_fill_plan = std::function<std::int64_t(std::int64_t offset, bool* later)>;
// Reads into the cache, in order and in large requests, every sector of the
// input it does not hold yet, but those `left_for_later` leaves to another
// reader. Without a plan the cache then holds the whole input: the writer's
// work is awaited and a failure to write is told to the user.
void reserve_cache(const cache_fill_plan& left_for_later = {});
// Waits until the writer has put into the file everything it was handed; a
// cache whose writing failed is then given up (reads go to the device).
void flush_cache();
// Serves a request from the cache, filling it from the device as needed;
// false when the request must be read without the cache. Called with
// cache_section held.
bool wio_read_cached(void* buf, int fd, std::int64_t offset, std::uint32_t len);
// Whether a cache of `fd` stands for the bytes [offset, offset + len) and
// holds none of their sectors yet: a reader then reads them from the device
// and hands them over with cache_device_bytes. Called with cache_section held.
bool cache_lacks(int fd, std::int64_t offset, std::uint32_t len);
// Hands whole sectors just read from the device at `offset` to the cache's
// writer (those the cache does not hold yet). Called with cache_section held.
void cache_device_bytes(int fd, std::int64_t offset, const void* bytes, std::uint32_t len);
// Waits while the writer holds more than CACHE_WRITER_BOUND bytes (not when
// the cache is closed, its writing failed or the recovery is stopped).
// Called without cache_section, before a read that hands its bytes over.
void wait_for_cache_writer();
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

// Whether nothing may be written into `folder` (a path that may not exist
// yet): it lies on the card being read or on what stores its image. The
// library judges the cache's folder as it judges a copy's destination; the
// cache then goes to our private temporary folder, or is not kept. An empty
// function refuses no folder.
using CacheFolderRefusal = std::function<bool(const std::string& folder)>;
void set_cache_folder_refusal(CacheFolderRefusal refusal);
// Removes a cache file that a killed run left behind; one that a running
// program holds is left to it.
void remove_stale_cache();

// Tests replace the free-space question of the cache's folder; an empty
// function restores the real one.
using CacheSpaceProbe = std::function<std::int64_t(const char* folder)>;
void set_cache_space_probe(CacheSpaceProbe probe);
