/*
 * Builds the arena's scenery from the borders, counts and colours in its tuning: ground, fence,
 * breakable props, chests, and an orchard behind the north fence. Small builders in the unnamed
 * namespace make single pieces out of simple meshes and boxes, and the public functions decide
 * where they go. Chest spots are worked out before the props, because the prop grid leaves out
 * cells near them and near the player's start. The scatter comes from Jitter, a hash of an index
 * and an axis number, so equal tuning gives an equal layout.
 */
#include "content/ArenaProps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "arena/ColliderCreator.h"
#include "arena/Destruct.h"
#include "content/ArenaScene.h"
#include "content/Palette.h"
#include "content/Shapes.h"

namespace tiltyard::content {
namespace {
using namespace palette;

constexpr float kFenceHeight = 1.5f;
constexpr float kFenceDepth = 1.0f;
constexpr float kPostSpacing = 4;
constexpr float kPropInset = 3;         // props keep clear of the fence
constexpr float kClearOfPlayer = 7;     // and of the player's starting point
constexpr float kClearOfChest = 3;
// Prop triggers reach well above the mesh so every mount's volume meets them.
constexpr Vec3 kPropReach{1.2f, 2, 1.2f};

// A fixed scatter, independent of the game's seeded random stream: the layout is the same
// every launch and building the scene draws nothing from the stream.
float Jitter(std::uint32_t cell, std::uint32_t axis) {
    // Unsigned multiplication wraps, so any cell number will do, and the remainder 0 to 9999 maps
    // to -1 up to 0.9998. Callers keep one axis per use (0 and 1 for a prop's place, 2 for its
    // turn, 3 to 5 for trees); sharing an axis would tie two values of the same index together.
    std::uint32_t h = cell * 2654435761u ^ (axis + 1) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h % 10000) / 10000.0f * 2 - 1;
}

SceneObject& Prop(SceneObject& parent, const char* name, Vec3 at, float turn) {
    // `at` is in scene coordinates while a child is placed relative to its parent, so the parent's
    // position is taken off first.
    SceneObject& prop = Child(parent, name, at - parent.transform().Position(), Quat::Euler(0, turn, 0));
    prop.tag = "Destruct";
    prop.AddComponent<Destruct>();
    // Centred at half its height, the trigger runs from the ground up to y = 2, twice as high as a
    // crate.
    AddBox(prop, kPropReach, {0, kPropReach.y / 2, 0}, true);
    return prop;
}

void Crate(SceneObject& parent, Vec3 at, float turn) {
    SceneObject& p = Prop(parent, "Crate", at, turn);
    AddMesh(p, MeshKind::Box, {1, 1, 1}, kWood, {0, 0.5f, 0});
    MeshChild(p, "CrateBand", MeshKind::Box, {1.04f, 0.12f, 1.04f}, kDarkWood, {0, 0.15f, 0});
    MeshChild(p, "CrateBand", MeshKind::Box, {1.04f, 0.12f, 1.04f}, kDarkWood, {0, 0.85f, 0});
}

void Barrel(SceneObject& parent, Vec3 at, float turn) {
    SceneObject& p = Prop(parent, "Barrel", at, turn);
    AddMesh(p, MeshKind::Cylinder, {0.8f, 0.5f, 0.8f}, kWood, {0, 0.5f, 0});
    MeshChild(p, "BarrelBand", MeshKind::Cylinder, {0.84f, 0.04f, 0.84f}, kBarrelBand, {0, 0.2f, 0});
    MeshChild(p, "BarrelBand", MeshKind::Cylinder, {0.84f, 0.04f, 0.84f}, kBarrelBand, {0, 0.8f, 0});
}

void Pot(SceneObject& parent, Vec3 at, float turn) {
    SceneObject& p = Prop(parent, "Pot", at, turn);
    AddMesh(p, MeshKind::Sphere, {0.8f, 0.75f, 0.8f}, kClay, {0, 0.4f, 0});
    MeshChild(p, "PotNeck", MeshKind::Cylinder, {0.4f, 0.08f, 0.4f}, Shade(kClay, 0.9f), {0, 0.82f, 0});
    MeshChild(p, "PotRim", MeshKind::Cylinder, {0.52f, 0.04f, 0.52f}, Shade(kClay, 1.1f), {0, 0.9f, 0});
}

void Chest(SceneObject& parent, Vec3 at, Rgba color, float turn) {
    SceneObject& chest = Child(parent, "Chest", at - parent.transform().Position(), Quat::Euler(0, turn, 0));
    chest.tag = "DestructChest";
    // The chest's debris takes the colour of this first renderer, on the collider's object.
    AddMesh(chest, MeshKind::Box, {1.3f, 0.8f, 0.9f}, color, {0, 0.4f, 0});
    AddBox(chest, {1.5f, 2, 1.1f}, {0, 1, 0}, true);
    MeshChild(chest, "ChestLid", MeshKind::Box, {1.36f, 0.3f, 0.96f}, Shade(color, 0.8f), {0, 0.95f, 0});
    MeshChild(chest, "ChestBand", MeshKind::Box, {0.14f, 1.12f, 0.98f}, kGold, {-0.45f, 0.56f, 0});
    MeshChild(chest, "ChestBand", MeshKind::Box, {0.14f, 1.12f, 0.98f}, kGold, {0.45f, 0.56f, 0});
    MeshChild(chest, "ChestLock", MeshKind::Box, {0.22f, 0.26f, 0.08f}, kGold, {0, 0.72f, 0.49f});
}

// One side of the fence, running along x or along z for `length`.
void FenceSide(Scene& scene, const char* name, Vec3 at, bool alongX, float length) {
    SceneObject& side = scene.CreateObject(name);
    side.tag = "Fance";
    side.transform().SetLocalPosition(at);
    // The collider is twice as high as the posts, 0 to 3 against 1.5, so something above the rails
    // but below 3 still meets it.
    const Vec3 span = alongX ? Vec3{length, kFenceHeight * 2, kFenceDepth} : Vec3{kFenceDepth, kFenceHeight * 2, length};
    AddBox(side, span, {0, kFenceHeight, 0});
    const Vec3 rail = alongX ? Vec3{length, 0.16f, 0.14f} : Vec3{0.14f, 0.16f, length};
    MeshChild(side, "FenceRail", MeshKind::Box, rail, kFencePaint, {0, 0.55f, 0});
    MeshChild(side, "FenceRail", MeshKind::Box, rail, kFencePaint, {0, 1.15f, 0});
    // Posts stand at both ends and at least kPostSpacing apart: a length of 30 gives 7 + 1 = 8
    // posts, 30 / 7 or about 4.3 apart. A side shorter than 4 gets a single post at its start,
    // where the max below prevents a division by zero.
    const int posts = static_cast<int>(length / kPostSpacing) + 1;
    for (int i = 0; i < posts; ++i) {
        const float offset = -length / 2 + length * static_cast<float>(i) / static_cast<float>(std::max(posts - 1, 1));
        const Vec3 p = alongX ? Vec3{offset, 0, 0} : Vec3{0, 0, offset};
        SceneObject& post = MeshChild(side, "FencePost", MeshKind::Box, {0.26f, kFenceHeight, 0.26f}, kWood, p);
        // Only the mesh is lifted by half its height; the post's object stays on the ground, so
        // the cap's height is measured from there.
        post.GetComponent<MeshRenderer>()->offset = {0, kFenceHeight / 2, 0};
        MeshChild(post, "FencePostCap", MeshKind::Cone, {0.34f, 0.22f, 0.34f}, kFencePaint, {0, kFenceHeight + 0.1f, 0});
    }
}

// Returns one spot per chest colour, in the same order, which BuildProps relies on when it pairs
// the two lists by index.
std::vector<Vec3> ChestSpots(const ArenaTuning& t) {
    const Vec3 lo = t.leftDownBorder, hi = t.rightUpBoarder;
    const float w = hi.x - lo.x, d = hi.z - lo.z;
    std::vector<Vec3> spots;
    const float at[4][2] = {{0.18f, 0.8f}, {0.82f, 0.8f}, {0.2f, 0.3f}, {0.8f, 0.3f}};
    for (std::size_t i = 0; i < t.chestColors.size(); ++i) {
        const auto& f = at[i % 4];
        // Integer division: chests 0 to 3 get no shift, and chest 4 reuses the first spot moved 4
        // units along x.
        const float shift = static_cast<float>(i / 4) * 4;
        spots.push_back({lo.x + w * f[0] + shift, 0, lo.z + d * f[1]});
    }
    return spots;
}

}  // namespace

