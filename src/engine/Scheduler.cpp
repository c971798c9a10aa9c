#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Time.h"

namespace tiltyard {
namespace {
// Passes are numbered across all schedulers: a wait that began in pass p is only resumed by a
// later pass, so nothing started or re-armed during a pass runs twice in it.
std::uint64_t passCounter = 1;
// Game time is summed from frame deltas; 120 frames of 1/60 s fall just short of 2 s.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

Scheduler::Scheduler() { entries_.reserve(256); }
Scheduler::~Scheduler() { Clear(); }

std::uint64_t Scheduler::CurrentPass() { return passCounter; }
double Scheduler::CurrentTime() { return Time().time; }

RoutineHandle Scheduler::Start(Behaviour& owner, Routine routine) {
    RoutineCoroutine h = routine.Release();
    if (!h) return {};
    const std::uint32_t id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    entries_.push_back({h, &owner, id, false});
    Resume(entries_.size() - 1);
    // The first step may have finished the routine already.
    for (auto& e : entries_)
        if (e.id == id) return e.handle && !e.stopped ? RoutineHandle{id} : RoutineHandle{};
    return {};
}

void Scheduler::Resume(std::size_t index) {
    RoutineCoroutine h = entries_[index].handle;
    const std::uint32_t id = entries_[index].id;
    const std::uint32_t outer = runningId_;
    runningId_ = id;
    h.promise().wait = WaitKind::None;
    h.resume();
    runningId_ = outer;
    // Resuming may have started other routines, so the entry may have moved.
    for (auto& e : entries_) {
        if (e.id != id) continue;
        if (h.done() || e.stopped) {
            h.destroy();
            e.handle = {};
            e.stopped = true;
        }
        break;
    }
}

void Scheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e.id != handle.id || e.stopped) continue;
        e.stopped = true;
        // A routine that stops itself is destroyed once it has suspended.
        if (e.id != runningId_ && e.handle) {
            e.handle.destroy();
            e.handle = {};
        }
        break;
    }
}

void Scheduler::StopAll(const Behaviour& owner) {
    for (auto& e : entries_)
        if (e.owner == &owner && !e.stopped) Stop(RoutineHandle{e.id});
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    if (!handle) return false;
    for (auto& e : entries_)
        if (e.id == handle.id) return !e.stopped && e.handle;
    return false;
}

void Scheduler::Pass(WaitKind kind, double now) {
    const std::uint64_t pass = ++passCounter;
    ++passDepth_;
    // Entries appended during the pass began their waits in it and are skipped by the pass rule.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped || !e.handle) continue;
        const RoutinePromise& p = e.handle.promise();
        if (p.pass >= pass) continue;
        if (kind == WaitKind::EndOfFrame) {
            if (p.wait != WaitKind::EndOfFrame) continue;
        } else if (p.wait == WaitKind::Seconds) {
            if (now + kTimeTolerance < p.resumeAt) continue;
        } else if (p.wait == WaitKind::NextFrame) {
            if (Time().frameCount <= p.frame) continue;
        } else {
            continue;
        }
        Resume(i);
    }
    --passDepth_;
    ++passCounter;
    if (passDepth_ == 0) Compact();
}

void Scheduler::ResumeDue(double now) { Pass(WaitKind::Seconds, now); }
void Scheduler::ResumeEndOfFrame() { Pass(WaitKind::EndOfFrame, 0); }

void Scheduler::Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.stopped || !e.handle; });
}

std::size_t Scheduler::PendingCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped && e.handle; }));
}

void Scheduler::Clear() {
    for (auto& e : entries_)
        if (e.handle) e.handle.destroy();
    entries_.clear();
}

}  // namespace tiltyard
