#pragma once
#include <cstdint>

namespace tiltyard::bench {

// Heap allocations made by this process so far: every operator new, and every allocation
// Bullet makes through its own allocator hooks.
std::uint64_t AllocationCount();
// Bullet's share of that count.
std::uint64_t BulletAllocationCount();

}  // namespace tiltyard::bench
