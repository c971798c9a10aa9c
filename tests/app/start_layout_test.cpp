// The start scene on the desktop's usual windows, wide and 4:3: no drawn widget cuts another (a
// page's own heading and buttons lie inside it, which is no cut), and neither the mount nor the
// longest name it can carry sits behind one.
#include <gtest/gtest.h>

#if TILTYARD_HAS_WINDOW
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/SceneDrawing.h"
#include "content/GameContent.h"
#include "effects/PlayerName.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "render/Projection.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

struct Drawn {
    std::string what;
    render::Rect rect;  // window pixels, origin bottom left
};

// The casts drop fractions, so a panel at 10.7, 20.2 reads "panel at 10,20". The checks use the
// unrounded rectangle.
std::string Describe(const Drawn& d) {
    return d.what + " at " + std::to_string(static_cast<int>(d.rect.x)) + "," + std::to_string(static_cast<int>(d.rect.y)) + " " +
           std::to_string(static_cast<int>(d.rect.width)) + "x" + std::to_string(static_cast<int>(d.rect.height));
}

// True when two rectangles share area and neither lies within the other. Spans 0 to 100 and 90 to
// 110 cut each other; 0 to 100 and 20 to 40 do not. The comparisons are strict, so edges that
// merely touch are no overlap.
bool Cut(const render::Rect& a, const render::Rect& b) {
    const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    // Half a pixel of slack keeps rounding in the overlay transform from turning a flush child
    // into a cut.
    auto inside = [](const render::Rect& i, const render::Rect& o) {
        return i.x >= o.x - 0.5f && i.y >= o.y - 0.5f && i.x + i.width <= o.x + o.width + 0.5f && i.y + i.height <= o.y + o.height + 0.5f;
    };
    return overlap && !inside(a, b) && !inside(b, a);
}

