/*
 * Builds a jointed figure of nested scene objects from one table and hands back pointers to its
 * parts, so that a caller can switch the whole figure between kinematic and simulated, or trigger
 * and solid, in one call. A table row becomes an object with a body and a capsule, and a row with
 * a parent bone also gets a joint to that bone's body. The scene creates the objects; the returned
 * struct holds plain pointers, usable only while those objects exist.
 */
#pragma once
// A ten-body ragdoll (capsules, five cone-twist and four hinge joints), nested the way a rider
// template nests its bones; shared by the physics tests and the physics benchmark.
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace tiltyard::test {

struct Ragdoll {
    SceneObject* root = nullptr;  // carries no body
    // Bones, bodies and colliders run parallel in table order: index 4 is the left forearm in all
    // three.
    std::vector<SceneObject*> bones;
    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> colliders;
    // One shorter than the others, since the pelvis has no joint: joints[i] belongs to bones[i +
    // 1].
    std::vector<Joint*> joints;

    void SetKinematic(bool kinematic) {
        for (Rigidbody* b : bodies) b->SetKinematic(kinematic);
    }
    void SetTriggers(bool trigger) {
        for (Collider* c : colliders) c->SetTrigger(trigger);
    }
};

inline Ragdoll BuildRagdoll(Scene& scene, SceneObject* parent, Vec3 position, bool kinematic) {
    Ragdoll r;
    r.root = &scene.CreateObject("Ragdoll", parent);
    r.root->transform().SetLocalPosition(position);
    struct Bone {
        const char* name;
        int parent;  // index into the bones so far; -1: the ragdoll root
        Vec3 at;     // local to the parent bone
        int axis;    // capsule axis
        Vec3 centre;
        float radius, height;
        JointKind joint;
        Vec3 jointAxis;
    };
    // A parent must stand above its children, because its index is looked up among the bones
    // already built. Positions add up along the chain: ForearmL sits at x -0.22 - 0.32 = -0.54 and
    // y 1.0 + 0.45 = 1.45 from the root.
    const Bone layout[] = {
        {"Pelvis", -1, {0, 1.0f, 0}, 1, {0, 0.25f, 0}, 0.15f, 0.6f, JointKind::ConeTwist, {}},
        {"Head", 0, {0, 0.6f, 0}, 1, {0, 0.15f, 0}, 0.12f, 0.3f, JointKind::ConeTwist, {0, 1, 0}},
        {"UpperArmL", 0, {-0.22f, 0.45f, 0}, 0, {-0.15f, 0, 0}, 0.06f, 0.3f, JointKind::ConeTwist, {-1, 0, 0}},
        {"UpperArmR", 0, {0.22f, 0.45f, 0}, 0, {0.15f, 0, 0}, 0.06f, 0.3f, JointKind::ConeTwist, {1, 0, 0}},
        {"ForearmL", 2, {-0.32f, 0, 0}, 0, {-0.14f, 0, 0}, 0.05f, 0.28f, JointKind::Hinge, {0, 0, 1}},
        {"ForearmR", 3, {0.32f, 0, 0}, 0, {0.14f, 0, 0}, 0.05f, 0.28f, JointKind::Hinge, {0, 0, 1}},
        {"ThighL", 0, {-0.1f, -0.05f, 0}, 1, {0, -0.22f, 0}, 0.07f, 0.45f, JointKind::ConeTwist, {0, -1, 0}},
        {"ThighR", 0, {0.1f, -0.05f, 0}, 1, {0, -0.22f, 0}, 0.07f, 0.45f, JointKind::ConeTwist, {0, -1, 0}},
        {"ShinL", 6, {0, -0.47f, 0}, 1, {0, -0.2f, 0}, 0.06f, 0.4f, JointKind::Hinge, {1, 0, 0}},
        {"ShinR", 7, {0, -0.47f, 0}, 1, {0, -0.2f, 0}, 0.06f, 0.4f, JointKind::Hinge, {1, 0, 0}},
    };
    for (const Bone& b : layout) {
        SceneObject& bone = scene.CreateObject(b.name, b.parent < 0 ? r.root : r.bones[b.parent]);
        bone.transform().SetLocalPosition(b.at);
        Rigidbody& body = bone.AddComponent<Rigidbody>();
        body.mass = b.parent < 0 ? 4.0f : 1.0f;
        body.SetKinematic(kinematic);
        Collider& capsule = bone.AddComponent<Collider>();
        capsule.shape = ColliderShape::Capsule;
        capsule.axis = b.axis;
        capsule.center = b.centre;
        capsule.radius = b.radius;
        capsule.height = b.height;
        // The pelvis row's joint kind is never read.
        if (b.parent >= 0) {
            Joint& joint = bone.AddComponent<Joint>();
            joint.kind = b.joint;
            joint.axis = b.jointAxis;
            joint.connectedBody = r.bodies[b.parent];
            r.joints.push_back(&joint);
        }
        r.bones.push_back(&bone);
        r.bodies.push_back(&body);
        r.colliders.push_back(&capsule);
    }
    return r;
}

}  // namespace tiltyard::test
