/*
 * Draws the screen overlay and the labels placed in the world into an ImGui draw list. DrawOverlay
 * converts each item's rect to window pixels measured from the top left and passes it to the
 * drawing code for its type. Texts are laid out into lines, sized and drawn, and the box they
 * cover is recorded when the canvas has a list for it. DrawWorldTexts takes such records as areas
 * to keep clear of, so the overlay's texts must be recorded before it runs. MeasureOverlayTexts
 * runs DrawOverlay in a private ImGui context to get the same records without showing anything.
 */
#include "render/OverlayDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "render/Font.h"
#include "render/Projection.h"

namespace tiltyard::render {
namespace {

constexpr float kPi = 3.14159265358979323846f;

// A non-finite channel becomes 0, so a colour with a NaN alpha is invisible. The scale is applied
// after clamping; callers pass the item's own alpha there so that shadows and rims fade along with
// it.
ImU32 ToImColour(const Rgba& c, float alphaScale = 1.0f) {
    auto channel = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    return ImGui::ColorConvertFloat4ToU32(ImVec4(channel(c.r), channel(c.g), channel(c.b), channel(c.a) * alphaScale));
}

Rgba Shade(const Rgba& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Rgba Lighten(const Rgba& c, float k) { return {c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k, c.a}; }

// Negative sizes are refused as well as non-finite ones, while a zero size passes.
bool Finite(const Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) && r.width >= 0 &&
           r.height >= 0;
}

// A rect on screen in ImGui's top-left space.
struct ScreenBox {
    ImVec2 min, max;
    float Width() const { return max.x - min.x; }
    float Height() const { return max.y - min.y; }
    ImVec2 Centre() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
};

// Flips the vertical axis: in a window 720 high, a rect with its bottom at 20 and a height of 50
// covers 650 to 700 from the top.
ScreenBox ToScreen(const Rect& reference, const OverlayTransform& t, float windowHeight) {
    const Rect w = t.ToWindow(reference);
    return {{w.x, windowHeight - (w.y + w.height)}, {w.x + w.width, windowHeight - w.y}};
}

// A line holds pointers into the caller's text rather than a copy, so that text has to outlive the
// lines.
struct TextLine {
    const char* begin;
    const char* end;
    float width;
};

// Splits on '\n' and, when wrapWidth > 0, at word boundaries.
std::vector<TextLine> LayOutLines(ImFont* font, float size, std::string_view text, float wrapWidth) {
    std::vector<TextLine> lines;
    const float scale = size / font->FontSize;
    const char* s = text.data();
    const char* end = text.data() + text.size();
    // The comparison includes the end, so a text that finishes with a line break still gets its
    // last, empty line: "a\n" gives two lines.
    while (s <= end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
        if (!lineEnd) lineEnd = end;
        const char* p = s;
        // The body runs at least once, which gives an empty line its own entry and keeps the blank
        // space between paragraphs.
        do {
            const char* cut = lineEnd;
            if (wrapWidth > 0) {
                cut = font->CalcWordWrapPositionA(scale, p, lineEnd, wrapWidth);
                if (cut == p) cut = lineEnd == p ? p : p + 1;  // never stall on a word wider than the box
                if (cut > lineEnd) cut = lineEnd;
            }
            const float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p, cut).x;
            lines.push_back({p, cut, width});
            // Spaces at a wrap point are skipped, so the next line starts with a word and centred
            // lines are not pushed sideways.
            p = cut;
            while (wrapWidth > 0 && p < lineEnd && *p == ' ') ++p;
        } while (p < lineEnd);
        s = lineEnd + 1;
    }
    return lines;
}

// Draws the text and returns the box its lines take (empty when nothing was drawn).
ScreenBox DrawTextInBox(ImDrawList* dl, ImFont* font, float size, const ScreenBox& box, std::string_view text, ImU32 colour,
                        HorizontalAlign h, VerticalAlign v, bool wrap, bool shadow) {
    // Written as a negated comparison so that a NaN size is refused too.
    if (text.empty() || !(size > 0.5f) || size > 2000.0f) return {};
    const auto lines = LayOutLines(font, size, text, wrap ? box.Width() : 0.0f);
    const float lineHeight = size;
    const float totalHeight = lineHeight * static_cast<float>(lines.size());
    // Top alignment is the default, and the two tests below replace it. A text taller than its box
    // spills over equally above and below when it is centred.
    float y = box.min.y;
    if (v == VerticalAlign::Middle) y = box.min.y + (box.Height() - totalHeight) * 0.5f;
    if (v == VerticalAlign::Bottom) y = box.max.y - totalHeight;
    // A "shadowed" text gets a dark outline and a soft drop below it: it stays readable on any
    // background, even one of its own colour.
    const float alpha = static_cast<float>((colour >> IM_COL32_A_SHIFT) & 0xFF);
    const float outline = std::clamp(size * 0.06f, 1.0f, 4.0f);
    const float drop = std::max(1.0f, size * 0.07f);
    // Outline and drop take a share of the text's own alpha, so a fading text does not leave a
    // dark ghost behind.
    const ImU32 outlineColour = IM_COL32(18, 20, 32, static_cast<int>(alpha * 0.85f));
    const ImU32 dropColour = IM_COL32(0, 0, 0, static_cast<int>(alpha * 0.35f));
    static constexpr float kRound[8][2] = {{1, 0}, {0.7071f, 0.7071f}, {0, 1}, {-0.7071f, 0.7071f},
                                           {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};
    // The height is known in advance, while the horizontal range starts inside out and grows with
    // each line.
    ScreenBox ink{{FLT_MAX, y}, {-FLT_MAX, y + totalHeight}};
    for (const TextLine& line : lines) {
        float x = box.min.x;
        if (h == HorizontalAlign::Centre) x = box.min.x + (box.Width() - line.width) * 0.5f;
        if (h == HorizontalAlign::Right) x = box.max.x - line.width;
        ink.min.x = std::min(ink.min.x, x);
        ink.max.x = std::max(ink.max.x, x + line.width);
        // The dark copies go first so that the text itself lands on top of them. Eight offset
        // copies, one per direction, together form the outline.
        if (shadow) {
            dl->AddText(font, size, ImVec2(x, y + outline + drop), dropColour, line.begin, line.end);
            for (const auto& d : kRound)
                dl->AddText(font, size, ImVec2(x + d[0] * outline, y + d[1] * outline), outlineColour, line.begin, line.end);
        }
        dl->AddText(font, size, ImVec2(x, y), colour, line.begin, line.end);
        y += lineHeight;
    }
    if (ink.min.x > ink.max.x) return {};
    return ink;
}

// The size a line-kept text is drawn at: never below the readable minimum, and shrunk (not
// below that minimum) when its widest line would run out of its box.
float FittedSize(const OverlayFonts& fonts, float size, float minimum, std::string_view text, float width, bool fit) {
    // One proportional step is enough because the line breaks are fixed. At size 40 with a widest
    // line of 500 in a width of 400, the result is 32; with a minimum of 36 it stays at 36 and the
    // line runs over.
    size = std::max(size, minimum);
    if (!fit || text.empty() || !(size > 0.5f) || size > 2000.0f || !(width > 0)) return size;
    float widest = 0;
    for (const TextLine& line : LayOutLines(fonts.Pick(size), size, text, 0.0f)) widest = std::max(widest, line.width);
    if (widest > width) size = std::max(minimum, size * width / widest);
    return size;
}

// The size a wrapped text is drawn at: shrunk (not below the readable minimum) until its lines
// fit the box's height as well as its width.
float WrappedSize(const OverlayFonts& fonts, float size, float minimum, std::string_view text, float width, float height) {
    size = std::max(size, minimum);
    if (text.empty() || !(size > 0.5f) || size > 2000.0f || !(width > 0) || !(height > 0)) return size;
    // Each change of size can move the line breaks, so the fit is searched in steps of 5 percent.
    // Three lines at size 40 need 120; if they stay three lines, a height of 100 is met after four
    // steps, at about 32.6. The search also ends at the minimum, whether or not the text fits
    // there.
    for (int step = 0; step < 60 && size > minimum; ++step) {
        const auto lines = LayOutLines(fonts.Pick(size), size, text, width);
        float widest = 0;
        for (const TextLine& line : lines) widest = std::max(widest, line.width);
        if (size * static_cast<float>(lines.size()) <= height && widest <= width) break;
        size = std::max(minimum, size * 0.95f);
    }
    return size;
}

void Record(const OverlayCanvas& canvas, const ScreenBox& ink, float size, bool inWorld, std::string_view text) {
    // A text that was not drawn comes back as an empty box and is not listed.
    if (!canvas.drawn || !(ink.Width() > 0)) return;
    canvas.drawn->push_back({{ink.min.x, ink.min.y, ink.Width(), ink.Height()}, size, inWorld, std::string(text)});
}

// Point on the outline of the box's inscribed ellipse or of the box itself, `angle` radians
// clockwise from straight up.
ImVec2 OutlinePoint(const ScreenBox& box, float angle, bool ellipse) {
    const ImVec2 c = box.Centre();
    const float hx = box.Width() * 0.5f, hy = box.Height() * 0.5f;
    // Screen y grows downwards, hence the minus: angle 0 points up and a quarter turn points
    // right.
    const float dx = std::sin(angle), dy = -std::cos(angle);
    if (ellipse) return {c.x + dx * hx, c.y + dy * hy};
    // For a box, the ray is stretched until it meets the nearer pair of sides. In a 200 x 100 box
    // at 45 degrees the limits are about 141 and 71, so the point lies on the top edge, 50 right
    // of the centre. The large constant stands for a side the ray runs parallel to.
    const float tx = std::abs(dx) > 1e-6f ? hx / std::abs(dx) : 1e30f;
    const float ty = std::abs(dy) > 1e-6f ? hy / std::abs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

// A fan from the centre covering [from, to) of the outline; triangles are drawn without the
// anti-aliasing fringe so neighbouring slices meet without seams.
void FillFan(ImDrawList* dl, const ScreenBox& box, float from, float to, ImU32 colour, bool ellipse) {
    // An empty or reversed range draws nothing; the wheel relies on this for sectors beyond its
    // fill.
    if (to <= from) return;
    // A full turn takes 64 slices and a quarter 16, with at least two for a narrow range.
    const int steps = std::max(2, static_cast<int>(std::ceil((to - from) / (2 * kPi) * 64)));
    std::vector<float> angles;
    for (int i = 0; i <= steps; ++i) angles.push_back(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps));
    if (!ellipse) {
        // The box's corners stay on the outline so a partly filled rect keeps its corners.
        const float c = std::atan2(box.Width(), box.Height());
        // Corner angles are measured clockwise from the top: a 200 x 100 box has them at about 63,
        // 117, 243 and 297 degrees. They are added at the end of the list, so it must be sorted
        // before neighbouring angles are joined into triangles.
        for (float base = 0; base < to + 2 * kPi; base += 2 * kPi)
            for (float corner : {c, kPi - c, kPi + c, 2 * kPi - c})
                if (base + corner > from && base + corner < to) angles.push_back(base + corner);
        std::sort(angles.begin(), angles.end());
    }
    // The draw list is shared with everything else on the canvas, so its flags are put back after
    // the fan.
    const ImDrawListFlags saved = dl->Flags;
    dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    const ImVec2 centre = box.Centre();
    for (size_t i = 1; i < angles.size(); ++i)
        dl->AddTriangleFilled(centre, OutlinePoint(box, angles[i - 1], ellipse), OutlinePoint(box, angles[i], ellipse), colour);
    dl->Flags = saved;
}

void FillEllipse(ImDrawList* dl, const ScreenBox& box, ImU32 colour) {
    const ImVec2 c = box.Centre();
    const float hx = box.Width() * 0.5f, hy = box.Height() * 0.5f;
    // A box within a pixel of square takes ImGui's circle; other boxes get a 48-point path scaled
    // separately on each axis.
    if (std::abs(hx - hy) < 0.5f) {
        dl->AddCircleFilled(c, hx, colour, 48);
        return;
    }
    for (int i = 0; i < 48; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 48.0f;
        dl->PathLineTo(ImVec2(c.x + std::cos(a) * hx, c.y + std::sin(a) * hy));
    }
    dl->PathFillConvex(colour);
}

// Draws a shape's body: whole, or radially filled when fill < 1.
void FillShape(ImDrawList* dl, const ScreenBox& box, ImU32 colour, bool ellipse, float rounding, float fill) {
    // Only the whole shape gets rounded corners; a partial fill is a fan with the box's square
    // corners. A fill of 0.25 covers the quarter from straight up to the right.
    if (fill >= 0.999f) {
        if (ellipse) {
            FillEllipse(dl, box, colour);
        } else {
            dl->AddRectFilled(box.min, box.max, colour, rounding);
        }
        return;
    }
    if (fill <= 0.001f) return;
    FillFan(dl, box, 0.0f, fill * 2 * kPi, colour, ellipse);
}

// A fill that is not finite counts as whole, so the image stays visible.
float Fill(float f) { return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : 1.0f; }

void DrawImage(const OverlayCanvas& canvas, const OverlayImage& image, const ScreenBox& box, float scale) {
    ImDrawList* dl = canvas.drawList;
    // Half the shorter side is the largest radius that fits, and at that value the ends become
    // semicircles.
    const float rounding = std::clamp(image.cornerRadius * scale, 0.0f, std::min(box.Width(), box.Height()) * 0.5f);
    const float fill = Fill(image.fill);
    const ImU32 colour = ToImColour(image.colour);
    switch (image.shape) {
        case ImageShape::RoundedRect: FillShape(dl, box, colour, false, rounding, fill); break;
        case ImageShape::Circle: FillShape(dl, box, colour, true, 0, fill); break;
        case ImageShape::Panel: {
            const float drop = std::max(2.0f, 10.0f * scale);
            // The shadow is the same shape moved down, drawn first so that the panel covers all
            // but its lower edge. It takes the same fill, so a partly filled panel has a matching
            // shadow.
            const ScreenBox shadowBox{{box.min.x, box.min.y + drop}, {box.max.x, box.max.y + drop}};
            FillShape(dl, shadowBox, ToImColour({0, 0, 0, 0.22f}, image.colour.a), false, rounding, fill);
            FillShape(dl, box, colour, false, rounding, fill);
            // The lighter edge follows the whole rect, so it is left out while part of the panel
            // is unfilled.
            if (fill >= 0.999f)
                dl->AddRect(box.min, box.max, ToImColour(Lighten(image.colour, 0.35f)), rounding, 0, std::max(1.0f, 4.0f * scale));
            break;
        }
        case ImageShape::WheelSectors: {
            const float rotation = std::isfinite(image.rotationDegrees) ? image.rotationDegrees * kPi / 180.0f : 0.0f;
            const float limit = fill * 2 * kPi;
            // Sector s is centred s thirds of a turn clockwise from the top; the radial fill
            // runs from the first sector's leading edge.
            const float lead = -kPi / 3;
            for (int s = 0; s < 3; ++s) {
                // With a fill of 0.5 the limit lies at -60 + 180 = 120 degrees. Sector 0 runs from
                // -60 to 60, sector 1 is cut to 60 to 120, and sector 2 would run from 180 back to
                // 120, which draws nothing. The rotation is added after the cut, so the filled
                // part turns with the wheel.
                const float from = lead + s * 2 * kPi / 3, to = std::min(lead + (s + 1) * 2 * kPi / 3, lead + limit);
                const Rgba tint{image.sectorColours[s].r * image.colour.r, image.sectorColours[s].g * image.colour.g,
                                image.sectorColours[s].b * image.colour.b, image.sectorColours[s].a * image.colour.a};
                FillFan(dl, box, from + rotation, to + rotation, ToImColour(tint), true);
            }
            const ImVec2 c = box.Centre();
            // The dividers come after all the sectors, because a later sector would otherwise
            // cover half of a line.
            for (int s = 0; s < 3; ++s) {
                const float a = lead + s * 2 * kPi / 3 + rotation;
                dl->AddLine(c, OutlinePoint(box, a, true), ToImColour({1, 1, 1, 0.9f}, image.colour.a), std::max(1.0f, 6 * scale));
            }
            dl->AddCircle(c, box.Width() * 0.5f, ToImColour({1, 1, 1, 0.9f}, image.colour.a), 64, std::max(1.0f, 8 * scale));
            break;
        }
        case ImageShape::Banner: {
            // A ribbon: the body in front, two darker tails behind it, lower down, with a V cut
            // into their outer ends.
            const float h = box.Height();
            // The notch is half the height but at most 18 percent of the width, which leaves room
            // for the body on a short, tall banner.
            const float notch = std::min(h * 0.5f, box.Width() * 0.18f);
            // The tails hang below the item's rect by 12 percent of its height.
            const float tailTop = box.min.y + h * 0.22f, tailBottom = box.max.y + h * 0.12f;
            const float midY = (tailTop + tailBottom) * 0.5f;
            const ImU32 tails = ToImColour(Shade(image.colour, 0.72f));
            const float inner[2] = {box.min.x + notch * 1.6f, box.max.x - notch * 1.6f};
            const float outer[2] = {box.min.x, box.max.x};
            for (int side = 0; side < 2; ++side) {
                // A tail with a V cut is not convex, and ImGui's convex fill needs convex
                // outlines, so each tail is drawn as two quads meeting at mid height. Its inner
                // end reaches 1.6 notches in while the body starts at one notch, so the body hides
                // the join.
                const float tip = outer[side] + (inner[side] - outer[side]) * 0.35f;
                const ImVec2 upper[4] = {{outer[side], tailTop}, {inner[side], tailTop}, {inner[side], midY}, {tip, midY}};
                const ImVec2 lower[4] = {{tip, midY}, {inner[side], midY}, {inner[side], tailBottom}, {outer[side], tailBottom}};
                dl->AddConvexPolyFilled(upper, 4, tails);
                dl->AddConvexPolyFilled(lower, 4, tails);
            }
            const float bodyLeft = box.min.x + notch, bodyRight = box.max.x - notch;
            const float bodyBottom = box.max.y - h * 0.12f;
            dl->AddRectFilled(ImVec2(bodyLeft, box.min.y), ImVec2(bodyRight, bodyBottom), colour, rounding * 0.3f);
            dl->AddRectFilled(ImVec2(bodyLeft, box.min.y), ImVec2(bodyRight, box.min.y + h * 0.16f),
                              ToImColour(Lighten(image.colour, 0.25f)), rounding * 0.3f);
            break;
        }
        case ImageShape::StickBase: {
            // The shorter side sets the radius, so the stick stays round in a rect that is not
            // square.
            const float radius = std::min(box.Width(), box.Height()) * 0.5f;
            dl->AddCircleFilled(box.Centre(), radius, ToImColour(image.colour.WithAlpha(image.colour.a * 0.35f)), 64);
            dl->AddCircle(box.Centre(), radius - 3 * scale, ToImColour(Lighten(image.colour, 0.3f)), 64, std::max(1.5f, 8 * scale));
            break;
        }
        case ImageShape::Marker: {
            // The badge is smaller than its rect to make room for the point. In a 100 x 100 rect
            // the radius is 40 and the tip lies 58 from the centre, so it can reach 8 past the
            // edge.
            const float radius = std::min(box.Width(), box.Height()) * 0.4f;
            const ImVec2 c = box.Centre();
            // An angle that is not finite leaves the marker pointing straight down.
            const float angle = std::isfinite(image.rotationDegrees) ? image.rotationDegrees * kPi / 180.0f : kPi;
            // These are unit vectors along the pointing direction and at right angles to it: at
            // angle 0 they are up and right. The helper below places points in that frame, so the
            // triangle needs no separate rotation.
            const ImVec2 along{std::sin(angle), -std::cos(angle)}, across{-along.y, along.x};
            auto point = [&](float a, float b) { return ImVec2(c.x + along.x * a + across.x * b, c.y + along.y * a + across.y * b); };
            const ImVec2 lift{0, std::max(1.0f, radius * 0.1f)};
            const ImU32 shade = ToImColour({0, 0, 0, 0.28f}, image.colour.a);
            const ImVec2 tip[3] = {point(radius * 1.45f, 0), point(radius * 0.45f, radius * 0.72f), point(radius * 0.45f, -radius * 0.72f)};
            const ImVec2 tipShade[3] = {{tip[0].x + lift.x, tip[0].y + lift.y}, {tip[1].x + lift.x, tip[1].y + lift.y},
                                        {tip[2].x + lift.x, tip[2].y + lift.y}};
            // Both shaded pieces are drawn before either coloured one, so the point's shadow
            // cannot darken the badge.
            dl->AddCircleFilled(ImVec2(c.x + lift.x, c.y + lift.y), radius, shade, 40);
            dl->AddConvexPolyFilled(tipShade, 3, shade);
            dl->AddConvexPolyFilled(tip, 3, colour);
            dl->AddCircleFilled(c, radius, colour, 40);
            dl->AddCircle(c, radius - std::max(1.0f, 3 * scale), ToImColour(Lighten(image.colour, 0.55f)), 40, std::max(1.0f, 5 * scale));
            break;
        }
        case ImageShape::StickKnob: {
            const float radius = std::min(box.Width(), box.Height()) * 0.5f;
            const ImVec2 c = box.Centre();
            dl->AddCircleFilled(ImVec2(c.x, c.y + radius * 0.08f), radius, ToImColour({0, 0, 0, 0.25f}, image.colour.a), 48);
            dl->AddCircleFilled(c, radius, colour, 48);
            dl->AddCircleFilled(ImVec2(c.x - radius * 0.25f, c.y - radius * 0.3f), radius * 0.35f,
                                ToImColour(Lighten(image.colour, 0.45f).WithAlpha(image.colour.a * 0.7f)), 32);
            break;
        }
    }
}

// The box is taken by value because the pressed state changes it. At scale 1 the lip is 12: a
// released button 100 high has its face at 0 to 88 over a darker slab at 12 to 100, and a pressed
// one has its face at 8.4 to 100 with no slab.
void DrawButton(const OverlayCanvas& canvas, const OverlayButton& button, ScreenBox box, float scale, float minimumText) {
    ImDrawList* dl = canvas.drawList;
    const float rounding = std::min(box.Height() * 0.3f, 36.0f * scale);
    const float lip = std::max(2.0f, 12.0f * scale);
    Rgba face = button.colour;
    if (button.pressed) {
        face = Shade(face, 0.85f);
        box.min.y += lip * 0.7f;
    } else {
        box.max.y -= lip;
        dl->AddRectFilled(ImVec2(box.min.x, box.min.y + lip), ImVec2(box.max.x, box.max.y + lip), ToImColour(Shade(button.colour, 0.65f)), rounding);
    }
    dl->AddRectFilled(box.min, box.max, ToImColour(face), rounding);
    if (button.focused) {
        // The keyboard's focus: a white ring with a dark edge, clear on any face and background.
        const float ring = std::max(2.0f, 6.0f * scale);
        const ImVec2 out(ring * 1.5f, ring * 1.5f);
        // The dark ring has the same path but is wider and drawn first, so it shows on both sides
        // of the white one: with a ring of 6 it is 10.8 wide and leaves 2.4 each side. Adding the
        // lip takes in the slab below a released face.
        dl->AddRect(ImVec2(box.min.x - out.x, box.min.y - out.y), ImVec2(box.max.x + out.x, box.max.y + lip + out.y),
                    IM_COL32(18, 20, 32, 230), rounding + out.x, 0, ring * 1.8f);
        dl->AddRect(ImVec2(box.min.x - out.x, box.min.y - out.y), ImVec2(box.max.x + out.x, box.max.y + lip + out.y),
                    IM_COL32(255, 255, 255, 255), rounding + out.x, 0, ring);
    }
    dl->AddRectFilled(ImVec2(box.min.x + rounding * 0.5f, box.min.y + lip * 0.4f), ImVec2(box.max.x - rounding * 0.5f, box.min.y + box.Height() * 0.35f),
                      ToImColour(Lighten(face, 0.3f).WithAlpha(face.a * 0.45f)), rounding * 0.6f);
    // The label shrinks to fit a narrow button rather than spill over its edges; one that would
    // shrink below the readable minimum breaks into lines at its spaces instead.
    float size = button.fontSize * scale;
    bool wrap = false;
    ScreenBox labelBox = box;
    if (size > 0.5f && size < 2000.0f) {
        // The width kept free for the label leaves out part of the rounded corners on both sides.
        const float room = box.Width() - 2 * std::max(rounding * 0.5f, 8.0f * scale);
        const float width = canvas.fonts.Pick(size)->CalcTextSizeA(size, FLT_MAX, 0.0f, button.label.c_str()).x;
        if (width > room && width > 0) {
            // A label 200 wide at size 56 with room for 100 would shrink to 28. If the minimum is
            // 30 and the label has a space, it wraps; otherwise it takes the smaller size.
            const float shrunk = size * std::max(room, 0.0f) / width;
            if (shrunk < minimumText && button.label.find(' ') != std::string::npos) {
                wrap = true;
                const float pad = std::max(2.0f, 3.0f * scale);
                // Wrapped lines get a slimmer margin than a single line, which gives the words
                // more width before they have to shrink.
                labelBox = {{box.min.x + pad, box.min.y}, {box.max.x - pad, box.max.y}};
                size = WrappedSize(canvas.fonts, size, minimumText, button.label, labelBox.Width(), labelBox.Height());
            } else {
                size = shrunk;
            }
        }
    }
    // A single word cannot be wrapped, so its shrinking ends here at the readable minimum.
    size = std::max(size, minimumText);
    // Light labels get the dark outline; a dark label on a light face reads without one.
    const Rgba& ink = button.labelColour;
    // This is the weighted brightness of the label colour: white gives 1 and gets an outline, pure
    // blue gives 0.07 and does not.
    const bool outline = 0.2126f * ink.r + 0.7152f * ink.g + 0.0722f * ink.b > 0.5f;
    Record(canvas,
           DrawTextInBox(dl, canvas.fonts.Pick(size), size, labelBox, button.label, ToImColour(button.labelColour), HorizontalAlign::Centre,
                         VerticalAlign::Middle, wrap, outline),
           size, false, button.label);
}

void DrawTextField(const OverlayCanvas& canvas, const OverlayTextField& field, const ScreenBox& box, float scale, float minimumText) {
    ImDrawList* dl = canvas.drawList;
    const float rounding = std::min(box.Height() * 0.25f, 20.0f * scale);
    dl->AddRectFilled(box.min, box.max, ToImColour(field.colour), rounding);
    const Rgba border = field.focused ? Rgba{0.25f, 0.55f, 1.0f} : Rgba{0.7f, 0.7f, 0.75f};
    dl->AddRect(box.min, box.max, ToImColour(border, field.colour.a), rounding, 0, std::max(1.0f, (field.focused ? 6.0f : 3.0f) * scale));
    const float padding = std::max(4.0f, 24.0f * scale);
    const ScreenBox inner{{box.min.x + padding, box.min.y}, {box.max.x - padding, box.max.y}};
    const float size = std::max(field.fontSize * scale, minimumText);
    ImFont* font = canvas.fonts.Pick(size);
    // Keeps scrolled text inside the field. The matching pop at the end must be reached on every
    // path, or later items would be clipped to this field.
    dl->PushClipRect(box.min, box.max, true);
    const bool empty = field.text.empty();
    const std::string& shown = empty ? field.placeholder : field.text;
    // A placeholder counts as zero width, so it does not scroll and the caret stands at the start
    // of the field.
    float textWidth = empty ? 0.0f : font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size()).x;
    // Long text scrolls so the caret end stays visible.
    ScreenBox textBox = inner;
    // Text 500 wide in an inner width of 300 starts 200 further left, which puts its end at the
    // inner right edge.
    if (textWidth > inner.Width()) textBox.min.x -= textWidth - inner.Width();
    // Long text scrolls out of the field's left side; only what shows is listed.
    ScreenBox ink = DrawTextInBox(dl, font, size, textBox, shown, ToImColour(empty ? field.placeholderColour : field.textColour),
                                  HorizontalAlign::Left, VerticalAlign::Middle, false, false);
    ink.min.x = std::max(ink.min.x, box.min.x);
    ink.max.x = std::min(ink.max.x, box.max.x);
    Record(canvas, ink, size, false, shown);
    // The caret shows for the first 0.6 of every second.
    if (field.focused && std::fmod(canvas.timeSeconds, 1.0) < 0.6) {
        const float x = textBox.min.x + textWidth + 2 * scale;
        const float half = size * 0.55f;
        const float cy = box.Centre().y;
        dl->AddLine(ImVec2(x, cy - half), ImVec2(x, cy + half), ToImColour(field.textColour), std::max(1.5f, 4 * scale));
    }
    dl->PopClipRect();
}

}  // namespace

