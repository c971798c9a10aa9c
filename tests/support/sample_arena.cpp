/*
 * Fills a draw list with one fixed arena picture: camera, floor, fence, scattered props, a ring of
 * riders and a screen overlay. BuildSampleArena empties the list and then only appends, sending
 * the solid shapes other than the floor through Add and each rider through AddRider, which
 * assembles it from primitives. Sprites, lines, emitters, texts and overlay entries are pushed
 * directly. Nothing is kept between calls and no random source is used, so the same options give
 * the same content; time only moves the riders, with what is attached to them, and the floating
 * score text.
 */
#include "support/sample_arena.h"

#include <cmath>
#include <string>

#include "core/Math.h"

namespace tiltyard::render {
namespace {

constexpr float kPi = 3.14159265358979323846f;

void Add(DrawList& out, Primitive p, Vec3 position, Quat rotation, Vec3 scale, Rgba colour, bool casts = true) {
    MeshInstance m;
    m.primitive = p;
    m.world = WorldMatrix::Compose(position, rotation, scale);
    m.colour = colour;
    m.castShadows = casts;
    out.meshes.push_back(m);
}

// About fifteen primitives: mount body, neck, head, four legs, tail; rider body, head, helmet
// crest; lance, its grip and tip; shield.
void AddRider(DrawList& out, Vec3 at, float headingDegrees, Rgba team) {
    const Quat heading = Quat::AxisAngle(Vec3::Up(), headingDegrees);
    // Offsets are in the rider's own frame: ground at y = 0, front along +z, lance side at +x. The
    // heading turns the offset before the rider's position is added, so parts stay together at any
    // heading.
    auto local = [&](Vec3 offset) { return at + heading * offset; };
    const Rgba coat{0.55f, 0.36f, 0.22f}, dark{0.25f, 0.18f, 0.14f}, skin{0.98f, 0.8f, 0.65f}, metal{0.8f, 0.82f, 0.86f};
    // In heading * tilt the tilt applies first, in the rider's frame, and the heading then turns
    // the result. Swapping the two would tilt every rider about the same world axis.
    Add(out, Primitive::Capsule, local({0, 1.1f, 0}), heading * Quat::AxisAngle(Vec3::Right(), 90), {0.7f, 0.8f, 0.7f}, coat);
    Add(out, Primitive::Box, local({0, 1.6f, 0.9f}), heading * Quat::AxisAngle(Vec3::Right(), -35), {0.35f, 0.8f, 0.4f}, coat);
    Add(out, Primitive::Box, local({0, 1.95f, 1.25f}), heading, {0.35f, 0.35f, 0.6f}, coat);
    for (int leg = 0; leg < 4; ++leg) {
        // Legs 0 and 1 are the front pair and 2 and 3 the rear; odd ones stand at +x.
        const float x = (leg % 2) ? 0.25f : -0.25f, z = leg < 2 ? 0.55f : -0.55f;
        Add(out, Primitive::Cylinder, local({x, 0.45f, z}), heading, {0.18f, 0.45f, 0.18f}, dark);
    }
    Add(out, Primitive::Cone, local({0, 1.15f, -0.95f}), heading * Quat::AxisAngle(Vec3::Right(), -120), {0.2f, 0.5f, 0.2f}, dark);
    Add(out, Primitive::Capsule, local({0, 2.05f, -0.1f}), heading, {0.45f, 0.4f, 0.35f}, team);
    Add(out, Primitive::Sphere, local({0, 2.7f, -0.1f}), heading, {0.4f, 0.4f, 0.4f}, skin);
    Add(out, Primitive::Wedge, local({0, 2.95f, -0.1f}), heading, {0.1f, 0.25f, 0.35f}, team);
    Add(out, Primitive::Cylinder, local({0.4f, 2.0f, 1.1f}), heading * Quat::AxisAngle(Vec3::Right(), 80), {0.09f, 1.6f, 0.09f}, metal);
    // The tip sits on the lance's axis. An 80 degree tilt points that axis along about (0, 0.17,
    // 0.98), and 1.6 units along it from the shaft's centre (2.0, 1.1) in y and z gives (2.28,
    // 2.7). Changing the lance's tilt or length means recomputing this offset.
    Add(out, Primitive::Cone, local({0.4f, 2.28f, 2.7f}), heading * Quat::AxisAngle(Vec3::Right(), 80), {0.22f, 0.4f, 0.22f}, team);
    Add(out, Primitive::Box, local({0.4f, 1.97f, 0.2f}), heading, {0.15f, 0.15f, 0.3f}, dark);
    Add(out, Primitive::Box, local({-0.45f, 2.0f, 0.0f}), heading, {0.08f, 0.6f, 0.5f}, team);
}

}  // namespace

void BuildSampleArena(const SampleArenaOptions& options, DrawList& out) {
    out.Clear();
    const float half = options.arenaHalfSize;
    // The camera backs off in proportion to the arena. With a half size of 30 it stands at (0, 33,
    // -43.5), where the centre lies about 37 degrees below the horizontal, close to the 35 degree
    // pitch. The clip distances do not scale.
    out.camera.position = {0, half * 1.1f, -half * 1.45f};
    out.camera.rotation = Quat::AxisAngle(Vec3::Right(), 35);
    out.camera.verticalFovDegrees = 50;
    out.camera.nearClip = 0.5f;
    out.camera.farClip = 400;

    // Floor, with a lighter grass square inside the fence.
    MeshInstance floor;
    floor.primitive = Primitive::Plane;
    floor.world = WorldMatrix::Compose({0, 0, 0}, Quat::Identity(), {half * 0.5f, 1, half * 0.5f});
    floor.colour = {0.4f, 0.68f, 0.28f};
    floor.castShadows = false;
    out.meshes.push_back(floor);
    floor.world = WorldMatrix::Compose({0, 0, 0}, Quat::Identity(), {half * 0.2f, 1, half * 0.2f});
    floor.colour = {0.46f, 0.74f, 0.32f};
    floor.world.m[13] = -0.02f;
    out.meshes.push_back(floor);

    // Fence: posts and rails on all four sides.
    const Rgba wood{0.78f, 0.55f, 0.32f}, rail{0.92f, 0.9f, 0.85f};
    // Posts stand 3 units apart and the cast drops the remainder: a half size of 30 gives i from
    // -10 to 10, so 21 posts a side, while 31 gives the same posts under a slightly longer rail.
    const int posts = static_cast<int>(half / 3);
    for (int side = 0; side < 4; ++side) {
        const Quat turn = Quat::AxisAngle(Vec3::Up(), side * 90.0f);
        for (int i = -posts; i <= posts; ++i)
            Add(out, Primitive::Box, turn * Vec3(i * 3.0f, 0.6f, half), turn, {0.3f, 1.2f, 0.3f}, wood);
        Add(out, Primitive::Box, turn * Vec3(0, 0.9f, half), turn, {half * 2, 0.15f, 0.12f}, rail);
    }

    // Props: barrels, hay bales, cones and tents scattered deterministically.
    for (int i = 0; i < options.props; ++i) {
        // Each prop turns about 137.5 degrees on from the last, which spreads them round the
        // centre without lining up in spokes.
        const float a = static_cast<float>(i) * 2.39996f;
        // The fractional part keeps the radius between 0.35 and 0.95 of the half size, inside the
        // fence. For a half size of 30, prop 0 lands at 10.5 and prop 1 at about 21.6.
        const float r = half * (0.35f + 0.6f * std::fmod(static_cast<float>(i) * 0.618f, 1.0f));
        const Vec3 at{std::cos(a) * r, 0, std::sin(a) * r};
        switch (i % 4) {
            case 0: Add(out, Primitive::Cylinder, at + Vec3(0, 0.6f, 0), Quat::Identity(), {0.8f, 0.6f, 0.8f}, {0.72f, 0.42f, 0.2f}); break;
            // The factor 57 roughly turns radians into degrees, so the yaw follows the bale's
            // angle round the arena.
            case 1: Add(out, Primitive::Box, at + Vec3(0, 0.45f, 0), Quat::AxisAngle(Vec3::Up(), a * 57.0f), {1.4f, 0.9f, 0.9f}, {0.95f, 0.8f, 0.35f}); break;
            case 2: Add(out, Primitive::Cone, at + Vec3(0, 0.4f, 0), Quat::Identity(), {0.6f, 0.8f, 0.6f}, {1.0f, 0.45f, 0.15f}); break;
            default: Add(out, Primitive::Sphere, at + Vec3(0, 0.5f, 0), Quat::Identity(), {1.0f, 1.0f, 1.0f}, {0.3f, 0.55f, 0.95f}); break;
        }
    }

    const Rgba teams[] = {{0.92f, 0.25f, 0.25f}, {0.25f, 0.5f, 0.95f}, {0.98f, 0.78f, 0.15f}, {0.55f, 0.3f, 0.85f}, {0.2f, 0.8f, 0.6f}};
    for (int i = 0; i < options.riders; ++i) {
        // Riders are evenly spaced, 36 degrees apart for ten, and the whole ring turns 0.3 radians
        // per second, a lap in about 21 seconds.
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(std::max(options.riders, 1)) + options.time * 0.3f;
        const Vec3 at{std::cos(a) * half * 0.55f, 0, std::sin(a) * half * 0.55f};
        // The minus sign keeps riders facing along the circle in the direction they move: at a = 0
        // the rider is on the +x side with heading 0, facing +z.
        const float heading = -a * 180.0f / kPi;
        const Rgba team = teams[i % 5];
        AddRider(out, at, heading, team);
        Sprite ring;
        // Raised slightly so the ring does not share the floor's plane at y = 0.
        ring.position = at + Vec3(0, 0.02f, 0);
        ring.size = {5, 5};
        ring.colour = team.WithAlpha(0.7f);
        ring.kind = SpriteKind::Ring;
        out.sprites.push_back(ring);
        WorldText label;
        label.position = at + Vec3(0, 3.6f, 0);
        label.text = i == 0 ? "You" : "Bot " + std::to_string(i);
        label.colour = i == 0 ? Rgba{1, 0.95f, 0.4f} : Rgba::White();
        label.size = 0.9f;
        out.worldTexts.push_back(label);
        if (i == 0) {
            Line aim;
            aim.from = at + Vec3(0, 0.1f, 0);
            aim.to = at + Quat::AxisAngle(Vec3::Up(), heading) * Vec3(0, 0.1f, 8);
            aim.colour = {1, 1, 1, 0.8f};
            aim.width = 0.25f;
            out.lines.push_back(aim);
            ParticleEmitter sparkle;
            sparkle.id = 1;
            sparkle.position = at + Vec3(0.4f, 2.3f, 2.7f);
            sparkle.colour = {1.0f, 0.95f, 0.5f};
            sparkle.playing = true;
            sparkle.kind = ParticleKind::Sparkle;
            out.emitters.push_back(sparkle);
        }
    }
    WorldText popUp;
    // Climbs from 4 towards 5 and drops back each second; a time of 2.25 gives 4.25.
    popUp.position = {0, 4 + std::fmod(options.time, 1.0f), 0};
    popUp.text = "+ 10";
    popUp.colour = {1.0f, 0.85f, 0.2f};
    popUp.size = 1.4f;
    out.worldTexts.push_back(popUp);

    // The overlay uses fixed coordinates, whatever the options. The panel is appended before its
    // score and the stick base before its knob, so drawing in list order leaves the text and knob
    // on top.
    OverlayImage panel;
    panel.rect = {40, 1700, 1000, 180};
    panel.colour = {0.12f, 0.14f, 0.22f, 0.8f};
    panel.shape = ImageShape::Panel;
    out.overlay.emplace_back(panel);
    OverlayText score;
    score.rect = {80, 1700, 920, 180};
    score.text = "Score 120   Time 1:05";
    score.colour = Rgba::White();
    score.fontSize = 64;
    score.shadow = true;
    out.overlay.emplace_back(score);
    OverlayImage stickBase;
    stickBase.rect = {140, 140, 360, 360};
    stickBase.colour = Rgba::White();
    stickBase.shape = ImageShape::StickBase;
    out.overlay.emplace_back(stickBase);
    OverlayImage knob = stickBase;
    // Shares the base's centre: 140 + 360 / 2 and 250 + 140 / 2 are both 320.
    knob.rect = {250, 250, 140, 140};
    knob.shape = ImageShape::StickKnob;
    knob.colour = {0.98f, 0.75f, 0.2f};
    out.overlay.emplace_back(knob);
    OverlayImage cooldown;
    cooldown.rect = {820, 160, 180, 180};
    cooldown.colour = {0.2f, 0.7f, 1.0f, 0.9f};
    cooldown.shape = ImageShape::Circle;
    cooldown.fill = 0.65f;
    out.overlay.emplace_back(cooldown);
    OverlayButton strike;
    strike.rect = {740, 400, 300, 150};
    strike.label = "Strike";
    out.overlay.emplace_back(strike);
}

}  // namespace tiltyard::render
