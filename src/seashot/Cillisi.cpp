/*
 * Turns the sea figure's trigger contacts into the outcome of a shot. The touched object's tag
 * picks a branch, which sets flags on the scene's Fire and, except for a fence, calls its Win,
 * Lose or SharkMove. Water and ground contacts first hold the figure in place through Settle.
 * Without a Fire in the scene, contacts do nothing.
 */
#include "seashot/Cillisi.h"

#include "engine/Animator.h"
#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "seashot/CameraMove.h"
#include "seashot/Fire.h"
#include "seashot/Upright.h"

namespace tiltyard {

void Cillisi::BeforeFirstFrame() {
    fire = GetScene().FindObjectOfType<Fire>();
    cameraMove = GetScene().FindObjectOfType<CameraMove>();
}

void Cillisi::OnTriggerEnter(Collider& other) {
    SceneObject& touched = other.Object();
    Fire* game = fire.Get();
    if (!game) return;

    if (touched.CompareTag("Fence")) {
        // A piece with a body of its own has broken loose already.
        if (touched.GetComponent<Rigidbody>()) return;
        game->stop = true;
        touched.transform().SetParent(nullptr, true);
        touched.AddComponent<Rigidbody>();
    } else if (touched.CompareTag("Water")) {
        // Kept for a later ship contact: once this is set, the ship branch loses instead of
        // winning.
        inWater = true;
        game->Landed();
        Settle(touched);
        game->SharkMove();
    } else if (touched.CompareTag("Ship")) {
        game->stop = true;
        if (inWater) {
            game->Blood();
            Object().SetActive(false);
            game->Lose();
        } else {
            game->Win();
        }
    } else if (touched.CompareTag("Shark")) {
        game->Blood();
        // Ends the chase: Fire's Shark routine leaves its loop at the next check.
        game->sharkMove = false;
        if (CameraMove* view = cameraMove.Get()) view->player = &touched;
        Object().SetActive(false);
        game->Lose();
    } else if (touched.CompareTag("Ground")) {
        game->stop = true;
        Settle(touched);
        game->Win();
    }
}

void Cillisi::Settle(SceneObject& target) {
    if (Rigidbody* body = Object().GetComponent<Rigidbody>()) {
        body->SetUseGravity(false);
        body->SetKinematic(true);
    }
    // Move first: WaterFx at the end puts its clone at the figure's position.
    RotateAndPos(target);
    if (Animator* pose = Object().GetComponent<Animator>()) {
        pose->SetEnabled(true);
        pose->SetTrigger("Swim");
    }
    if (Fire* game = fire.Get()) game->WaterFx(target.CompareTag("Water"));
}

// Keeps x and z; a target origin at y 2 puts the figure at y 0.5.
void Cillisi::RotateAndPos(SceneObject& target) {
    Transform& t = Object().transform();
    const Vec3 here = t.Position();
    t.SetPosition({here.x, target.transform().Position().y - kSettleDepth, here.z});
    t.SetRotation(UprightAboutVertical(t.Rotation()));
}

}  // namespace tiltyard