ImFont* OverlayFonts::Pick(float pixelSize) const {
    // The small face is stretched by up to a quarter: built at 26 pixels, it serves sizes up to
    // 32.5, and larger texts use the big face. If just one face is loaded it serves every size,
    // and with none the result is null.
    if (small && pixelSize <= small->FontSize * 1.25f) return small;
    return large ? large : small;
}

// The glyph ranges are static because the atlas keeps the pointer and reads it later, when it is
// built.
OverlayFonts AddOverlayFonts(ImFontAtlas& atlas) {
    // Latin-1, Latin Extended-A (names), dashes, quotes, bullets, ellipsis, euro.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x20AC, 0x20AC, 0};
    const std::span<const unsigned char> data = PackedFontData();
    OverlayFonts fonts;
    ImFontConfig config;
    config.FontDataOwnedByAtlas = false;  // the bytes live in the binary
    config.OversampleH = 2;
    config.OversampleV = 1;
    // ImGui takes a mutable pointer, but with ownership turned off it does not free these bytes.
    void* bytes = const_cast<unsigned char*>(data.data());
    fonts.small = atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data.size()), 26.0f, &config, ranges);
    // Less oversampling keeps the large glyphs from taking up too much of the atlas.
    config.OversampleH = 1;
    fonts.large = atlas.AddFontFromMemoryTTF(bytes, static_cast<int>(data.size()), 64.0f, &config, ranges);
    return fonts;
}

