/*
 * Forwards routine calls to the scene's shared runner, passing the behaviour itself on start and
 * stop-all, and turns live changes into OnEnable or OnDisable.
 */
#include "engine/Behaviour.h"

#include "engine/Scene.h"

namespace tiltyard {

RoutineHandle Behaviour::StartRoutine(Routine routine) { return GetScene().Routines().Start(*this, std::move(routine)); }
void Behaviour::StopRoutine(RoutineHandle handle) { GetScene().Routines().Stop(handle); }
void Behaviour::StopAllRoutines() { GetScene().Routines().StopAll(*this); }
bool Behaviour::IsRunning(RoutineHandle handle) const { return GetScene().Routines().IsRunning(handle); }

void Behaviour::OnLiveChanged(bool live) {
    if (live)
        OnEnable();
    else
        OnDisable();
}

}  // namespace tiltyard
