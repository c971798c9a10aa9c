#include "content/RiderTemplates.h"

#include <algorithm>
#include <cmath>

#include "content/RiderLooks.h"

#include "effects/InitialLabel.h"

#include "arena/ChikenCollision.h"
#include "arena/EnemyCollision.h"
#include "arena/EnemyMain.h"
#include "arena/StopAnim.h"
#include "content/Palette.h"
#include "content/RiderAnimations.h"
#include "content/Shapes.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Sprite.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/TextLabel.h"
#include "effects/RotateToCamera.h"

namespace tiltyard::content {
namespace {
using namespace palette;

constexpr float kMountMass = 5;

// One ragdoll bone: a body, a capsule along its local y hanging below its pivot, and a mesh.
struct Bone {
    SceneObject* object = nullptr;
    Rigidbody* body = nullptr;
};

Bone AddBone(SceneObject& parent, const char* name, Vec3 at, Quat rest, float mass, float radius, float length, Rgba color) {
    SceneObject& o = Child(parent, name, at, rest);
    // No mass: a limb's lower half, held at its bend as a part of the upper half's body.
    Rigidbody* rb = mass > 0 ? &AddBody(o, mass, true) : nullptr;
    const Vec3 middle{0, -length / 2, 0};
    AddCapsule(o, radius, length, 1, middle);
    AddMesh(o, MeshKind::Capsule, {radius * 2, length / 2, radius * 2}, color, middle);
    return {&o, rb};
}

Joint& Join(SceneObject& child, Rigidbody& parentBody, JointKind kind, Vec3 anchor) {
    Joint& j = child.AddComponent<Joint>();
    j.kind = kind;
    j.connectedBody = &parentBody;
    j.anchor = anchor;
    return j;
}

void Cone(Joint& j, float swing, float twist) {
    j.axis = Vec3::Up();
    j.swingLimit = swing;
    j.twistLimit = twist;
}


struct Mount {
    MountRig rig;
    SceneObject* saddleTop = nullptr;  // the torso, where the rider sits
};

Mount BuildMount(SceneObject& root, const RiderLook& look) {
    const Coat coat = CoatOf(look);
    const Rgba feathers = coat.feathers;
    Mount m;

    SceneObject& torso = Child(root, "Torso", {0, 0.35f, 0});
    AddMesh(torso, MeshKind::Sphere, {1.3f, 1.1f, 1.7f}, feathers);
    MeshChild(torso, "WingLeft", MeshKind::Sphere, {0.22f, 0.62f, 1.0f}, coat.wings, {-0.64f, 0.05f, -0.05f},
              Quat::Euler(0, 0, -10));
    MeshChild(torso, "WingRight", MeshKind::Sphere, {0.22f, 0.62f, 1.0f}, coat.wings, {0.64f, 0.05f, -0.05f},
              Quat::Euler(0, 0, 10));
    // A pattern sits on the torso's skin: meshes only, nothing that collides.
    if (coat.kind == CoatPattern::Speckled) {
        // On the torso's skin (an ellipsoid of half-sizes 0.65, 0.55, 0.85), both flanks.
        const float spots[][2] = {{0.1f, 0.45f}, {-0.2f, 0.15f}, {0.15f, -0.2f}, {-0.15f, -0.5f}, {0.25f, 0.0f}, {-0.3f, 0.45f}};
        for (const float side : {-1.0f, 1.0f})
            for (const auto& p : spots) {
                const float y = p[0], z = p[1];
                const float x = 0.65f * std::sqrt(std::max(0.0f, 1 - (y / 0.55f) * (y / 0.55f) - (z / 0.85f) * (z / 0.85f)));
                MeshChild(torso, "Speckle", MeshKind::Sphere, {0.2f, 0.2f, 0.2f}, coat.pattern, {side * x, y, z});
            }
    } else if (coat.kind == CoatPattern::Barred) {
        for (const float z : {-0.5f, -0.1f, 0.3f})
            MeshChild(torso, "Bar", MeshKind::Box, {1.34f, 0.7f, 0.12f}, coat.pattern, {0, -0.05f, z});
    }
    // The rider's colour on the mount: a caparison over the back and a fan of tail feathers.
    MeshChild(torso, "Caparison", MeshKind::Box, {1.36f, 0.34f, 0.72f}, look.nameColor, {0, 0.36f, -0.05f});
    MeshChild(torso, "Saddle", MeshKind::Box, {0.9f, 0.12f, 0.85f}, kDarkWood, {0, 0.56f, -0.05f});
    const float fan[3] = {-22, 0, 22};
    for (int i = 0; i < 3; ++i)
        MeshChild(torso, "TailFeather", MeshKind::Box, {0.14f, 0.75f, 0.3f}, i == 1 ? look.nameColor : Shade(look.nameColor, 0.8f),
                  {fan[i] * 0.012f, 0.5f, -0.8f}, Quat::Euler(-28, 0, fan[i]));

    MeshChild(torso, "Neck", MeshKind::Cylinder, {0.42f, 0.22f, 0.42f}, feathers, {0, 0.45f, 0.62f}, Quat::Euler(25, 0, 0));
    SceneObject& head = Child(torso, "ChickenHead", {0, 0.95f, 0.8f});
    AddMesh(head, MeshKind::Sphere, {0.62f, 0.62f, 0.62f}, feathers);
    MeshChild(head, "Beak", MeshKind::Cone, {0.22f, 0.32f, 0.22f}, kBeak, {0, -0.02f, 0.38f}, Quat::Euler(90, 0, 0));
    MeshChild(head, "Wattle", MeshKind::Sphere, {0.12f, 0.22f, 0.12f}, kComb, {0, -0.28f, 0.24f});
    MeshChild(head, "EyeLeft", MeshKind::Sphere, {0.1f, 0.1f, 0.1f}, kEye, {-0.26f, 0.08f, 0.17f});
    MeshChild(head, "EyeRight", MeshKind::Sphere, {0.1f, 0.1f, 0.1f}, kEye, {0.26f, 0.08f, 0.17f});
    const float comb[3][2] = {{-0.12f, 0.18f}, {0.04f, 0.26f}, {0.2f, 0.2f}};
    for (const auto& c : comb) MeshChild(head, "Comb", MeshKind::Box, {0.1f, c[1], 0.15f}, kComb, {0, 0.3f + c[1] / 2, c[0]});

    auto leg = [&root](const char* name, float x) -> SceneObject* {
        SceneObject& hip = Child(root, name, {x, -0.2f, 0.05f});
        AddMesh(hip, MeshKind::Cylinder, {0.14f, 0.34f, 0.14f}, kBeak, {0, -0.34f, 0});
        MeshChild(hip, "Foot", MeshKind::Box, {0.34f, 0.08f, 0.46f}, kBeak, {0, -0.72f, 0.1f});
        return &hip;
    };
    m.rig = {&torso, &head, leg("LegLeft", -0.3f), leg("LegRight", 0.3f)};
    m.saddleTop = &torso;
    return m;
}

}  // namespace

MountRig BuildMountModel(SceneObject& root, const RiderLook& look) { return BuildMount(root, look).rig; }

namespace {

struct Body {
    SceneObject* pelvis = nullptr;
    Collider* lance = nullptr;
    BodyRig rig;
};

void SetLayerOfTree(SceneObject& top, int layer) {
    top.layer = layer;
    for (ObjectId child : top.transform().Children())
        if (SceneObject* o = SceneObject::Resolve(child)) SetLayerOfTree(*o, layer);
}

Body BuildBody(SceneObject& seat, const RiderLook& look) {
    Body b;
    const Rgba tunic = look.nameColor;
    const Rgba sleeve = Shade(look.nameColor, 0.85f);

    // Thrown, the torso is one body from the hips to the helmet (chest and head are parts of the
    // pelvis's body, still turned by the riding clips), with the limbs jointed to it. Its mass
    // keeps the throw's speed close to that of a jointed spine and neck.
    SceneObject& pelvis = Child(seat, "Rider", {0, 0.78f, -0.05f});
    Rigidbody& torso = AddBody(pelvis, 3, true);
    AddCapsule(pelvis, 0.16f, 0.5f, 0);
    AddMesh(pelvis, MeshKind::Box, {0.5f, 0.28f, 0.32f}, kTrousers);
    b.pelvis = &pelvis;

    SceneObject& chest = Child(pelvis, "Chest", {0, 0.42f, 0});
    AddCapsule(chest, 0.24f, 0.66f, 1);
    AddMesh(chest, MeshKind::Capsule, {0.5f, 0.33f, 0.36f}, tunic);
    MeshChild(chest, "Belt", MeshKind::Box, {0.52f, 0.08f, 0.38f}, kDarkWood, {0, -0.24f, 0});

    SceneObject& head = Child(chest, "Head", {0, 0.55f, 0});
    AddCapsule(head, 0.2f, 0.4f, 1);
    AddMesh(head, MeshKind::Sphere, {0.4f, 0.4f, 0.4f}, kSkin);
    MeshChild(head, "Helmet", MeshKind::Cylinder, {0.44f, 0.12f, 0.44f}, kSteel, {0, 0.1f, 0});
    MeshChild(head, "Visor", MeshKind::Box, {0.3f, 0.05f, 0.06f}, kEye, {0, 0.04f, 0.21f});
    MeshChild(head, "Plume", MeshKind::Sphere, {0.12f, 0.32f, 0.36f}, tunic, {0, 0.34f, -0.05f});

    // A thrown rider flails at the shoulders and hips; elbows and knees keep the bend they had
    // in the saddle: four joints in all for the solver while it flies.
    auto arm = [&](const char* upperName, const char* lowerName, float side, Quat upperRest, Quat lowerRest) {
        Bone upper = AddBone(chest, upperName, {0.32f * side, 0.22f, 0}, upperRest, 1.8f, 0.08f, 0.4f, sleeve);
        Cone(Join(*upper.object, torso, JointKind::ConeTwist, {}), 60, 30);
        AddBone(*upper.object, lowerName, {0, -0.4f, 0}, lowerRest, 0, 0.07f, 0.36f, kSkin);
        return upper.object;
    };
    SceneObject* leftArm = arm("UpperArmLeft", "LowerArmLeft", -1, Quat::Euler(-25, 0, -12), Quat::Euler(-45, 0, 0));
    SceneObject* rightArm = arm("UpperArmRight", "LowerArmRight", 1, Quat::Euler(-40, 0, 0), Quat::Euler(-50, 0, 0));

    auto leg = [&](const char* upperName, const char* lowerName, float side) {
        Bone upper = AddBone(pelvis, upperName, {0.16f * side, -0.05f, 0.02f}, Quat::Euler(-60, 0, 35 * side), 3.5f, 0.09f, 0.44f, kTrousers);
        Cone(Join(*upper.object, torso, JointKind::ConeTwist, {}), 50, 20);
        AddBone(*upper.object, lowerName, {0, -0.44f, 0}, Quat::Euler(80, 0, 0), 0, 0.08f, 0.44f, kBoots);
    };
    leg("UpperLegLeft", "LowerLegLeft", -1);
    leg("UpperLegRight", "LowerLegRight", 1);

    // Held tip up while riding; the strike clip turns the grip down to level.
    SceneObject& grip = Child(chest, "LanceGrip", {0.38f, -0.08f, 0.25f}, Quat::Euler(-30, 0, 0));
    // The lance's own y runs along the grip's forward, so scaling it up lengthens it forward.
    SceneObject& lance = Child(grip, "Lance", {}, Quat::Euler(90, 0, 0));
    lance.tag = "Weapon";
    AddBody(lance, 2, true);
    const float length = RiderMeasures::kLanceReach + RiderMeasures::kLanceButt;
    const Vec3 middle{0, (RiderMeasures::kLanceReach - RiderMeasures::kLanceButt) / 2, 0};
    b.lance = &AddCapsule(lance, RiderMeasures::kLanceRadius, length, 1, middle);
    AddMesh(lance, MeshKind::Cylinder, {0.1f, length / 2, 0.1f}, LanceColourOf(look), middle);
    Rgba pennant, pennantStripe;
    if (PennantOf(look, pennant, pennantStripe)) {
        // A flag below the tip, flying back from the shaft: a mesh only, so the lance's reach
        // and hit stay those of every lance.
        const float at = RiderMeasures::kLanceReach - 0.7f;
        MeshChild(lance, "Pennant", MeshKind::Box, {0.03f, 0.5f, 0.42f}, pennant, {0, at, -0.26f});
        MeshChild(lance, "PennantStripe", MeshKind::Box, {0.035f, 0.16f, 0.42f}, pennantStripe, {0, at, -0.26f});
    }
    MeshChild(lance, "Vamplate", MeshKind::Cone, {0.42f, 0.35f, 0.42f}, kSteel, {0, 0.12f, 0});
    SceneObject& tip = MeshChild(lance, "LanceTip", MeshKind::Cone, {0.2f, 0.45f, 0.2f}, kSteel, {0, RiderMeasures::kLanceReach + 0.1f, 0});
    ParticleEffect& sparkle = tip.AddComponent<ParticleEffect>();
    sparkle.kind = ParticleKind::Sparkle;
    sparkle.startColor = look.nameColor;
    sparkle.rate = 40;

    b.rig = {&chest, &head, leftArm, rightArm, &grip};
    return b;
}

}  // namespace

void ArenaLayers(PhysicsWorld& world) {
    for (int other : {kRagdollLayer, kLanceLayer, kMountLayer}) world.IgnoreLayerCollision(kRagdollLayer, other);
}

EnemyMain& BuildRider(Scene& scene, const RiderLook& look, bool asTemplate, Vec3 position, Quat rotation) {
    SceneObject& root = asTemplate ? scene.CreateTemplate(look.name) : scene.CreateObject(look.name);
    root.tag = look.isThisPlayer ? "Player" : "Enemy";
    root.transform().SetLocalPosition(position);
    root.transform().SetLocalRotation(rotation);

    EnemyMain& rider = root.AddComponent<EnemyMain>();
    AddBody(root, kMountMass, true);
    LineRenderer& aim = root.AddComponent<LineRenderer>();
    aim.color = look.nameColor;
    aim.width = 0.25f;
    aim.SetEnabled(false);

    // The mount's own volume: props, chests and the fence are told by what it touches.
    SceneObject& volume = Child(root, "ChickenBody", {0, 0.35f, 0});
    volume.tag = "Enemy";
    AddBox(volume, {1.4f, 1.3f, 1.9f}, {}, true);
    volume.AddComponent<ChikenCollision>();

    const Mount mount = BuildMount(root, look);
    Animator& mountAnimation = AddMountAnimator(root, mount.rig);

    const Body body = BuildBody(*mount.saddleTop, look);
    SetLayerOfTree(root, kMountLayer);
    SetLayerOfTree(*body.pelvis, kRagdollLayer);
    SetLayerOfTree(body.lance->Object(), kLanceLayer);
    Animator& bodyAnimation = AddBodyAnimator(*body.pelvis, body.rig);
    body.pelvis->AddComponent<StopAnim>();

    SceneObject& hit = Child(root, "HitVolume", {0, 0.8f, 0});
    Collider& hitVolume = AddBox(hit, {1.5f, 2.6f, 2.0f}, {}, true);
    hit.AddComponent<EnemyCollision>();

    SceneObject& holder = Child(root, "NameHolder", {0, RiderMeasures::kLabelHeight, 0});
    holder.AddComponent<RotateToCamera>();
    SceneObject& label = Child(holder, "NameText");
    TextLabel& name = label.AddComponent<TextLabel>();
    name.inWorld = true;
    name.fontSize = 55;
    name.color = look.nameColor;

    // Flat on the ground; its diameter is the attack range, so it grows with range upgrades.
    SceneObject& ring = Child(root, "RangeRing", {0, RiderMeasures::kRingLift, 0}, Quat::Euler(90, 0, 0));
    Sprite& circle = ring.AddComponent<Sprite>();
    circle.kind = SpriteKind::Ring;
    circle.size = look.distanceTargeting * 2;
    circle.color = look.nameColor;
    // The rider's initial on the ring's near rim: rings tell riders apart without colour too.
    SceneObject& initial = Child(ring, "RingInitial", {0, -look.distanceTargeting, 0});
    TextLabel& letter = initial.AddComponent<TextLabel>();
    letter.inWorld = true;
    letter.fontSize = 70;
    letter.color = look.nameColor;
    initial.AddComponent<InitialLabel>().source = &name;

    rider.isThisPlayer = look.isThisPlayer;
    rider.player = body.pelvis;
    rider.chicken = &root;
    rider.mainCollider = &hitVolume;
    rider.playerAnimator = &bodyAnimation;
    rider.horseAnimator = &mountAnimation;
    rider.sword = body.lance;
    rider.nameText = &name;
    rider.speed = look.speed;
    rider.nameColor = look.nameColor.WithAlpha(1);
    rider.circleParrent = &ring;
    rider.distanceTargeting = look.distanceTargeting;
    return rider;
}

}  // namespace tiltyard::content