namespace {
// The comparisons are strict, so boxes that merely share an edge do not cross.
bool Crosses(const ScreenBox& a, const ScreenBox& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

void DrawWorldTexts(const OverlayCanvas& canvas, const DrawList& list, const OverlayTransform& transform,
                    std::span<const DrawnText> overlayTexts) {
    if (list.worldTexts.empty() || canvas.windowWidth <= 0 || canvas.windowHeight <= 0) return;
    const float aspect = canvas.windowWidth / canvas.windowHeight;
    const float fov = std::clamp(list.camera.verticalFovDegrees, 1.0f, 179.0f) * kPi / 180.0f;
    // Pixels covered by one world unit at depth 1. With a 60 degree view and a height of 720 this
    // is about 624, so a label 0.5 high at depth 10 is about 31 pixels tall. Clamping the angle
    // keeps the tangent positive and finite.
    const float pixelsPerUnitAtOne = canvas.windowHeight / (2.0f * std::tan(fov * 0.5f));
    struct Placed {
        const WorldText* text;
        ViewportPoint point;
    };
    std::vector<Placed> placed;
    placed.reserve(list.worldTexts.size());
    for (const WorldText& t : list.worldTexts) {
        if (t.text.empty() || !t.position.IsFinite() || !std::isfinite(t.size)) continue;
        const ViewportPoint p = WorldToViewport(list.camera, aspect, t.position);
        // Drops labels behind the camera or before the near plane, whose projected position would
        // be meaningless.
        if (p.depth <= list.camera.nearClip) continue;
        placed.push_back({&t, p});
    }
    // Copied: the world texts drawn below are listed after the overlay's.
    std::vector<ScreenBox> areas;
    // The span may look into the same vector that Record appends to, and growing that vector would
    // move its storage.
    areas.reserve(overlayTexts.size());
    for (const DrawnText& t : overlayTexts)
        if (!t.inWorld) areas.push_back({{t.box.x, t.box.y}, {t.box.x + t.box.width, t.box.y + t.box.height}});
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.point.depth > b.point.depth; });
    // A label never runs wider than this share of the window: a long name shrinks instead.
    constexpr float kWidest = 0.92f;
    for (const Placed& p : placed) {
        float size = p.text->size * pixelsPerUnitAtOne / p.point.depth;
        // This tests the natural size, before it is raised to the minimum. A label that would be
        // under 3 pixels disappears with distance instead of staying at the readable size for
        // ever.
        if (size < 3.0f || size > canvas.windowHeight) continue;
        // A label far off or on a short screen still reads: never below the overlay's minimum.
        size = std::max(size, transform.minimumTextPixels);
        ImFont* font = canvas.fonts.Pick(size);
        float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p.text->text.c_str()).x;
        if (width > canvas.windowWidth * kWidest && width > 0) {
            // The width limit is applied after the minimum and takes precedence over it, so a very
            // long label can end up smaller than the minimum.
            size *= canvas.windowWidth * kWidest / width;
            font = canvas.fonts.Pick(size);
            width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p.text->text.c_str()).x;
        }
        const float x = p.point.x * canvas.windowWidth;
        // Viewport y counts upwards and window y downwards, hence the flip. The label's bottom
        // edge sits on the projected point.
        const float bottom = (1.0f - p.point.y) * canvas.windowHeight;
        ScreenBox box{{x - width * 0.5f - 1, bottom - size}, {x + width * 0.5f + 1, bottom}};
        auto crossed = [&](const ScreenBox& b) { return std::any_of(areas.begin(), areas.end(), [&](const ScreenBox& a) { return Crosses(a, b); }); };
        if (crossed(box)) {
            // Overlay texts at its sides: the label shrinks into the gap between them, if it
            // stays readable there; one with overlay text right above or below it is left out.
            float left = 0, right = canvas.windowWidth;
            bool covered = false;
            for (const ScreenBox& a : areas) {
                if (!Crosses(a, box)) continue;
                // The label stays centred on its point, so an area spanning that x cannot be
                // dodged by shrinking.
                if (a.min.x <= x && x <= a.max.x) covered = true;
                if (a.max.x < x) left = std::max(left, a.max.x);
                if (a.min.x > x) right = std::min(right, a.min.x);
            }
            // Staying centred means the nearer neighbour limits both sides. With x at 400 and a
            // gap from 340 to 600, the room is 2 * 60 - 8 = 112, so a label 200 wide at size 40
            // shrinks to 22.4.
            const float room = 2 * std::min(x - left, right - x) - 8;
            if (covered || !(room > 0) || width <= 0) continue;
            const float shrunk = size * std::min(1.0f, room / width);
            if (shrunk < transform.minimumTextPixels) continue;
            size = shrunk;
            font = canvas.fonts.Pick(size);
            width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, p.text->text.c_str()).x;
            box = {{x - width * 0.5f - 1, bottom - size}, {x + width * 0.5f + 1, bottom}};
            // Measured again because the other font face may not scale in exact proportion; a
            // label that still crosses an overlay text is left out.
            if (crossed(box)) continue;
        }
        // Listed as a world text, which the area filter above passes over: labels give way to
        // overlay texts but not to one another.
        Record(canvas,
               DrawTextInBox(canvas.drawList, font, size, box, p.text->text, ToImColour(p.text->colour), HorizontalAlign::Centre,
                             VerticalAlign::Bottom, false, p.text->shadow),
               size, true, p.text->text);
    }
}

