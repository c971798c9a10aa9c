/*
 * Keeps one camera of a list enabled and passes key presses on to the rig found on it. Next moves
 * the index, Show enables the matching camera, and Act then makes the rig's request. The label is
 * rewritten after a switch and after a change of target, so it names what is now followed.
 */
#include "cameras/CameraSwitch.h"

#include "cameras/CameraRayCastFollow.h"
#include "cameras/CameraTransform.h"
#include "cameras/SmoothFollowing.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"

namespace tiltyard {
namespace {
// The target after `now` in the list (the first one when `now` is not in it).
const SceneObject* After(const std::vector<ObjectRef>& targets, const SceneObject* now) {
    if (targets.empty()) return nullptr;
    // The index wraps: with three targets, the one after index 2 is (2 + 1) % 3 = 0.
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i].Get() == now) return targets[(i + 1) % targets.size()].Get();
    return targets.front().Get();
}

template <class Rig>
bool Retarget(SceneObject& camera, const std::vector<ObjectRef>& targets) {
    Rig* rig = camera.GetComponent<Rig>();
    // False tells the caller that this rig type is absent, so it can try another.
    if (!rig) return false;
    rig->ChangeTarget(After(targets, rig->target.Get()));
    return true;
}
}  // namespace

void CameraSwitch::BeforeFirstFrame() {
    if (views.empty()) return;
    if (current < 0 || current >= static_cast<int>(views.size())) current = 0;
    // Only shows the camera, without Act, so the first view keeps the target it was set up with.
    Show();
}

void CameraSwitch::Update() {
    if (Input().KeyPressed(Key::Tab)) Next();
    if (Input().KeyPressed(Key::Enter)) Act();
}

void CameraSwitch::Next() {
    if (views.empty()) return;
    current = (current + 1) % static_cast<int>(views.size());
    Show();
    Act();
}

void CameraSwitch::Act() {
    if (current < 0 || current >= static_cast<int>(views.size())) return;
    Camera* view = views[static_cast<std::size_t>(current)].Get();
    if (!view) return;
    SceneObject& camera = view->Object();
    // A CameraTransform takes precedence over the orbit rigs. It returns without relabelling,
    // since no target has changed.
    if (CameraTransform* sides = camera.GetComponent<CameraTransform>()) {
        sides->Swith();
        return;
    }
    if (!Retarget<SmoothFollowing>(camera, targets)) Retarget<CameraRayCastFollow>(camera, targets);
    Label();
}

std::string CameraSwitch::ViewName() const {
    // A negative index becomes a huge unsigned value, so the range tests below reject it too.
    const auto i = static_cast<std::size_t>(current);
    std::string name = i < viewNames.size() ? viewNames[i] : std::string();
    const Camera* view = i < views.size() ? views[i].Get() : nullptr;
    if (!view) return name;
    const SceneObject* followed = nullptr;
    if (const SmoothFollowing* rig = view->Object().GetComponent<SmoothFollowing>()) followed = rig->target.Get();
    if (const CameraRayCastFollow* rig = view->Object().GetComponent<CameraRayCastFollow>()) followed = rig->target.Get();
    if (followed) name += " (" + followed->name + ")";
    return name;
}

void CameraSwitch::Show() {
    for (std::size_t i = 0; i < views.size(); ++i)
        if (Camera* c = views[i].Get()) c->SetEnabled(static_cast<int>(i) == current);
    Label();
}

void CameraSwitch::Label() {
    if (TextLabel* text = label.Get()) text->text = "Camera: " + ViewName();
}

}  // namespace tiltyard
