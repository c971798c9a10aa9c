#pragma once
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Sprite.h"

namespace tiltyard {

class PlayerController;

// A world sprite kept parallel to the screen, shown while showTarget is set.
class TargetRotation : public Cloneable<TargetRotation, Behaviour> {
public:
    float targetScale = 0;

private:
    Ref<Sprite> targetSprite;
    Ref<PlayerController> playerController;

public:
    bool showTarget = false;

private:
    [[maybe_unused]] float distanceTravelled = 0;  // kept in the layout; nothing reads it
    Ref<Camera> camera_;

public:
    float speed = 7.5f;

    void BeforeFirstFrame() override;
    void FixedUpdate() override;

    void Refs(RefVisitor& v) override { VisitRefs(v, targetSprite, playerController); }
};

}  // namespace tiltyard