void BuildGround(Scene& scene, const ArenaTuning& t) {
    const Vec3 centre = ArenaCentre(t);
    // Reaches one unit past the fence's outer face on each side: an arena 40 wide gives 40 + 2 + 2
    // = 44, and a plane scale of 4.4.
    const float w = t.rightUpBoarder.x - t.leftDownBorder.x + 2 * kFenceDepth + 2;
    const float d = t.rightUpBoarder.z - t.leftDownBorder.z + 2 * kFenceDepth + 2;

    SceneObject& ground = scene.CreateObject("Ground");
    ground.tag = "Ground";
    ground.transform().SetLocalPosition(centre);
    AddMesh(ground, MeshKind::Plane, {w / 10, 1, d / 10}, kGrass);
    ground.AddComponent<Collider>().shape = ColliderShape::Plane;

    SceneObject& meadow = scene.CreateObject("Meadow");
    // Slightly lower than the ground, so the two planes don't lie at the same height and flicker
    // where they overlap.
    meadow.transform().SetLocalPosition(centre + Vec3{0, -0.02f, 0});
    AddMesh(meadow, MeshKind::Plane, {40, 1, 40}, kMeadow).castShadows = false;
}

void BuildFence(Scene& scene, const ArenaTuning& t) {
    const Vec3 lo = t.leftDownBorder, hi = t.rightUpBoarder;
    const Vec3 centre = ArenaCentre(t);
    const float half = kFenceDepth / 2;
    // The south and north sides are longer by a fence depth at each end to close the corners, and
    // the west and east sides fit between them. In an arena 40 by 60 they are 42 and 60 long.
    const float w = hi.x - lo.x + 2 * kFenceDepth, d = hi.z - lo.z;
    FenceSide(scene, "FenceSouth", {centre.x, 0, lo.z - half}, true, w);
    FenceSide(scene, "FenceNorth", {centre.x, 0, hi.z + half}, true, w);
    FenceSide(scene, "FenceWest", {lo.x - half, 0, centre.z}, false, d);
    FenceSide(scene, "FenceEast", {hi.x + half, 0, centre.z}, false, d);
}

