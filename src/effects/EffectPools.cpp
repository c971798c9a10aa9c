#include "effects/EffectPools.h"

#include "effects/DestroingObject.h"
#include "effects/ScoresFly.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/Scene.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard {

namespace {
// Fills a pool with hidden clones of its prefab under the controller; a pool holds at least one.
void FillPool(SceneObject& owner, const ObjectRef& prefabRef, int pullCount, const char* name, std::vector<ObjectRef>& pool) {
    SceneObject* prefab = prefabRef.Get();
    if (!prefab) return;
    int count = pullCount;
    if (count < 1) {
        LogLine(std::string("Effect pool \"") + name + "\": pullCount " + std::to_string(pullCount) + " is below 1; using 1");
        count = 1;
    }
    for (int i = 0; i < count; ++i) {
        SceneObject& clone = owner.GetScene().CloneUnder(*prefab, &owner);
        clone.SetActive(false);
        pool.emplace_back(&clone);
    }
}

// The pool's next clone in turn (the cursor wraps round), or null for an empty pool or a lost clone.
SceneObject* NextInPool(const std::vector<ObjectRef>& pool, int& cursor) {
    if (pool.empty()) return nullptr;
    if (cursor >= static_cast<int>(pool.size()) || cursor < 0) cursor = 0;
    return pool[cursor++].Get();
}
}  // namespace

void EffectPools::OnCreate() {
    SetInstance(this);
    for (const ObjectRef* prefab : {&destroingObject, &scorePrefab})
        if (SceneObject* o = prefab->Get()) o->SetActive(false);
    FillPool(Object(), destroingObject, pullCount, "destroingObjects", destroingObjects);
    FillPool(Object(), scorePrefab, pullCount, "scorePrefabs", scorePrefabs);
}

SceneObject* EffectPools::GetFromPullDestroingObjects(Vec3 pos, Rgba color) {
    SceneObject* clone = NextInPool(destroingObjects, countDest);
    if (!clone) return nullptr;
    clone->transform().SetPosition(pos);
    // A burst nobody sees is not thrown: its pieces touch nothing the match counts.
    // Nor with reduced motion: the prop simply goes.
    if (!Runtime::PresentationWatched() || ReducedMotion()) return clone;
    DestroingObject* burst = clone->GetComponent<DestroingObject>();
    if (burst)
        for (auto& renderer : burst->destroingObjectRenderers)
            if (renderer) renderer->color = color;
    clone->SetActive(true);
    if (burst)
        for (auto& piece : burst->destroingObjectRbs)
            if (piece) piece->AddExplosionForce(150, pos, 10, 0, ForceMode::Force);
    return clone;
}

SceneObject* EffectPools::HandOutScorePopup(Vec3 position, Rgba color, const std::string& value) {
    SceneObject* clone = NextInPool(scorePrefabs, countScor);
    if (!clone) return nullptr;
    clone->transform().SetPosition(position);
    if (ScoresFly* fly = clone->GetComponent<ScoresFly>()) {
        fly->color = color;
        if (fly->scoreText) fly->scoreText->text = value;
    }
    clone->SetActive(true);
    return clone;
}

SceneObject* EffectPools::GetFromPullscorePrefabs(Vec3 position, Rgba color, int value) {
    return HandOutScorePopup(position, color, "+ " + std::to_string(value));
}

SceneObject* EffectPools::GetFromPullscorePrefabsText(Vec3 position, Rgba color, const std::string& value) {
    return HandOutScorePopup(position, color, value);
}

}  // namespace tiltyard
