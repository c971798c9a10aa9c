#include "hud/BackingPlate.h"

#include "engine/SceneObject.h"
#include "engine/ui/Image.h"

namespace tiltyard {

void BackingPlate::LateUpdate() {
    Image* plate = Object().GetComponent<Image>();
    if (!plate) return;
    int shown = 0;
    for (const ObjectRef& ref : rows)
        if (const SceneObject* row = ref.Get(); row && row->activeSelf()) ++shown;
    plate->rect.height = shown > 0 ? rowStep * static_cast<float>(shown - 1) + rowHeight + 2 * padding : 0;
    // The plate's position is its centre; its parent (if any) is laid out in the same pixels.
    const SceneObject* parent = Object().transform().Parent();
    const float parentY = parent ? parent->transform().Position().y : 0;
    Vec3 at = Object().transform().LocalPosition();
    at.y = top - plate->rect.height / 2 - parentY;
    Object().transform().SetLocalPosition(at);
}

}  // namespace tiltyard
