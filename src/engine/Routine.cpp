/*
 * Recycles the memory of coroutine frames by size class and records what a routine waits for when
 * it suspends. Each await_suspend writes the wait kind, the scheduler pass and, where needed, a
 * due time or frame number into the promise, which keeps them while the routine is suspended.
 */
#include "engine/Routine.h"

#include <new>

#include "engine/Scheduler.h"
#include "engine/Time.h"

namespace tiltyard {
namespace {
// Size classes of 64 bytes; freed frames are threaded into an intrusive list per class.
constexpr std::size_t kClassSize = 64;
// Classes 1 to 31 are pooled, so frames up to 31 * 64 = 1984 bytes; a frame of 1985 falls in class
// 32 and goes straight to the heap and back.
constexpr std::size_t kClasses = 32;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* freeLists[kClasses] = {};

std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize; }
}  // namespace

void* RoutinePromise::operator new(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < kClasses && freeLists[c]) {
        FreeBlock* block = freeLists[c];
        freeLists[c] = block->next;
        return block;
    }
    // Through the global operator new, so whoever counts the heap's allocations counts these.
    return ::operator new(c < kClasses ? c * kClassSize : size);
}

// Needs the size the frame was allocated with, to find the same class. The link overwrites the
// block's first bytes.
void RoutinePromise::operator delete(void* p, std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c < kClasses) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = freeLists[c];
        freeLists[c] = block;
        return;
    }
    ::operator delete(p);
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitForSeconds::await_suspend(RoutineCoroutine h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.resumeAt = Scheduler::CurrentTime() + static_cast<double>(seconds_);
    p.pass = Scheduler::CurrentPass();
}

void WaitForEndOfFrame::await_suspend(RoutineCoroutine h) const {
    auto& p = h.promise();
    p.wait = WaitKind::EndOfFrame;
    p.pass = Scheduler::CurrentPass();
}

void WaitForNextFrame::await_suspend(RoutineCoroutine h) const {
    auto& p = h.promise();
    p.wait = WaitKind::NextFrame;
    p.frame = Time().frameCount;
    p.pass = Scheduler::CurrentPass();
}

}  // namespace tiltyard
