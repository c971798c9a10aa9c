#pragma once
// What one frame shows, as plain data. The engine's adapter fills a DrawList from the scene each
// frame; the renderer never sees a scene object. Everything is in world units (metres) except the
// overlay, which is in reference pixels (see OverlayScaling.h).
//
// World axes: y up, +z forward, +x right (a left-handed frame: x cross y = z). A camera with
// the identity rotation looks along +z with +x on the right of the screen.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/Quat.h"
#include "core/Rgba.h"
#include "core/Vec3.h"

namespace tiltyard::render {

struct Vec2 {
    float x = 0, y = 0;
    constexpr bool operator==(const Vec2&) const = default;
};

// Column-major 4x4 (m[column * 4 + row]), the layout GL and glm use. Points are columns.
struct WorldMatrix {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Scale, then rotate, then translate: what a transform's world placement means.
    static WorldMatrix Compose(Vec3 position, Quat rotation, Vec3 scale = Vec3::One());
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 Translation() const { return {m[12], m[13], m[14]}; }
};

struct Camera {
    Vec3 position;
    Quat rotation;
    float verticalFovDegrees = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
};

struct DirectionalLight {
    // The direction the light travels (from the sun towards the ground).
    Vec3 direction{0.45f, -0.8f, 0.4f};
    Rgba colour{0.68f, 0.65f, 0.58f};
    Rgba ambient{0.42f, 0.45f, 0.53f};
    // 0 = shadows invisible, 1 = shadowed areas get ambient light only.
    float shadowStrength = 0.65f;
};

// Unit sizes of the primitives, which every content size is measured against:
//   Box       1 x 1 x 1, centred.
//   Sphere    diameter 1, centred.
//   Capsule   radius 0.5, total height 2 along y, centred.
//   Cylinder  diameter 1, height 2 along y, centred.
//   Cone      base diameter 1 at y = -0.5, apex at y = +0.5.
//   Plane     10 x 10 in the xz plane, facing +y.
//   Wedge     1 x 1 x 1 ramp: full height at z = -0.5, sloping down to y = -0.5 at z = +0.5.
enum class Primitive : std::uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, Wedge };
inline constexpr int kPrimitiveCount = 7;

struct MeshInstance {
    Primitive primitive = Primitive::Box;
    WorldMatrix world;
    Rgba colour;
    bool castShadows = true;
    bool receiveShadows = true;
};

// A flat ribbon between two points that turns to face the camera (the aim line).
struct Line {
    Vec3 from;
    Vec3 to;
    Rgba colour;
    float width = 0.1f;  // world units
};

enum class SpriteKind : std::uint8_t { Ring, Disc, Arrow, Target };
enum class SpriteFacing : std::uint8_t {
    Flat,    // lies in the placement's local xz plane (on the ground for the identity rotation)
    Camera,  // always turned to the camera, placement rotation ignored
};

struct Sprite {
    Vec3 position;
    Quat rotation;  // for Flat: local +z is the sprite's "up" (where an Arrow points)
    Vec2 size{1, 1};
    Rgba colour;
    SpriteKind kind = SpriteKind::Disc;
    SpriteFacing facing = SpriteFacing::Flat;
};

enum class ParticleKind : std::uint8_t { Sparkle, Splash, Blood, Smoke };

// The renderer keeps each emitter's particles between frames, keyed by id. While `playing`,
// Sparkle and Smoke emit continuously; Splash and Blood burst once each time playing turns on.
// An emitter that is no longer listed lets its particles die out.
struct ParticleEmitter {
    std::uint32_t id = 0;
    Vec3 position;
    Rgba colour;
    bool playing = false;
    ParticleKind kind = ParticleKind::Sparkle;
    float scale = 1;
};

// Text placed in the world and drawn facing the camera (name labels, "+ 10" pop-ups).
// Drawn over the 3D scene, farthest first.
struct WorldText {
    Vec3 position;  // centre of the text's bottom line
    std::string text;  // UTF-8
    Rgba colour;
    float size = 0.5f;  // world height of a line
    bool shadow = true;
};

// ---- Screen overlay, in reference pixels, origin bottom-left. ----

struct Rect {
    float x = 0, y = 0;  // bottom-left corner
    float width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
};

enum class HorizontalAlign : std::uint8_t { Left, Centre, Right };
enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct OverlayText {
    Rect rect;
    std::string text;  // UTF-8; '\n' breaks lines
    Rgba colour;
    float fontSize = 48;  // reference pixels
    HorizontalAlign horizontal = HorizontalAlign::Centre;
    VerticalAlign vertical = VerticalAlign::Middle;
    bool wrap = false;  // wrap to the rect's width
    bool shadow = false;
};

enum class ImageShape : std::uint8_t {
    RoundedRect,
    Circle,        // ellipse filling the rect
    Panel,         // rounded rect with a soft shadow and a lighter top edge
    WheelSectors,  // a disc of three equal sectors in sectorColours, tinted by colour; sector s
                   // is centred s thirds of a turn clockwise from the top (before rotationDegrees)
    Banner,        // ribbon with notched ends
    StickBase,     // translucent ring of the floating joystick
    StickKnob,     // the joystick's knob
    Marker,        // a round badge with a point towards rotationDegrees (an edge marker, a pointer)
};

struct OverlayImage {
    Rect rect;
    Rgba colour;
    ImageShape shape = ImageShape::RoundedRect;
    // Radial fill: the part shown, clockwise from the top (1 = whole shape).
    float fill = 1;
    float cornerRadius = 24;  // reference pixels, for the rounded shapes
    Rgba sectorColours[3] = {{0.95f, 0.3f, 0.3f}, {0.3f, 0.75f, 0.35f}, {0.3f, 0.5f, 0.95f}};
    float rotationDegrees = 0;  // WheelSectors: the turn; Marker: where the point is; clockwise from up
};

struct OverlayButton {
    Rect rect;
    std::string label;
    Rgba colour{0.98f, 0.75f, 0.2f};
    Rgba labelColour = Rgba::White();
    float fontSize = 56;
    bool pressed = false;  // drawn pushed in and darker
    bool focused = false;  // the keyboard's focus: drawn with a ring
};

struct OverlayTextField {
    Rect rect;
    std::string text;
    std::string placeholder;
    Rgba colour = Rgba::White();              // background
    Rgba textColour{0.15f, 0.15f, 0.2f};
    Rgba placeholderColour{0.6f, 0.6f, 0.65f};
    float fontSize = 48;
    bool focused = false;  // draws a blinking caret after the text
};

// Overlay items draw in list order, later ones on top.
using OverlayItem = std::variant<OverlayText, OverlayImage, OverlayButton, OverlayTextField>;

struct DrawList {
    Camera camera;
    DirectionalLight light;
    Rgba skyTop{0.33f, 0.6f, 0.95f};
    Rgba skyHorizon{0.72f, 0.87f, 1.0f};

    std::vector<MeshInstance> meshes;
    std::vector<Line> lines;
    std::vector<Sprite> sprites;
    std::vector<ParticleEmitter> emitters;
    std::vector<WorldText> worldTexts;
    std::vector<OverlayItem> overlay;

    // Empties every list but keeps their memory, so a frame's fill does not allocate.
    void Clear();
};

}  // namespace tiltyard::render
