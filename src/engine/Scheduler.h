#pragma once
#include <cstdint>
#include <vector>

#include "engine/Routine.h"

namespace tiltyard {

// Keeps a scene's pending routines and resumes them at the frame's two routine moments.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour& owner);
    bool IsRunning(RoutineHandle handle) const;

    // After the frame's updates: waits of seconds that are due.
    void ResumeDue(double now);
    // After drawing: end-of-frame waits.
    void ResumeEndOfFrame();

    std::size_t PendingCount() const;
    void Clear();

    // The pass number a wait records; the running scheduler's current one.
    static std::uint64_t CurrentPass();
    static double CurrentTime();

private:
    struct Entry {
        RoutineCoroutine handle;
        Behaviour* owner;
        std::uint32_t id;
        bool stopped;
    };
    void Resume(std::size_t index);
    void Compact();
    void Pass(WaitKind kind, double now);

    std::vector<Entry> entries_;
    std::uint32_t nextId_ = 1;
    std::uint32_t runningId_ = 0;
    int passDepth_ = 0;
};

}  // namespace tiltyard
