#include "allocation_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> bulletAllocations{0};

void Count() {
    allocations.fetch_add(1, std::memory_order_relaxed);
    bulletAllocations.fetch_add(1, std::memory_order_relaxed);
}

void* BulletAlloc(std::size_t size) {
    Count();
    return std::malloc(size ? size : 1);
}
void BulletFree(void* p) { std::free(p); }

void* BulletAlignedAlloc(std::size_t size, int alignment) {
    Count();
    void* p = nullptr;
    const std::size_t align = alignment < static_cast<int>(sizeof(void*)) ? sizeof(void*) : static_cast<std::size_t>(alignment);
    if (posix_memalign(&p, align, size ? size : 1) != 0) return nullptr;
    return p;
}

// Installed before main, so no block Bullet hands out comes from its default allocator and
// every block it frees is one of these.
const bool hooked = [] {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    btAlignedAllocSetCustomAligned(BulletAlignedAlloc, BulletFree);
    return true;
}();
}  // namespace

std::uint64_t tiltyard::bench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }
std::uint64_t tiltyard::bench::BulletAllocationCount() { return bulletAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
