/*
 * Keeps a marker for each rider at the left or right screen edge, shown while the rider is off
 * that side of the view. ReloadIndicatorList clones the markers and fills lists matched to the
 * roster by index. Each LateUpdate refreshes the scores and, unless the opponents are hidden,
 * calls Paint, which projects the riders through Place, collects the HUD areas in the way, has
 * Arrange spread the markers and writes the result to them. The layout is in screen pixels from
 * the screen's centre, y upwards.
 */
#include "hud/IndicatorPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Tutorial.h"
#include "effects/InitialLabel.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widget.h"
#include "hud/MainCamera.h"

namespace tiltyard {

namespace {
ScreenSize CurrentScreen() { return Runtime::Exists() ? Runtime::Current().screen : ScreenSize{}; }

// Null while there is no roster; the callers then leave the markers as they are.
const std::vector<Ref<EnemyMain>>* Roster() {
    const EnemysList* roster = EnemysList::Instance();
    return roster ? &roster->enemyMainList : nullptr;
}

// A projection without a finite value (a point on the camera) counts as the view's centre.
float FiniteOrCentre(float v) { return std::isnan(v) ? 0.5f : v; }

// The badge of a marker image is 0.4 of its width across from its centre (the overlay draws it so).
constexpr float kBadge = 0.4f;
// Reference pixels from a marker's centre to the middle of its initial, on its inward side.
constexpr float kInitialOffset = 70;

}  // namespace

IndicatorPanel::IndicatorPanel() {
    const ScreenSize screen = CurrentScreen();
    halfScreenWidth = static_cast<float>(screen.width / 2);
    halfScreenHeight = static_cast<float>(screen.height / 2);
    lastHalfWidth_ = halfScreenWidth;
    lastHalfHeight_ = halfScreenHeight;
}

void IndicatorPanel::OnCreate() { SetInstance(this); }

void IndicatorPanel::BeforeFirstFrame() {
    ReloadIndicatorList();
    tutorial_ = GetScene().FindObjectOfType<Tutorial>();
}

// The panel reads the match each frame: the tutorial's hidden opponents, the riders' scores and
// where they are.
void IndicatorPanel::LateUpdate() {
    const Tutorial* guide = tutorial_.Get();
    const bool hide = guide && guide->opponentsHidden;
    // Only a change is passed on; without a tutorial nothing is hidden.
    if (hide != hideIndicators) HideIndicators(hide);
    UpdateTextList();
    // HideIndicators(false) has just switched on every opponent's marker; Paint then switches off
    // those whose riders are in view.
    if (!hideIndicators) Paint();
}

IndicatorPanel::Placement IndicatorPanel::Place(Vec3 viewport, int width, int height, float halfWidth, float halfHeight) {
    // Clamping brings a point beyond the view onto its edge, while a NaN in x becomes 0.5 and so
    // hides the marker.
    const float vx = Clamp01(FiniteOrCentre(viewport.x));
    const float vy = Clamp01(FiniteOrCentre(viewport.y));
    Placement p;
    // On a 1080 x 1920 screen, viewport (1.3, 0.75) is clamped to (1, 0.75) and gives (540, 480),
    // before x is moved inwards by kInset.
    p.x = vx * static_cast<float>(width) - halfWidth;
    p.y = vy * static_cast<float>(height) - halfHeight;
    // The side is read from the clamped viewport x itself, so an odd width cannot lose the left
    // edge to the rounded-down half.
    const bool left = vx <= 0;
    p.shown = left || vx >= 1;
    p.x += left ? kInset : -kInset;
    return p;
}

// Treats each side on its own: collects its shown markers, finds the free part of the column,
// sorts them by height and spreads them in two sweeps. Placements change in place. `order` is
// scratch space and needs room for as many entries as there are placements, or the surplus markers
// are not spread.
void IndicatorPanel::Arrange(std::span<Placement> placements, int width, int height, float half, float reach,
                             std::span<const Area> areas, std::span<std::size_t> order) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float margin = std::max(4.0f, half * 0.25f);
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        std::size_t n = 0;
        float column = 0;
        for (std::size_t i = 0; i < placements.size() && n < order.size(); ++i) {
            Placement& p = placements[i];
            if (!p.shown || (p.x < 0) != left) continue;
            // The whole badge stays on the screen.
            p.x = left ? std::max(p.x, -w / 2 + half * kBadge / 0.5f) : std::min(p.x, w / 2 - half * kBadge / 0.5f);
            // Place gives all shown markers of a side the same x, so the last one stands for the
            // column.
            column = p.x;
            order[n++] = i;
        }
        if (n == 0) continue;
        // What is left of the side's column between the HUD's areas at its top and bottom.
        const float inner = left ? column + reach : column - reach;
        // The column covers the marker and its initial, which may reach further inwards. With half
        // 50 and reach 100, a left column at -500 runs from -550 to -400.
        const float columnLeft = std::min(column - half, inner), columnRight = std::max(column + half, inner);
        float top = h / 2 - half - margin, bottom = -h / 2 + half + margin;
        for (const Area& a : areas) {
            if (a.right <= columnLeft || a.left >= columnRight) continue;
            // An area centred in the upper half lowers the top limit; one in the lower half, or
            // exactly central, raises the bottom.
            if (a.top + a.bottom > 0)
                top = std::min(top, a.bottom - half - margin);
            else
                bottom = std::max(bottom, a.top + half + margin);
        }
        // Areas may leave no room at all. The limits then meet halfway, since std::clamp must not
        // get a low bound above its high one, and the side's markers share one point.
        if (top < bottom) top = bottom = (top + bottom) / 2;
        // Highest first; equal heights keep roster order, so a frame's layout is the same each run.
        std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), [&](std::size_t a, std::size_t b) {
            return placements[a].y != placements[b].y ? placements[a].y > placements[b].y : a < b;
        });
        float step = 2 * half + margin;
        // With half 50 the margin is 12.5 and the step 112.5, so five markers need 450; if only
        // 300 are free the step shrinks to 75 and they overlap evenly.
        if (n > 1 && step * static_cast<float>(n - 1) > top - bottom) step = (top - bottom) / static_cast<float>(n - 1);
        // Starting one step above the top leaves the first marker bound by the top alone.
        float previous = top + step;
        for (std::size_t k = 0; k < n; ++k) {
            Placement& p = placements[order[k]];
            p.y = std::min(std::clamp(p.y, bottom, top), previous - step);
            previous = p.y;
        }
        // The downward sweep may push markers below the bottom; this one lifts them back. With
        // limits 100 and 0 and step 40, heights 10, 5, 0 become 10, -30, -70 and then 80, 40, 0.
        // The step was fitted to the room, so the lift cannot pass the top.
        float next = bottom - step;
        for (std::size_t k = n; k-- > 0;) {
            Placement& p = placements[order[k]];
            p.y = std::max(p.y, next + step);
            next = p.y;
        }
    }
}

