#pragma once
#include "engine/Ref.h"
#include "engine/RunContext.h"

namespace tiltyard {

// The scene-wide `Instance` of a behaviour class: anyone may read it, only the class itself
// sets it (normally on creation), the last one set wins, and it reads as none once that
// object is gone, for example after a scene load.
template <class T>
class Singleton {
public:
    static T* Instance() { return instance_.Get(); }

protected:
    static void SetInstance(T* t) {
        // Each run has its own.
        static const bool kept = (RunState::Keep(instance_), true);
        (void)kept;
        instance_ = Ref<T>(t);
    }

private:
    static inline Ref<T> instance_;
};

}  // namespace tiltyard
