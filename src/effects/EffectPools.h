#pragma once
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"

namespace tiltyard {

// The arena's effect pools: debris bursts and score pop-ups, cloned once at set-up and handed
// out in turn, so a smash or a knock-out makes nothing new.
class EffectPools : public Cloneable<EffectPools, Behaviour>, public Singleton<EffectPools> {
public:
    int pullCount = 10;
    ObjectRef destroingObject;
    ObjectRef scorePrefab;
    std::vector<ObjectRef> destroingObjects;
    std::vector<ObjectRef> scorePrefabs;
    int countDest = 0;
    int countScor = 0;

    void OnCreate() override;

    // The one place debris is spawned: the next burst in turn, coloured and blown apart at pos.
    SceneObject* GetFromPullDestroingObjects(Vec3 pos, Rgba color);
    // The next score pop-up in turn, showing "+ value" or the given text.
    SceneObject* GetFromPullscorePrefabs(Vec3 position, Rgba color, int value);
    SceneObject* GetFromPullscorePrefabsText(Vec3 position, Rgba color, const std::string& value);

    void Refs(RefVisitor& v) override { VisitRefs(v, destroingObject, scorePrefab, destroingObjects, scorePrefabs); }

private:
    SceneObject* HandOutScorePopup(Vec3 position, Rgba color, const std::string& value);
};

}  // namespace tiltyard