void IndicatorPanel::Paint() {
    const auto* riders = Roster();
    const Camera* camera = MainCamera(camera_);
    if (!riders || !camera) return;
    const ScreenSize screen = CurrentScreen();
    // A turned or resized screen: the halves and the one-unit-per-pixel parent follow it.
    const float halfWidth = static_cast<float>(screen.width / 2), halfHeight = static_cast<float>(screen.height / 2);
    // Compared with the last screen's halves, not with halfScreenWidth, so a value set there from
    // elsewhere lasts until the screen changes.
    if (halfWidth != lastHalfWidth_ || halfHeight != lastHalfHeight_) {
        halfScreenWidth = halfWidth;
        halfScreenHeight = halfHeight;
        lastHalfWidth_ = halfWidth;
        lastHalfHeight_ = halfHeight;
    }
    const float perPixel = OverlayScale(screen.width, screen.height);
    const SceneObject* original = testIndicator.Get();
    // The inverse scale cancels the overlay's own, so a marker's local position is in screen
    // pixels; each marker is scaled by perPixel below to keep its size. On a screen 540 wide these
    // are 2 and 0.5.
    if (SceneObject* parent = original ? original->transform().Parent() : nullptr) parent->transform().SetLocalScale({1 / perPixel, 1 / perPixel, 1});
    const Image* look = original ? original->GetComponent<Image>() : nullptr;
    const float half = (look ? look->rect.width : 100.0f) * perPixel * 0.5f;
    const float reach = (kInitialOffset + 30) * perPixel;

    const std::size_t n = std::min(riders->size(), testIndicator2D.size());
    placements_.resize(n);
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const EnemyMain* rider = (*riders)[i].Get();
        // Reset first, because the vector still holds last frame's placement for a rider that is
        // skipped.
        placements_[i] = {};
        if (!rider || !testIndicator2D[i] || !rider->chicken) continue;
        const Vec3 viewport = camera->WorldToViewport(rider->chicken->transform().Position());
        placements_[i] = Place(viewport, screen.width, screen.height, halfScreenWidth, halfScreenHeight);
    }
    areas_.clear();
    areaLooks_.resize(hudAreas.size());
    for (std::size_t a = 0; a < hudAreas.size(); ++a) {
        const SceneObject* area = hudAreas[a].Get();
        if (!area || !area->activeInHierarchy()) continue;
        AreaLook& known = areaLooks_[a];
        // The components are looked up again only when the slot's object or its component count
        // changes, which spares the searches on a steady frame.
        if (known.object != area->Id() || known.components != area->Components().size())
            known = {area->Id(), area->Components().size(), area->GetComponent<Image>(), area->GetComponent<Button>(),
                     area->GetComponent<TextLabel>()};
        const Image* image = known.image;
        const Button* button = known.button;
        const TextLabel* text = known.text;
        // What can be seen or pressed takes up room: a visible image first, then a button even
        // under a transparent image, then a label with text. Anything else blocks nothing.
        const WidgetRect* rect = image && image->color.a > 0 ? &image->rect
                                 : button                    ? &button->rect
                                 : text && text->enabled() && !text->inWorld && !text->text.empty() ? &text->rect
                                                                                                     : nullptr;
        if (!rect) continue;
        const Vec3 at = area->transform().Position();
        float x = 0, y = 0;
        ReferenceToScreen(at.x, at.y, *rect, screen.width, screen.height, x, y);
        const float w = rect->width * perPixel * 0.5f, h = rect->height * perPixel * 0.5f;
        // From the bottom left origin to the screen's centre, to match what Place returns.
        x -= static_cast<float>(screen.width) / 2;
        y -= static_cast<float>(screen.height) / 2;
        areas_.push_back({x - w, y - h, x + w, y + h});
    }
    // A side can be spread only once all its markers are placed, hence the separate passes before
    // and after.
    Arrange(placements_, screen.width, screen.height, half, reach, areas_, order_);

    for (std::size_t i = 0; i < n; ++i) {
        const EnemyMain* rider = (*riders)[i].Get();
        SceneObject* marker = testIndicator2D[i].Get();
        if (!rider || !marker || !rider->chicken) continue;
        const Placement& p = placements_[i];
        marker->SetActive(p.shown);
        marker->transform().SetLocalPosition({p.x, p.y, 0});
        marker->transform().SetLocalScale({perPixel, perPixel, 1});
        if (!p.shown || i >= initials_.size()) continue;
        if (TextLabel* initial = initials_[i].Get()) {
            if (rider->nameText) InitialLabel::WriteInitial(rider->nameText->text, initial->text);
            // The offset is in the marker's own units; its scale makes it kInitialOffset *
            // perPixel pixels, which `reach` allows for.
            initial->GetTransform().SetLocalPosition({p.x < 0 ? kInitialOffset : -kInitialOffset, 0, 0});
        }
    }
}

