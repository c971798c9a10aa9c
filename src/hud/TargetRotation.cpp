/*
 * Copies the main camera's rotation to the object on each fixed step, and turns the sprite on or
 * off to match showTarget.
 */
#include "hud/TargetRotation.h"

#include "arena/PlayerController.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "hud/MainCamera.h"

namespace tiltyard {

void TargetRotation::BeforeFirstFrame() {
    playerController = GetScene().FindObjectOfType<PlayerController>();
    targetSprite = Object().GetComponent<Sprite>();
    if (Sprite* sprite = targetSprite.Get()) sprite->SetEnabled(false);
}

void TargetRotation::FixedUpdate() {
    if (const Camera* camera = MainCamera(camera_)) Object().transform().SetRotation(camera->GetTransform().Rotation());
    Sprite* sprite = targetSprite.Get();
    if (!sprite) return;
    // Comparing with the sprite's own state acts only on a change, so the log gets one line per
    // showing instead of one per step.
    if (showTarget && !sprite->enabled()) {
        sprite->SetEnabled(true);
        LogLine("Rotation start");
    } else if (!showTarget && sprite->enabled()) {
        sprite->SetEnabled(false);
    }
}

}  // namespace tiltyard
