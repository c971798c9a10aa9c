#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// Starts the current scene over from scratch.
class RestartScene : public Cloneable<RestartScene, Behaviour> {
public:
    void Restart();
};

}  // namespace tiltyard