// Unlike Cut, this counts nesting as well: a panel that wholly encloses the mount would hide it.
bool Overlap(const render::Rect& a, const render::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// All the rectangles are in window pixels from the bottom left, so widgets and projected world
// shapes can be compared directly.
struct Frame {
    std::vector<Drawn> widgets;
    render::Rect mount;
    render::Rect name;  // room the longest name takes above the mount
};

Frame DrawStartScene(int w, int h) {
    test::TempDataDir dir;
    Log().quiet = true;
    Runtime runtime;
    content::InstallGame(runtime);
    // Set before the scene loads, so that loading and both frames run at the size being tested.
    runtime.screen = {w, h};
    runtime.LoadSceneNow(content::kStartScene);
    runtime.Frame(1.0f / 60);
    runtime.Frame(1.0f / 60);
    Log().quiet = false;
    render::DrawList list;
    // Overlay items carry rectangles in the overlay's own units. The same transform builds the
    // list and then maps those rectangles to window pixels, so the two steps agree.
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, static_cast<float>(w), static_cast<float>(h));
    app::BuildDrawList(*runtime.ActiveScene(), w, h, overlay, list);

    Frame frame;
    for (const auto& item : list.overlay) {
        // The list holds several kinds of item; the four handled here become widgets, and an item
        // of another kind would be passed over.
        if (const auto* b = std::get_if<render::OverlayButton>(&item))
            frame.widgets.push_back({"button \"" + b->label + "\"", overlay.ToWindow(b->rect)});
        else if (const auto* i = std::get_if<render::OverlayImage>(&item))
            frame.widgets.push_back({"panel", overlay.ToWindow(i->rect)});
        else if (const auto* f = std::get_if<render::OverlayTextField>(&item))
            frame.widgets.push_back({"name field", overlay.ToWindow(f->rect)});
        else if (const auto* t = std::get_if<render::OverlayText>(&item))
            frame.widgets.push_back({"text \"" + t->text.substr(0, 20) + "\"", overlay.ToWindow(t->rect)});
    }

    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    auto project = [&](Vec3 p) {
        const render::ViewportPoint v = render::WorldToViewport(list.camera, aspect, p);
        return std::pair{v.x * static_cast<float>(w), v.y * static_cast<float>(h)};
    };
    // The mount, side-on: its body from nose to tail, hooves to ears.
    const SceneObject* mount = runtime.ActiveScene()->Find("Mount");
    const Vec3 at = mount->transform().Position();
    const Vec3 along = mount->transform().Rotation() * Vec3::Forward();
    // Starts inside out, so the first projected corner sets all four limits.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (float s : {-1.2f, 1.2f})
        for (float up : {0.0f, 2.2f}) {
            // Projects four points: 1.2 units either way along the mount's heading, at heights 0
            // and 2.2. The heights are measured from world zero, not from the mount's own y.
            const auto [x, y] = project(Vec3{at.x + along.x * s, up, at.z + along.z * s});
            // Taking the smallest and largest values gives the same box whether the nose points
            // left or right on screen.
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    frame.mount = {x0, y0, x1 - x0, y1 - y0};
    // The name as the renderer sizes it: a line of the label's world height, never wider than
    // 92 % of the window; its width taken generously for the longest name.
    const SceneObject* label = runtime.ActiveScene()->Find("NameLabel");
    const Vec3 base = label->transform().Position();
    const render::ViewportPoint v = render::WorldToViewport(list.camera, aspect, base);
    // Pixels per world unit at depth 1. With a 60 degree field and a height of 720 this is about
    // 624; at depth 10 a label half a unit high then takes about 31 pixels.
    const float pixelsPerUnit = static_cast<float>(h) / (2.0f * std::tan(list.camera.verticalFovDegrees * 0.5f * 3.14159265f / 180.0f));
    float size = 0.5f * pixelsPerUnit / v.depth;
    float width = 0.55f * size * static_cast<float>(kPlayerNameCharacters);
    // Height and width shrink by the same ratio. In a window 800 wide the limit is 736, so a name
    // 920 wide is scaled by 0.8.
    if (width > 0.92f * static_cast<float>(w)) {
        size *= 0.92f * static_cast<float>(w) / width;
        width = 0.92f * static_cast<float>(w);
    }
    // Centred across the label's projected point and rising from it by one line height.
    frame.name = {v.x * static_cast<float>(w) - width / 2, v.y * static_cast<float>(h), width, size};
    return frame;
}

}  // namespace

TEST(StartLayout, NothingCutsAnotherOnWideAndSquarishWindows) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{960, 540}, std::pair{1024, 768}, std::pair{800, 600}}) {
        const Frame frame = DrawStartScene(w, h);
        const std::string where = std::to_string(w) + "x" + std::to_string(h) + ": ";
        // Stops here when the list is empty, since the loops below would then pass without
        // checking anything.
        ASSERT_FALSE(frame.widgets.empty()) << where << "nothing drawn";
        for (std::size_t i = 0; i < frame.widgets.size(); ++i) {
            const Drawn& a = frame.widgets[i];
            EXPECT_TRUE(a.rect.x >= -0.5f && a.rect.y >= -0.5f && a.rect.x + a.rect.width <= w + 0.5f && a.rect.y + a.rect.height <= h + 0.5f)
                << where << Describe(a) << " leaves the window";
            // Starting at i + 1 tests a pair once, which is enough because Cut gives the same
            // answer in either order.
            for (std::size_t j = i + 1; j < frame.widgets.size(); ++j)
                EXPECT_FALSE(Cut(a.rect, frame.widgets[j].rect)) << where << Describe(a) << " cuts " << Describe(frame.widgets[j]);
            // Overlap is used here rather than Cut, as a widget drawn wholly within the mount's
            // box is also a failure.
            EXPECT_FALSE(Overlap(a.rect, frame.mount)) << where << Describe(a) << " covers the mount, "
                                                       << Describe({"mount", frame.mount});
            EXPECT_FALSE(Overlap(a.rect, frame.name)) << where << Describe(a) << " covers the mount's name, "
                                                      << Describe({"name", frame.name});
        }
    }
}

}  // namespace tiltyard
#endif
