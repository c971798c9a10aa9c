/*
 * Turns a scene into the renderer's draw list and has it drawn. DrawScene works out the overlay
 * scaling for the target, then BuildDrawList clears the reused list, copies the main camera and
 * walks the object tree from its roots through AddObject. AddObject sorts a node's components by
 * type into meshes, lines, sprites, emitters, world texts or overlay items, with OverlayMapper
 * placing the screen widgets and DrawableText preparing the strings. The order of the walk is the
 * stacking order of the overlay, so parents have to be visited before their children.
 */
#include "app/SceneDrawing.h"
#if TILTYARD_HAS_WINDOW

#include <algorithm>
#include <cmath>

#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/TextLabel.h"
#include "render/Renderer.h"

namespace tiltyard::app {
namespace {
// Counted in characters, not bytes, and used for labels that stand in the world; screen labels get
// the larger limit below.
constexpr std::size_t kLabelCharacters = 40;
constexpr std::size_t kOverlayCharacters = 400;  // a page of records in the longest language

// The switch has no default, so a compiler's warning about unhandled enumerators can point out a
// new MeshKind; the return after it covers a value outside the enum. The converters below follow
// the same pattern.
render::Primitive ToPrimitive(MeshKind k) {
    switch (k) {
        case MeshKind::Box: return render::Primitive::Box;
        case MeshKind::Sphere: return render::Primitive::Sphere;
        case MeshKind::Capsule: return render::Primitive::Capsule;
        case MeshKind::Cylinder: return render::Primitive::Cylinder;
        case MeshKind::Cone: return render::Primitive::Cone;
        case MeshKind::Plane: return render::Primitive::Plane;
    }
    return render::Primitive::Box;
}

render::SpriteKind ToSprite(SpriteKind k) {
    switch (k) {
        case SpriteKind::Ring: return render::SpriteKind::Ring;
        case SpriteKind::Disc: return render::SpriteKind::Disc;
        case SpriteKind::Arrow: return render::SpriteKind::Arrow;
        case SpriteKind::Target: return render::SpriteKind::Target;
    }
    return render::SpriteKind::Disc;
}

render::ParticleKind ToParticles(ParticleKind k) {
    switch (k) {
        case ParticleKind::Sparkle: return render::ParticleKind::Sparkle;
        case ParticleKind::Splash: return render::ParticleKind::Splash;
        case ParticleKind::Blood: return render::ParticleKind::Blood;
        case ParticleKind::Smoke:
        case ParticleKind::Burst: return render::ParticleKind::Smoke;
    }
    return render::ParticleKind::Sparkle;
}

render::ImageShape ToShape(ImageShape s) {
    switch (s) {
        case ImageShape::RoundedRect: return render::ImageShape::RoundedRect;
        case ImageShape::Circle: return render::ImageShape::Circle;
        case ImageShape::Panel: return render::ImageShape::Panel;
        case ImageShape::WheelSectors: return render::ImageShape::WheelSectors;
        case ImageShape::Banner: return render::ImageShape::Banner;
        case ImageShape::Marker: return render::ImageShape::Marker;
        // A Picture becomes a plain Panel; the OverlayImage that AddObject fills carries no
        // picture of its own.
        case ImageShape::Picture: return render::ImageShape::Panel;
    }
    return render::ImageShape::RoundedRect;
}

render::HorizontalAlign ToAlign(TextAlign a) {
    switch (a) {
        case TextAlign::Left: return render::HorizontalAlign::Left;
        case TextAlign::Center: return render::HorizontalAlign::Centre;
        case TextAlign::Right: return render::HorizontalAlign::Right;
    }
    return render::HorizontalAlign::Centre;
}

// Holds the overlay by reference, so a mapper must not outlive the transform it was built with;
// BuildDrawList keeps both for one walk.
struct OverlayMapper {
    int width, height;
    const render::OverlayTransform& overlay;
    // A widget's rect in the renderer's reference space, honouring the widget's anchor.
    render::Rect Map(const Component& c, const WidgetRect& rect) const {
        const Vec3 p = c.GetTransform().Position();
        float x, y;
        ReferenceToScreen(p.x, p.y, rect, width, height, x, y);
        const render::Vec2 centre = overlay.ToReference({x, y});
        // The position goes through window pixels into reference space, while the size is already
        // in reference units and is just scaled with the object. fabs keeps a mirrored scale from
        // giving a negative width: width 200 at scale -0.5 is a rect 100 wide that starts 50 left
        // of the centre.
        const Vec3 s = c.GetTransform().LossyScale();
        const float w = rect.width * std::fabs(s.x), h = rect.height * std::fabs(s.y);
        return {centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
    }
};

constexpr Rgba kDarkField{0.1f, 0.12f, 0.2f, 0.8f};
// The weights add up to 1, so white gives 1 and black 0; alpha is ignored. AddObject treats text
// above 0.6 as light.
float Luminance(const Rgba& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// A marker near the left or right edge points out past that edge (at what it marks); one
// nearer the middle points down (the wheel's pointer).
float MarkerPoint(const render::Rect& marker, const render::Rect& visible) {
    // The marker's centre as a share of the visible width: with 0 to 1000 visible, a centre at 100
    // gives 0.1 and so 270 degrees, one at 500 gives 180. The max avoids a division by zero when
    // nothing is visible.
    const float x = (marker.x + marker.width * 0.5f - visible.x) / std::max(visible.width, 1.0f);
    if (x < 0.25f) return 270;
    if (x > 0.75f) return 90;
    return 180;
}

// The renderer's flat sprites lie in their local x-z plane; ours in x-y, facing -z.
const Quat kSpritePlane = Quat::AxisAngle(Vec3::Right(), -90);

// One object's drawable parts, then its children's.
void AddObject(SceneObject& node, const OverlayMapper& map, const render::OverlayTransform& overlay, render::DrawList& out) {
    // Returning here drops the whole subtree, since the children are visited at the end of this
    // function.
    if (node.IsTemplate() || node.IsDestroyed() || !node.activeInHierarchy()) return;
    SceneObject* const object = &node;
    const Transform& t = node.transform();
    for (auto& component : object->Components()) {
        Component* c = component.get();
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
            const Vec3 scale = t.LossyScale();
            const Quat rot = t.Rotation();
            // The offset is scaled and turned with the object before it is added, so it stays put
            // in the object's own space. A centre with NaN or infinity is skipped, as lines,
            // sprites and world texts are below.
            const Vec3 centre = t.Position() + rot * Scale(scale, mesh->offset);
            if (!centre.IsFinite()) continue;
            out.meshes.push_back({ToPrimitive(mesh->mesh), render::WorldMatrix::Compose(centre, rot, Scale(scale, mesh->size)),
                                  mesh->color, mesh->castShadows, mesh->receiveShadows});
        } else if (auto* line = dynamic_cast<LineRenderer*>(c)) {
            if (line->points[0].IsFinite() && line->points[1].IsFinite())
                out.lines.push_back({line->points[0], line->points[1], line->color, line->width});
        } else if (auto* sprite = dynamic_cast<Sprite*>(c)) {
            const Vec3 s = t.LossyScale();
            render::Sprite r;
            r.position = t.Position();
            // The right factor acts first: the flat sprite is tipped into the x-y plane, then
            // turned as its object is. Swapped, it would be tipped about a world axis.
            r.rotation = t.Rotation() * kSpritePlane;
            r.size = {sprite->size * s.x, sprite->size * s.y};
            r.colour = sprite->color;
            r.kind = ToSprite(sprite->kind);
            if (r.position.IsFinite()) out.sprites.push_back(r);
        } else if (auto* particles = dynamic_cast<ParticleEffect*>(c)) {
            // An emitter is listed even when it is not playing, with the flag saying so; the
            // serial gives the same object the same identity from frame to frame.
            out.emitters.push_back({object->Id().serial, t.Position(), particles->startColor, particles->IsPlaying(),
                                    ToParticles(particles->kind), 1});
        } else if (auto* label = dynamic_cast<TextLabel*>(c)) {
            // Written as "not above 0" so that a NaN alpha is skipped too.
            if (label->text.empty() || !(label->color.a > 0)) continue;
            if (label->inWorld) {
                if (t.Position().IsFinite())
                    out.worldTexts.push_back({t.Position(), DrawableText(label->text, kLabelCharacters), label->color,
                                              label->fontSize / 100.0f, label->outline});
            } else {
                render::OverlayText text;
                text.rect = map.Map(*label, label->rect);
                text.text = DrawableText(label->text, kOverlayCharacters);
                text.colour = label->color;
                text.fontSize = label->fontSize;
                text.horizontal = ToAlign(label->align);
                text.shadow = label->outline;
                text.wrap = label->wrap;
                out.overlay.emplace_back(std::move(text));
            }
        } else if (auto* image = dynamic_cast<Image*>(c)) {
            if (!(image->color.a > 0)) continue;  // fully clear: nothing to draw
            render::OverlayImage r;
            r.rect = map.Map(*image, image->rect);
            r.colour = image->color;
            r.shape = ToShape(image->shape);
            r.fill = image->fillAmount;
            if (image->shape == ImageShape::WheelSectors) {
                // The angle of the object's up axis, clockwise from straight up: (0, 1) gives 0
                // and (1, 0) gives 90 degrees.
                const Vec3 up = t.Rotation() * Vec3::Up();
                r.rotationDegrees = std::atan2(up.x, up.y) * 57.2957795f;
            } else if (image->shape == ImageShape::Marker) {
                r.rotationDegrees = MarkerPoint(r.rect, overlay.visible);
            }
            out.overlay.emplace_back(r);
        } else if (auto* button = dynamic_cast<Button*>(c)) {
            out.overlay.emplace_back(render::OverlayButton{map.Map(*button, button->rect), DrawableText(button->label, 32),
                                                           button->color, button->labelColor, 56, button->pressed,
                                                           button->keyFocused});
        } else if (auto* field = dynamic_cast<InputField*>(c)) {
            render::OverlayTextField f;
            f.rect = map.Map(*field, field->rect);
            f.text = DrawableText(field->Text(), 48);
            f.placeholder = DrawableText(field->placeholder, 48);
            if (auto* shown = field->textComponent.Get()) f.textColour = shown->color;
            // Light text gets a dark field, so a faint white name still reads.
            if (Luminance(f.textColour) > 0.6f) {
                f.colour = kDarkField;
                f.placeholderColour = {0.75f, 0.78f, 0.85f};
            }
            f.focused = field->focused;
            out.overlay.emplace_back(std::move(f));
        } else if (auto* stick = dynamic_cast<Joystick*>(c)) {
            if (!stick->Shown()) continue;
            const render::Vec2 origin = overlay.ToReference({stick->OriginX(), stick->OriginY()});
            const float r = stick->radius;
            out.overlay.emplace_back(render::OverlayImage{{origin.x - r, origin.y - r, 2 * r, 2 * r},
                                                          Rgba(1, 1, 1, 0.35f), render::ImageShape::StickBase});
            // At full deflection the knob's centre lies on the rim of the base: with radius 100
            // and Horizontal 1 it is 100 right of the origin, and the knob is 90 wide against 200
            // for the base.
            const float kx = origin.x + stick->Horizontal() * r, ky = origin.y + stick->Vertical() * r;
            out.overlay.emplace_back(render::OverlayImage{{kx - r * 0.45f, ky - r * 0.45f, r * 0.9f, r * 0.9f},
                                                          Rgba(1, 1, 1, 0.85f), render::ImageShape::StickKnob});
        }
    }
    // Children are held by id, and one that no longer resolves is passed over.
    for (ObjectId id : t.Children())
        if (SceneObject* child = SceneObject::Resolve(id)) AddObject(*child, map, overlay, out);
}
}  // namespace

void DrawScene(Scene& scene, render::Renderer& renderer, const render::RenderTarget& target, float deltaSeconds,
               render::DrawList& list) {
    const render::OverlayTransform overlay =
        render::ComputeOverlayTransform(renderer.Scaling(), target.windowWidth, target.windowHeight);
    BuildDrawList(scene, static_cast<int>(target.windowWidth), static_cast<int>(target.windowHeight), overlay, list);
    renderer.Render(list, target, deltaSeconds);
}

// The result has at most maxCharacters characters, the ellipsis included: with a limit of 40, a
// text of 50 becomes 39 characters and the ellipsis. The limit must be 1 or more, because that one
// place is subtracted from an unsigned value.
std::string DrawableText(const std::string& text, std::size_t maxCharacters) {
    std::string clean;
    if (IsValidUtf8(text)) {
        clean = text;
    } else {
        // Keep every valid sequence, replace each stray byte.
        for (std::size_t i = 0; i < text.size();) {
            // Tries pieces of one to four bytes, four being the longest UTF-8 sequence, until one
            // is valid. A two-byte letter fails at n = 1 and passes at n = 2; a stray byte fails
            // at each length, or runs into the end of the text, and becomes one question mark.
            std::size_t n = 1;
            while (n <= 4 && i + n <= text.size() && !IsValidUtf8(std::string_view(text).substr(i, n))) ++n;
            if (n <= 4 && i + n <= text.size()) {
                clean.append(text, i, n);
                i += n;
            } else {
                clean += '?';
                ++i;
            }
        }
    }
    if (Utf8Length(clean) > maxCharacters) clean = Utf8Prefix(clean, maxCharacters - 1) + "\xE2\x80\xA6";
    return clean;
}

void BuildDrawList(Scene& scene, int width, int height, const render::OverlayTransform& overlay, render::DrawList& out) {
    out.Clear();
    if (Camera* cam = Camera::Main()) {
        const Transform& t = cam->GetTransform();
        out.camera.position = t.Position();
        out.camera.rotation = t.Rotation();
        out.camera.verticalFovDegrees = cam->fieldOfView;
        out.camera.nearClip = cam->nearPlane;
        out.camera.farClip = cam->farPlane;
    }
    const OverlayMapper map{width, height, overlay};
    // Parents before children, siblings in the order they were made: the overlay stacks as the
    // hierarchy reads, whenever an object was created.
    for (auto& object : scene.Objects())
        if (!object->transform().Parent()) AddObject(*object, map, overlay, out);
}

}  // namespace tiltyard::app
#endif
