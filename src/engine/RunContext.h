#pragma once
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tiltyard {

// What one run keeps process-wide while it plays (game time, input, the random source, the
// sounds and vibrations asked for, the log, the settings and records, the object registry,
// every behaviour's Instance, the current match): each such value is listed here once, by the
// code that owns it, the first time it is used.
//
// A RunContext holds its own set of those values while it is not playing; Enter swaps them in,
// Leave swaps them out again. So several runs (matches) live in one process, each stepped
// while entered, as if each had the process to itself. Outside every context the values are
// the process's own. A value first used inside a context starts from its default in every
// other context.
class RunState {
public:
    struct Slot {
        std::function<std::shared_ptr<void>()> make;
        std::function<void(void*)> swap;
    };

    // Lists `value` (once): a context's copy starts as a T{} and is swapped with std::swap.
    template <class T>
    static void Keep(T& value) {
        Keep(static_cast<const void*>(&value), Slot{[] { return std::static_pointer_cast<void>(std::make_shared<T>()); },
                                                    [&value](void* kept) {
                                                        using std::swap;
                                                        swap(value, *static_cast<T*>(kept));
                                                    }});
    }
    // The same, for a value whose fresh state is not T{} (a counter that starts at 1).
    template <class T>
    static void Keep(T& value, T fresh) {
        Keep(static_cast<const void*>(&value), Slot{[fresh] { return std::static_pointer_cast<void>(std::make_shared<T>(fresh)); },
                                                    [&value](void* kept) {
                                                        using std::swap;
                                                        swap(value, *static_cast<T*>(kept));
                                                    }});
    }
    static void Keep(const void* key, Slot slot);
    static std::size_t Count();

private:
    friend class RunContext;
    static std::vector<std::pair<const void*, Slot>>& Slots();
};

class RunContext {
public:
    RunContext() = default;
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;
    ~RunContext();

    void Enter();
    void Leave();
    bool Entered() const { return entered_; }

private:
    void SwapAll();
    std::vector<std::shared_ptr<void>> kept_;
    bool entered_ = false;
};

// Enters a context for a scope.
class RunContextScope {
public:
    explicit RunContextScope(RunContext& context) : context_(context) { context_.Enter(); }
    ~RunContextScope() { context_.Leave(); }
    RunContextScope(const RunContextScope&) = delete;
    RunContextScope& operator=(const RunContextScope&) = delete;

private:
    RunContext& context_;
};

}  // namespace tiltyard
