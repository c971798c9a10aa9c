#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Ref.h"

namespace tiltyard {

// Turns the meshes of a decoration group into smashable trigger props tagged "Destuct".
class ColliderCreator : public Cloneable<ColliderCreator, Behaviour> {
public:
    std::vector<ObjectRef> listPrefabs;

    void OnCreate() override;
    void Refs(RefVisitor& v) override { VisitRefs(v, listPrefabs); }
};

}  // namespace tiltyard
