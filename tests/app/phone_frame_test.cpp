// The frames a phone shows, as drawn: on a 360 x 640 phone held upright and turned, every button
// of the start scene, the pause panel and the win pop-up lies wholly on the screen, is a
// fingertip (44 CSS pixels) both ways, and overlaps no other.
#include <gtest/gtest.h>

#if TILTYARD_HAS_WINDOW
#include <string>
#include <vector>

#include "app/SceneDrawing.h"
#include "content/GameContent.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "support/temp_data_dir.h"

namespace tiltyard {
namespace {

struct Shot {
    const char* name;
    int scene;
    void (*show)(Runtime&);
};

std::vector<render::OverlayButton> DrawnButtons(const Shot& shot, int w, int h) {
    test::TempDataDir dir;
    Log().quiet = true;
    Runtime runtime;
    content::InstallGame(runtime);
    runtime.screen = {w, h};
    runtime.LoadSceneNow(shot.scene);
    runtime.Frame(1.0f / 60);
    shot.show(runtime);
    runtime.Frame(1.0f / 60);
    Log().quiet = false;
    render::DrawList list;
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, static_cast<float>(w), static_cast<float>(h));
    app::BuildDrawList(*runtime.ActiveScene(), w, h, overlay, list);
    // In window pixels, as the frame shows them.
    std::vector<render::OverlayButton> buttons;
    for (const auto& item : list.overlay)
        if (const auto* b = std::get_if<render::OverlayButton>(&item)) {
            buttons.push_back(*b);
            buttons.back().rect = overlay.ToWindow(b->rect);
        }
    return buttons;
}

bool Overlap(const render::Rect& a, const render::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Describe(const render::OverlayButton& b) {
    return "\"" + b.label + "\" at " + std::to_string(static_cast<int>(b.rect.x)) + "," + std::to_string(static_cast<int>(b.rect.y)) +
           " " + std::to_string(static_cast<int>(b.rect.width)) + "x" + std::to_string(static_cast<int>(b.rect.height));
}

void ExpectHoldable(const Shot& shot) {
    for (const auto& [w, h] : {std::pair{360, 640}, std::pair{640, 360}}) {
        const auto buttons = DrawnButtons(shot, w, h);
        const std::string where = std::string(shot.name) + " at " + std::to_string(w) + "x" + std::to_string(h) + ": ";
        EXPECT_FALSE(buttons.empty()) << where << "nothing to press";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const render::Rect& r = buttons[i].rect;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= w + 0.5f && r.y + r.height <= h + 0.5f)
                << where << Describe(buttons[i]) << " leaves the screen";
            EXPECT_TRUE(r.width >= 43.9f && r.height >= 43.9f) << where << Describe(buttons[i]) << " is smaller than a fingertip";
            for (std::size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(r, buttons[j].rect)) << where << Describe(buttons[i]) << " covers " << Describe(buttons[j]);
        }
    }
}

void Pause(Runtime& runtime) { runtime.SetPaused(true); }
void Win(Runtime& runtime) {
    // The pop-up as the match's end shows it; only the pop-up's buttons are drawn over the arena
    // with it, so the check is of the pop-up alone.
    if (SceneObject* popup = runtime.ActiveScene()->Find("WinPopup")) popup->SetActive(true);
}
void Nothing(Runtime&) {}

}  // namespace

TEST(PhoneFrame, ThePausePanelIsHoldable) { ExpectHoldable({"the pause panel", content::kArenaScene, Pause}); }
TEST(PhoneFrame, TheWinPopupIsHoldable) { ExpectHoldable({"the win pop-up", content::kArenaScene, Win}); }
TEST(PhoneFrame, TheStartSceneIsHoldable) { ExpectHoldable({"the start scene", content::kStartScene, Nothing}); }

}  // namespace tiltyard
#endif