std::vector<Vec3> BuildProps(Scene& scene, const ArenaTuning& t) {
    SceneObject& props = scene.CreateObject("Props");
    SceneObject& chests = scene.CreateObject("Chests");
    const std::vector<Vec3> chestSpots = ChestSpots(t);
    for (std::size_t i = 0; i < chestSpots.size(); ++i) Chest(chests, chestSpots[i], t.chestColors[i], static_cast<float>(i) * 35);

    const Vec3 lo = t.leftDownBorder + Vec3{kPropInset, 0, kPropInset};
    const Vec3 hi = t.rightUpBoarder - Vec3{kPropInset, 0, kPropInset};
    // At least 1, so borders closer together than the two insets still give a usable ratio and
    // cell size.
    const float w = std::max(hi.x - lo.x, 1.0f), d = std::max(hi.z - lo.z, 1.0f);
    // Flattened to y = 0 like the prop and chest spots, so the clearances below are distances
    // along the ground.
    const Vec3 start{t.playerStart.x, 0, t.playerStart.z};

    // Enough cells for the props after the ones near the player and the chests are left out.
    std::vector<Vec3> spots;
    // Each try asks for one more cell and starts the list afresh. With 50 props on a square area
    // the first try wants 60 cells and gets 8 columns by 8 rows. After 64 tries the spots found
    // are used even if too few; a count of zero or less skips the loop and places nothing.
    for (int extra = 0; static_cast<int>(spots.size()) < t.propCount && extra < 64; ++extra) {
        const int wanted = t.propCount + t.propCount / 5 + extra;
        const int cols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(wanted) * w / d))));
        const int rows = std::max(1, (wanted + cols - 1) / cols);
        const float cw = w / static_cast<float>(cols), cd = d / static_cast<float>(rows);
        spots.clear();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const auto cell = static_cast<std::uint32_t>(r * cols + c);
                // A prop moves at most 0.35 of a cell from the cell's centre, so it stays inside
                // its cell and neighbours in a row keep at least 0.3 of a cell width between their
                // centres.
                const Vec3 p{lo.x + cw * (static_cast<float>(c) + 0.5f + 0.35f * Jitter(cell, 0)), 0,
                             lo.z + cd * (static_cast<float>(r) + 0.5f + 0.35f * Jitter(cell, 1))};
                if (Distance(p, start) < kClearOfPlayer) continue;
                if (std::any_of(chestSpots.begin(), chestSpots.end(), [&p](Vec3 s) { return Distance(p, s) < kClearOfChest; }))
                    continue;
                spots.push_back(p);
            }
    }
    // Thin out evenly to the wanted count, so the props still cover the whole arena.
    std::vector<Vec3> placed;
    const std::size_t n = std::min(spots.size(), static_cast<std::size_t>(std::max(t.propCount, 0)));
    // Since n is never more than the number of spots, the indices are distinct and in range: 10
    // spots thinned to 4 give 0, 2, 5 and 7. Taking the first n instead would leave the far rows
    // bare.
    for (std::size_t i = 0; i < n; ++i) placed.push_back(spots[i * spots.size() / n]);

    for (std::size_t i = 0; i < placed.size(); ++i) {
        const float turn = 180 * Jitter(static_cast<std::uint32_t>(i), 2);
        // The kinds take turns along the list, so their numbers differ by one at most.
        switch (i % 3) {
            case 0: Crate(props, placed[i], turn); break;
            case 1: Barrel(props, placed[i], turn); break;
            default: Pot(props, placed[i], turn); break;
        }
    }
    return placed;
}

