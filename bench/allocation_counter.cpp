#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/physics/PhysicsMemory.h"

namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

// Bullet's blocks come from the physics layer's pool, which takes them from the heap only when
// none of the size is free: those takes are Bullet's heap allocations.
std::uint64_t tiltyard::bench::AllocationCount() {
    return allocations.load(std::memory_order_relaxed) + BulletAllocationCount();
}
std::uint64_t tiltyard::bench::BulletAllocationCount() { return physics::PhysicsMemory().fromHeap; }
std::uint64_t tiltyard::bench::BulletRequestCount() { return physics::PhysicsMemory().requests; }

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
