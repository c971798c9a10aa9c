#include "engine/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TILTYARD_POISON_FREE_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILTYARD_POISON_FREE_BLOCKS 1
#endif
#endif
#ifdef TILTYARD_POISON_FREE_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace tiltyard::physics {

namespace {

// Every block is preceded by this header, 16 bytes, so the block keeps the 16-byte alignment
// the library asks for.
constexpr std::size_t kHeader = 16;
constexpr std::size_t kSmallest = 16;
constexpr int kClasses = BlockNeeds::kLists;  // 16 bytes to 1 MiB, doubling
constexpr std::uint32_t kFromHeapEachTime = 0xffffffffu;
constexpr std::uint32_t kMark = 0x7b10c4edu;

struct Header {
    std::uint32_t sizeClass;
    std::uint32_t mark;
    void* start;  // what the heap handed out
};
static_assert(sizeof(Header) <= kHeader);

struct FreeBlock {
    FreeBlock* next;
};

struct Pool {
    std::mutex lock;
    FreeBlock* free[kClasses] = {};
    std::size_t freeCount[kClasses] = {};
    PhysicsMemoryCounts counts;
};

// Never destroyed: the library may free blocks while the program exits.
Pool& ThePool() {
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* pool = new (storage) Pool;
    return *pool;
}

int ClassOf(std::size_t size) {
    int c = 0;
    while (c < kClasses && (kSmallest << c) < size) ++c;
    return c;
}

// Under the address sanitizer a free block is poisoned past its link to the next one (which the
// leak checker follows), so a use after free is still caught.
void Poison(void* block, int sizeClass) {
#ifdef TILTYARD_POISON_FREE_BLOCKS
    ASAN_POISON_MEMORY_REGION(static_cast<unsigned char*>(block) + sizeof(FreeBlock), (kSmallest << sizeClass) - sizeof(FreeBlock));
#else
    (void)block;
    (void)sizeClass;
#endif
}
void Unpoison(void* block, int sizeClass) {
#ifdef TILTYARD_POISON_FREE_BLOCKS
    ASAN_UNPOISON_MEMORY_REGION(block, kSmallest << sizeClass);
#else
    (void)block;
    (void)sizeClass;
#endif
}

Header& HeaderOf(void* block) { return *reinterpret_cast<Header*>(static_cast<unsigned char*>(block) - kHeader); }

void* Mark(unsigned char* start, std::size_t headerRoom, std::uint32_t sizeClass) {
    unsigned char* block = start + headerRoom;
    HeaderOf(block) = {sizeClass, kMark, start};
    return block;
}

// A block of the list's size from the heap, counted as held by the pool. Caller holds the lock.
void* NewPooledBlock(Pool& pool, int sizeClass) {
    const std::size_t bytes = kHeader + (kSmallest << sizeClass);
    auto* start = static_cast<unsigned char*>(std::aligned_alloc(kHeader, bytes));
    if (!start) return nullptr;
    ++pool.counts.fromHeap;
    pool.counts.heldBytes += bytes;
    return Mark(start, kHeader, static_cast<std::uint32_t>(sizeClass));
}

// Caller holds the lock.
void PushFree(Pool& pool, void* block, int sizeClass) {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = pool.free[sizeClass];
    pool.free[sizeClass] = freed;
    ++pool.freeCount[sizeClass];
    Poison(freed, sizeClass);
}

void* TakeHook(std::size_t size, int alignment) { return TakeBlock(size, alignment); }
void GiveHook(void* block) { GiveBlock(block); }

}  // namespace

void* TakeBlock(std::size_t size, int alignment) {
    Pool& pool = ThePool();
    const std::size_t align = alignment > static_cast<int>(kHeader) ? static_cast<std::size_t>(alignment) : kHeader;
    const int sizeClass = ClassOf(size);
    std::lock_guard<std::mutex> guard(pool.lock);
    ++pool.counts.requests;
    if (align == kHeader && sizeClass < kClasses) {
        if (FreeBlock* block = pool.free[sizeClass]) {
            Unpoison(block, sizeClass);
            pool.free[sizeClass] = block->next;
            --pool.freeCount[sizeClass];
            return block;
        }
        return NewPooledBlock(pool, sizeClass);
    }
    // The header sits just before the block, inside the alignment's room.
    const std::size_t bytes = (align + size + align - 1) / align * align;
    auto* start = static_cast<unsigned char*>(std::aligned_alloc(align, bytes));
    if (!start) return nullptr;
    ++pool.counts.fromHeap;
    return Mark(start, align, kFromHeapEachTime);
}

void GiveBlock(void* block) {
    if (!block) return;
    const Header header = HeaderOf(block);
    // Not one of ours: left alone rather than put where it does not belong.
    if (header.mark != kMark) return;
    if (header.sizeClass == kFromHeapEachTime) {
        std::free(header.start);
        return;
    }
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    PushFree(pool, block, static_cast<int>(header.sizeClass));
}

namespace {
// Caller holds the lock.
void TopUp(Pool& pool, int sizeClass, std::size_t blocks) {
    while (pool.freeCount[sizeClass] < blocks) {
        void* block = NewPooledBlock(pool, sizeClass);
        if (!block) return;
        PushFree(pool, block, sizeClass);
    }
}
}  // namespace

void KeepFreeBlocks(std::size_t size, std::size_t blocks) {
    BlockNeeds needs;
    needs.Add(size, blocks);
    KeepFreeBlocks(needs);
}

void BlockNeeds::Add(std::size_t size, std::size_t blocks) {
    const int sizeClass = ClassOf(size);
    if (sizeClass < kClasses) blocks_[sizeClass] += blocks;
}

void BlockNeeds::AddToEveryList(std::size_t blocks, std::size_t largest) {
    for (int c = 0; c < kClasses && (kSmallest << c) <= largest; ++c) blocks_[c] += blocks;
}

void KeepFreeBlocks(const BlockNeeds& needs) {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (int c = 0; c < kClasses; ++c)
        if (needs.InList(c)) TopUp(pool, c, needs.InList(c));
}

PhysicsMemoryCounts PhysicsMemory() {
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> guard(pool.lock);
    return pool.counts;
}

bool InstallPhysicsMemory() {
    btAlignedAllocSetCustomAligned(TakeHook, GiveHook);
    return true;
}

}  // namespace tiltyard::physics