void BuildDecorations(Scene& scene, const ArenaTuning& t) {
    const Vec3 lo = t.leftDownBorder, hi = t.rightUpBoarder;
    SceneObject& orchard = scene.CreateObject("Orchard");
    orchard.transform().SetLocalPosition({(lo.x + hi.x) / 2, 0, hi.z + 7});
    orchard.AddComponent<ColliderCreator>();

    const float w = hi.x - lo.x;
    SceneObject& lawn = Child(orchard, "OrchardLawn", {0, 0.01f, 0});
    lawn.tag = "Ground";
    // The box is centred at 0.01 and 0.02 thick, so its underside rests at y = 0 and its top lies
    // just above the ground plane.
    AddMesh(lawn, MeshKind::Box, {w + 10, 0.02f, 9}, Shade(kMeadow, 1.08f));

    const int trees = 14;
    for (int i = 0; i < trees; ++i) {
        // Each tree has an equal slot along the fence and strays up to 2 units from its middle:
        // with w = 42 the slots are 3 wide and the first tree is near -19.5.
        const float x = -w / 2 + w * (static_cast<float>(i) + 0.5f) / trees + 2 * Jitter(static_cast<std::uint32_t>(i), 3);
        const float z = 2.5f * Jitter(static_cast<std::uint32_t>(i), 4);
        const float size = 1 + 0.25f * Jitter(static_cast<std::uint32_t>(i), 5);
        SceneObject& tree = Child(orchard, "Tree", {x, 0, z});
        AddMesh(tree, MeshKind::Cylinder, {0.5f * size, 1.2f * size, 0.5f * size}, kDarkWood, {0, 1.2f * size, 0});
        MeshChild(tree, "Canopy", MeshKind::Sphere, {3 * size, 2.6f * size, 3 * size}, i % 2 ? kLeaf : Shade(kLeaf, 1.15f),
                  {0, 3.4f * size, 0});
        // Trees 0, 3, 6, 9 and 12 get a bale, turned 90 degrees about z so the cylinder lies on
        // its side.
        if (i % 3 == 0)
            MeshChild(tree, "HayBale", MeshKind::Cylinder, {1.2f, 0.5f, 1.2f}, kHay, {2.2f, 0.5f, 1.5f}, Quat::Euler(0, 0, 90));
    }
}

}  // namespace tiltyard::content