void DrawOverlay(const OverlayCanvas& canvas, std::span<const OverlayItem> items, const OverlayTransform& transform) {
    const float scale = transform.scale;
    const float minimumText = transform.minimumTextPixels;
    for (const OverlayItem& item : items) {
        std::visit(
            [&](const auto& element) {
                // A bad rect drops just this item, and the loop goes on with the next.
                if (!Finite(element.rect)) return;
                const ScreenBox box = ToScreen(element.rect, transform, canvas.windowHeight);
                using T = std::decay_t<decltype(element)>;
                if constexpr (std::is_same_v<T, OverlayText>) {
                    // Wrapped text is fitted to the width and height of its rect, while unwrapped
                    // text is fitted to the width alone.
                    const float size =
                        element.wrap ? WrappedSize(canvas.fonts, element.fontSize * scale, minimumText, element.text, box.Width(), box.Height())
                                     : FittedSize(canvas.fonts, element.fontSize * scale, minimumText, element.text, box.Width(), true);
                    Record(canvas,
                           DrawTextInBox(canvas.drawList, canvas.fonts.Pick(size), size, box, element.text, ToImColour(element.colour),
                                         element.horizontal, element.vertical, element.wrap, element.shadow),
                           size, false, element.text);
                } else if constexpr (std::is_same_v<T, OverlayImage>) {
                    DrawImage(canvas, element, box, scale);
                } else if constexpr (std::is_same_v<T, OverlayButton>) {
                    DrawButton(canvas, element, box, scale, minimumText);
                } else {
                    DrawTextField(canvas, element, box, scale, minimumText);
                }
            },
            item);
    }
}

