#pragma once
#include <span>
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

class Button;
class Tutorial;

// Markers at the left or right screen edge for riders outside the view, one per roster slot.
class IndicatorPanel : public Cloneable<IndicatorPanel, Behaviour>, public Singleton<IndicatorPanel> {
public:
    static constexpr float kInset = 40;

    // Samples the screen size once, when the scene is built.
    IndicatorPanel();

    float halfScreenWidth = 0;
    float halfScreenHeight = 0;
    ObjectRef testIndicator;
    // The HUD's own areas (leaderboard, countdown, goal, buttons, lines of text shown): no
    // marker covers them.
    std::vector<ObjectRef> hudAreas;
    std::vector<ObjectRef> testIndicator2D;
    std::vector<Ref<Image>> testIndicator2D_image;
    std::vector<Ref<TextLabel>> testIndicator2D_text;
    bool hideIndicators = false;

    void OnCreate() override;
    void BeforeFirstFrame() override;
    void LateUpdate() override;
    bool OnlyPresents() const override { return true; }

    // Each marker's label shows its rider's score (read every frame).
    void UpdateTextList();
    // Takes the opponents' markers off the screen (the tutorial's first steps) or back.
    void HideIndicators(bool hide);

    struct Placement {
        bool shown = false;
        float x = 0;
        float y = 0;
    };
    // Where a marker goes for a viewport point on a width x height screen: shown only at the
    // left or right edge, 40 pixels inside it.
    static Placement Place(Vec3 viewport, int width, int height, float halfWidth, float halfHeight);

    // A screen area in pixels from the screen centre, y up.
    struct Area {
        float left = 0, bottom = 0, right = 0, top = 0;
    };
    // Settles the placed markers (each `half` pixels from its centre to its edge, `reach`
    // pixels from its centre to the far end of its initial) on a width x height screen: whole
    // badges inside the screen, below (or above) every HUD area in their column, and spread
    // along each side instead of stacked. `order` is scratch space of the placements' size.
    static void Arrange(std::span<Placement> placements, int width, int height, float half, float reach,
                        std::span<const Area> areas, std::span<std::size_t> order);

    void Refs(RefVisitor& v) override {
        VisitRefs(v, testIndicator, hudAreas, testIndicator2D, testIndicator2D_image, testIndicator2D_text, initials_);
    }

private:
    void ReloadIndicatorList();
    void Paint();
    Ref<Camera> camera_;
    Ref<Tutorial> tutorial_;
    std::vector<int> shownScores_;
    // Each marker's second label: its rider's initial.
    std::vector<Ref<TextLabel>> initials_;
    std::vector<Placement> placements_;
    std::vector<std::size_t> order_;
    std::vector<Area> areas_;
    // Each HUD area's look, found once: an object only ever gains components, so the same
    // object with as many components as then still has the same first of each kind.
    struct AreaLook {
        ObjectId object;
        std::size_t components = 0;
        const Image* image = nullptr;
        const Button* button = nullptr;
        const TextLabel* text = nullptr;
    };
    std::vector<AreaLook> areaLooks_;
    float lastHalfWidth_ = -1, lastHalfHeight_ = -1;
};

}  // namespace tiltyard
