#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/Coroutine.h"

namespace tiltyard {

class Behaviour;

enum class WaitKind : std::uint8_t { None, Seconds, NextFrame, EndOfFrame };

struct RoutinePromise;
using RoutineCoroutine = co::coroutine_handle<RoutinePromise>;

// A timed routine: a coroutine owned by a behaviour. Create it by calling a coroutine function
// and hand it to Behaviour::StartRoutine, which runs its first step at once.
class Routine {
public:
    using promise_type = RoutinePromise;
    explicit Routine(RoutineCoroutine h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine();
    RoutineCoroutine Release() { return std::exchange(handle_, {}); }

private:
    RoutineCoroutine handle_;
};

struct RoutinePromise {
    WaitKind wait = WaitKind::None;
    double resumeAt = 0;
    std::uint64_t frame = 0;  // frame in which a next-frame wait began
    std::uint64_t pass = 0;  // scheduler pass in which the wait began

    Routine get_return_object() { return Routine(RoutineCoroutine::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Routine frames come from a free list, so steady-state play never touches the heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

// Identifies a started routine so it can be stopped. Empty when none.
struct RoutineHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// co_await WaitForSeconds(n): resumes in the first frame after n seconds of game time.
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
    float Seconds() const { return seconds_; }

private:
    float seconds_;
};

// co_await WaitForEndOfFrame(): resumes after the current frame has been drawn.
class WaitForEndOfFrame {
public:
    WaitForEndOfFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
};

// co_await WaitForNextFrame(): resumes in the next frame, after its updates.
class WaitForNextFrame {
public:
    WaitForNextFrame() {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
};

}  // namespace tiltyard