// Adds an entry to every marker list for each roster slot, even when the slot, image or label is
// missing, so that one index means one rider throughout.
void IndicatorPanel::ReloadIndicatorList() {
    const auto* riders = Roster();
    const SceneObject* original = testIndicator.Get();
    if (!riders || !original) return;
    SceneObject* parent = original->transform().Parent();
    std::vector<TextLabel*> labels;
    for (const Ref<EnemyMain>& slot : *riders) {
        SceneObject& marker = GetScene().CloneUnder(*original, parent);
        testIndicator2D.emplace_back(&marker);
        Image* image = marker.GetComponent<Image>();
        if (image && slot && slot->nameText) image->color = slot->nameText->color;
        testIndicator2D_image.emplace_back(image);
        // Markers usually start hidden, so the label is looked up among inactive objects too.
        labels.clear();
        marker.GetComponentsInChildren(labels, true);
        TextLabel* label = labels.empty() ? nullptr : labels.front();
        // Every marker starts at a score of 0 (to_string also sidesteps a false g++ 12 warning).
        if (label) label->text = std::to_string(0);
        testIndicator2D_text.emplace_back(label);
        // The order of labels within the marker matters: the first shows the score, the second, if
        // there is one, the initial.
        initials_.emplace_back(labels.size() > 1 ? labels[1] : nullptr);
    }
    // Room is set aside here so that Paint's resizing need not allocate during play.
    placements_.reserve(testIndicator2D.size());
    order_.reserve(testIndicator2D.size());
    areas_.reserve(hudAreas.size());
    areaLooks_.reserve(hudAreas.size());
}

void IndicatorPanel::UpdateTextList() {
    const auto* riders = Roster();
    if (!riders) return;
    const std::size_t n = std::min(riders->size(), testIndicator2D_text.size());
    // New entries start at 0, matching the "0" already written on each cloned marker.
    if (shownScores_.size() < n) shownScores_.resize(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const EnemyMain* rider = (*riders)[i].Get();
        TextLabel* label = testIndicator2D_text[i].Get();
        // Written only when the score moved, so a steady frame allocates nothing.
        if (!rider || !label || rider->scores == shownScores_[i]) continue;
        shownScores_[i] = rider->scores;
        label->text = std::to_string(rider->scores);
    }
}

void IndicatorPanel::HideIndicators(bool hide) {
    hideIndicators = hide;
    const auto* riders = Roster();
    if (!riders) return;
    const std::size_t n = std::min(riders->size(), testIndicator2D.size());
    for (std::size_t i = 0; i < n; ++i) {
        const EnemyMain* rider = (*riders)[i].Get();
        // The player's own marker keeps its state here; only Paint switches it.
        if (!rider || rider->isThisPlayer) continue;
        if (SceneObject* marker = testIndicator2D[i].Get()) marker->SetActive(!hide);
    }
}

}  // namespace tiltyard
