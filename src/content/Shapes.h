#pragma once
#include <functional>
#include <string>

#include "content/Palette.h"
#include "core/Math.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard::content {

// Small authoring helpers: the scene editor's "add child", "add mesh" and "add collider".

SceneObject& Child(SceneObject& parent, std::string name, Vec3 localPosition = {}, Quat localRotation = {});

MeshRenderer& AddMesh(SceneObject& object, MeshKind kind, Vec3 size, Rgba color, Vec3 offset = {});
// A mesh on its own child, for parts that need a turn of their own (a beak, a lance tip).
SceneObject& MeshChild(SceneObject& parent, std::string name, MeshKind kind, Vec3 size, Rgba color, Vec3 localPosition,
                       Quat localRotation = {});

Collider& AddBox(SceneObject& object, Vec3 size, Vec3 center = {}, bool trigger = false);
Collider& AddCapsule(SceneObject& object, float radius, float height, int axis, Vec3 center = {}, bool trigger = false);

Rigidbody& AddBody(SceneObject& object, float mass, bool kinematic);

// A camera standing at `at` and looking at `lookAt`.
Camera& AddCamera(SceneObject& object, Vec3 at, Vec3 lookAt);

// A screen text label laid out in `rect` (light text unless told otherwise).
TextLabel& AddText(SceneObject& object, std::string text, float size, WidgetRect rect, Rgba colour = palette::kTextLight);
// A screen image of one shape and colour laid out in `rect`.
Image& AddImage(SceneObject& object, ImageShape shape, Rgba colour, WidgetRect rect);
// A screen button laid out in `rect`.
Button& AddButton(SceneObject& object, std::string label, Rgba colour, WidgetRect rect);
// A button's click: calls `handler` on `target` while the target is still there.
template <class T, class Handler>
std::function<void()> CallOn(T& target, Handler handler) {
    const Ref<T> ref(target);
    return [ref, handler] {
        if (T* t = ref.Get()) std::invoke(handler, *t);
    };
}

// A colour a little darker or lighter, for shading parts of one material.
Rgba Shade(Rgba color, float factor);

}  // namespace tiltyard::content
