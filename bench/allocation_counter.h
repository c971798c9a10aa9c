#pragma once
#include <cstdint>

namespace tiltyard::bench {

// Heap allocations made by this process so far: every operator new, and every block Bullet's
// memory took from the heap.
std::uint64_t AllocationCount();
// Bullet's share of that count.
std::uint64_t BulletAllocationCount();
// Blocks Bullet asked for, from the heap or handed out again from its pool.
std::uint64_t BulletRequestCount();

}  // namespace tiltyard::bench
