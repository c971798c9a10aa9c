/*
 * Gathers the active objects of its group at creation, the group's root included, and gives each
 * one that has a mesh and is not the ground a fitted trigger box and a new tag.
 */
#include "arena/ColliderCreator.h"

#include <utility>

#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"

namespace tiltyard {

namespace {
void CollectActive(SceneObject& object, std::vector<ObjectRef>& out) {
    // An inactive object ends the walk here, so its whole subtree stays out, while a meshless one
    // still lets its children in.
    if (!object.activeInHierarchy()) return;
    out.emplace_back(&object);
    for (ObjectId child : object.transform().Children())
        if (SceneObject* o = SceneObject::Resolve(child)) CollectActive(*o, out);
}
}  // namespace

void ColliderCreator::OnCreate() {
    CollectActive(Object(), listPrefabs);
    // The ground and objects without a mesh are dropped from the list; the rest get their box.
    std::vector<ObjectRef> kept;
    kept.reserve(listPrefabs.size());
    for (const ObjectRef& entry : listPrefabs) {
        if (SceneObject* object = entry.Get()) {
            MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
            if (object->CompareTag("Ground") || !renderer) continue;
            renderer->receiveShadows = false;
            Collider::AddFittedBox(*object).SetTrigger(true);
            object->tag = "Destuct";
        }
        kept.push_back(entry);
    }
    listPrefabs = std::move(kept);
}

}  // namespace tiltyard
