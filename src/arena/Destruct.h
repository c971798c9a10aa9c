#pragma once
#include "engine/Behaviour.h"

namespace tiltyard {

// A prop: registers itself with the scoreboard's set of props still standing.
class Destruct : public Cloneable<Destruct, Behaviour> {
public:
    void OnCreate() override;
};

}  // namespace tiltyard
