/*
 * Builders for scene code: apart from one colour function, they create a child object or attach
 * one component to an object the caller has, fill in its fields and hand back a reference for
 * further settings. Nothing is looked up or reused, so calling a helper twice on one object asks
 * for a second component. The widget helpers set no position; the caller places the object's
 * transform.
 */
#include "content/Shapes.h"

#include <algorithm>

namespace tiltyard::content {

SceneObject& Child(SceneObject& parent, std::string name, Vec3 localPosition, Quat localRotation) {
    // The child joins the parent's own scene, so no scene argument is needed. Scale is left as
    // created.
    SceneObject& child = parent.GetScene().CreateObject(std::move(name), &parent);
    child.transform().SetLocalPosition(localPosition);
    child.transform().SetLocalRotation(localRotation);
    return child;
}

MeshRenderer& AddMesh(SceneObject& object, MeshKind kind, Vec3 size, Rgba color, Vec3 offset) {
    MeshRenderer& mesh = object.AddComponent<MeshRenderer>();
    mesh.mesh = kind;
    mesh.size = size;
    mesh.color = color;
    mesh.offset = offset;
    return mesh;
}

SceneObject& MeshChild(SceneObject& parent, std::string name, MeshKind kind, Vec3 size, Rgba color, Vec3 localPosition,
                       Quat localRotation) {
    SceneObject& child = Child(parent, std::move(name), localPosition, localRotation);
    // The size goes to the mesh and not to the transform's scale, so objects later hung under this
    // child are not stretched by it.
    AddMesh(child, kind, size, color);
    return child;
}

Collider& AddBox(SceneObject& object, Vec3 size, Vec3 center, bool trigger) {
    Collider& c = object.AddComponent<Collider>();
    c.shape = ColliderShape::Box;
    c.size = size;
    c.center = center;
    c.SetTrigger(trigger);
    return c;
}

Collider& AddCapsule(SceneObject& object, float radius, float height, int axis, Vec3 center, bool trigger) {
    Collider& c = object.AddComponent<Collider>();
    c.shape = ColliderShape::Capsule;
    c.radius = radius;
    c.height = height;
    c.axis = axis;
    c.center = center;
    c.SetTrigger(trigger);
    return c;
}

Rigidbody& AddBody(SceneObject& object, float mass, bool kinematic) {
    Rigidbody& rb = object.AddComponent<Rigidbody>();
    rb.mass = mass;
    rb.SetKinematic(kinematic);
    return rb;
}

Camera& AddCamera(SceneObject& object, Vec3 at, Vec3 lookAt) {
    object.transform().SetLocalPosition(at);
    // Both points are in the parent's space, since the result is set as a local rotation. They
    // must differ, or there is no direction to face.
    object.transform().SetLocalRotation(FacingRotation(lookAt - at));
    return object.AddComponent<Camera>();
}

Rgba Shade(Rgba color, float factor) {
    // Lightening stops at 1 per channel: at factor 1.5, 0.4 becomes 0.6 but 0.8 would be 1.2 and
    // is held to 1, so a strong factor can shift the hue.
    auto channel = [factor](float v) { return std::clamp(v * factor, 0.0f, 1.0f); };
    return {channel(color.r), channel(color.g), channel(color.b), color.a};
}

TextLabel& AddText(SceneObject& object, std::string text, float size, WidgetRect rect, Rgba colour) {
    TextLabel& label = object.AddComponent<TextLabel>();
    label.text = std::move(text);
    label.fontSize = size;
    label.rect = rect;
    label.color = colour;
    return label;
}

Image& AddImage(SceneObject& object, ImageShape shape, Rgba colour, WidgetRect rect) {
    Image& image = object.AddComponent<Image>();
    image.shape = shape;
    image.color = colour;
    image.rect = rect;
    return image;
}

Button& AddButton(SceneObject& object, std::string label, Rgba colour, WidgetRect rect) {
    Button& button = object.AddComponent<Button>();
    button.label = std::move(label);
    button.color = colour;
    // Dark words on a light face, white ones on a dark face: either way 4.5:1 or better.
    const float luminance = 0.2126f * colour.r + 0.7152f * colour.g + 0.0722f * colour.b;
    // A face of 0.2, 0.3, 0.55 gives about 0.30 and so takes the light text. Alpha plays no part:
    // a see-through face is judged as if solid.
    button.labelColor = luminance > 0.5f ? palette::kTextDark : palette::kTextLight;
    button.rect = rect;
    return button;
}

}  // namespace tiltyard::content