std::vector<DrawnText> MeasureOverlayTexts(std::span<const OverlayItem> items, const OverlayTransform& transform,
                                           float windowWidth, float windowHeight) {
    // A context of its own, kept for the process: the atlas is built on the CPU, and the draw
    // list's vertices are thrown away.
    static ImGuiContext* context = nullptr;
    static OverlayFonts fonts;
    // Remembered so that the caller's context, or none at all, is current again on return.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    if (!context) {
        context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        // Without these settings ImGui would use its default settings and log file names.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        fonts = AddOverlayFonts(*io.Fonts);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Asking for the pixels builds the atlas. No renderer is attached to this context to do
        // it, and text cannot be measured before it is built.
        io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ImGui::SetCurrentContext(context);
    std::vector<DrawnText> drawn;
    if (fonts.small && fonts.large && windowWidth > 0 && windowHeight > 0) {
        ImGuiIO& io = ImGui::GetIO();
        // ImGui expects a display size and a positive time step before a frame starts.
        io.DisplaySize = ImVec2(windowWidth, windowHeight);
        io.DeltaTime = 1.0f / 60;
        ImGui::NewFrame();
        OverlayCanvas canvas{ImGui::GetForegroundDrawList(), fonts, windowWidth, windowHeight, 0, &drawn};
        DrawOverlay(canvas, items, transform);
        // Ends the frame without rendering it, since the records in the list are all that is
        // wanted.
        ImGui::EndFrame();
    }
    ImGui::SetCurrentContext(previous);
    return drawn;
}

}  // namespace tiltyard::render
