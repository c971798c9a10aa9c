#include "arena/ColliderCreator.h"

#include <algorithm>

#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"

namespace tiltyard {

namespace {
void CollectActive(SceneObject& object, std::vector<ObjectRef>& out) {
    if (!object.activeInHierarchy()) return;
    out.emplace_back(&object);
    for (ObjectId child : object.transform().Children())
        if (SceneObject* o = SceneObject::Resolve(child)) CollectActive(*o, out);
}
}  // namespace

void ColliderCreator::OnCreate() {
    CollectActive(Object(), listPrefabs);
    std::vector<ObjectRef> skipped;
    for (const ObjectRef& entry : listPrefabs) {
        SceneObject* object = entry.Get();
        if (!object) continue;
        MeshRenderer* renderer = object->GetComponent<MeshRenderer>();
        if (object->CompareTag("Ground") || !renderer) {
            skipped.push_back(entry);
            continue;
        }
        renderer->receiveShadows = false;
        Collider::AddFittedBox(*object).SetTrigger(true);
        object->tag = "Destuct";
    }
    std::erase_if(listPrefabs, [&skipped](const ObjectRef& r) { return std::find(skipped.begin(), skipped.end(), r) != skipped.end(); });
}

}  // namespace tiltyard
