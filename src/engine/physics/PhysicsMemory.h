#pragma once
#include <cstddef>
#include <cstdint>

namespace tiltyard::physics {

// The physics library's memory. Its blocks come from free lists kept by size: a freed block is
// handed out again for the next request of its size, so once a match has seen every size it
// uses, stepping, adding and removing bodies take nothing more from the heap.
struct PhysicsMemoryCounts {
    std::uint64_t requests = 0;  // blocks asked for
    std::uint64_t fromHeap = 0;  // of those, taken from the heap (none of the size was free)
    std::uint64_t heldBytes = 0;  // heap bytes in pooled blocks, free or in use
};
PhysicsMemoryCounts PhysicsMemory();

// The library's allocation hooks, installed before the program's first block is asked for.
// `alignment` above 16 bytes, and blocks above 1 MiB, come from the heap each time.
void* TakeBlock(std::size_t size, int alignment);
void GiveBlock(void* block);
bool InstallPhysicsMemory();
// Puts free blocks of `size` bytes in its list until it holds `blocks`.
void KeepFreeBlocks(std::size_t size, std::size_t blocks);

// Blocks wanted of several sizes: those that fall in one list add up there.
class BlockNeeds {
public:
    void Add(std::size_t size, std::size_t blocks);
    // `blocks` more in every list of up to `largest` bytes.
    void AddToEveryList(std::size_t blocks, std::size_t largest);
    std::size_t InList(int list) const { return blocks_[list]; }
    static constexpr int kLists = 17;

private:
    std::size_t blocks_[kLists] = {};
};
// Puts free blocks in every list until it holds what `needs` asks of it.
void KeepFreeBlocks(const BlockNeeds& needs);

}  // namespace tiltyard::physics
