#include "engine/core/zeroed_pages.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {
// From this size on, a block is mapped pages of its own: zero until written,
// and given back whole when freed. Below it the heap serves.
constexpr std::size_t PAGE_BLOCK = 1024 * 1024;
} // namespace

void* allocate_zeroed(std::size_t bytes) noexcept
{
    if (bytes < PAGE_BLOCK)
        return std::calloc(bytes == 0 ? 1 : bytes, 1);
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void free_zeroed(void* block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < PAGE_BLOCK)
        std::free(block);
    else
        ::munmap(block, bytes);
}
