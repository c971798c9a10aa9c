#include "hud/IndicatorPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "arena/EnemyMain.h"
#include "arena/EnemysList.h"
#include "arena/Tutorial.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/graphics/Camera.h"
#include "hud/MainCamera.h"

namespace tiltyard {

namespace {
ScreenSize CurrentScreen() { return Runtime::Exists() ? Runtime::Current().screen : ScreenSize{}; }

const std::vector<Ref<EnemyMain>>* Roster() {
    const EnemysList* roster = EnemysList::Instance();
    return roster ? &roster->enemyMainList : nullptr;
}

// A projection without a finite value (a point on the camera) counts as the view's centre.
float FiniteOrCentre(float v) { return std::isnan(v) ? 0.5f : v; }
}  // namespace

IndicatorPanel::IndicatorPanel() {
    const ScreenSize screen = CurrentScreen();
    halfScreenWidth = static_cast<float>(screen.width / 2);
    halfScreenHeight = static_cast<float>(screen.height / 2);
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
    if (hide != hideIndicators) HideIndicators(hide);
    UpdateTextList();
    if (!hideIndicators) Paint();
}

IndicatorPanel::Placement IndicatorPanel::Place(Vec3 viewport, int width, int height, float halfWidth, float halfHeight) {
    const float vx = Clamp01(FiniteOrCentre(viewport.x));
    const float vy = Clamp01(FiniteOrCentre(viewport.y));
    Placement p;
    p.x = vx * static_cast<float>(width) - halfWidth;
    p.y = vy * static_cast<float>(height) - halfHeight;
    // The side is read from the clamped viewport x itself, so an odd width cannot lose the left
    // edge to the rounded-down half.
    const bool left = vx <= 0;
    p.shown = left || vx >= 1;
    p.x += left ? kInset : -kInset;
    return p;
}

void IndicatorPanel::Paint() {
    const auto* riders = Roster();
    const Camera* camera = MainCamera(camera_);
    if (!riders || !camera) return;
    const ScreenSize screen = CurrentScreen();
    const std::size_t n = std::min(riders->size(), testIndicator2D.size());
    for (std::size_t i = 0; i < n; ++i) {
        const EnemyMain* rider = (*riders)[i].Get();
        SceneObject* marker = testIndicator2D[i].Get();
        if (!rider || !marker || !rider->chicken) continue;
        const Vec3 viewport = camera->WorldToViewport(rider->chicken->transform().Position());
        const Placement p = Place(viewport, screen.width, screen.height, halfScreenWidth, halfScreenHeight);
        marker->SetActive(p.shown);
        marker->transform().localPosition = {p.x, p.y, 0};
    }
}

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
    }
}

void IndicatorPanel::UpdateTextList() {
    const auto* riders = Roster();
    if (!riders) return;
    const std::size_t n = std::min(riders->size(), testIndicator2D_text.size());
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
        if (!rider || rider->isThisPlayer) continue;
        if (SceneObject* marker = testIndicator2D[i].Get()) marker->SetActive(!hide);
    }
}

}  // namespace tiltyard
