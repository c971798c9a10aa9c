#pragma once
#include <vector>

#include "core/Math.h"
#include "engine/Behaviour.h"
#include "engine/Ref.h"
#include "engine/Singleton.h"
#include "engine/graphics/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {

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
    std::vector<ObjectRef> testIndicator2D;
    std::vector<Ref<Image>> testIndicator2D_image;
    std::vector<Ref<TextLabel>> testIndicator2D_text;
    bool hideIndicators = false;

    void OnCreate() override;
    void BeforeFirstFrame() override;
    void LateUpdate() override;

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

    void Refs(RefVisitor& v) override { VisitRefs(v, testIndicator, testIndicator2D, testIndicator2D_image, testIndicator2D_text); }

private:
    void ReloadIndicatorList();
    void Paint();
    Ref<Camera> camera_;
    Ref<Tutorial> tutorial_;
    std::vector<int> shownScores_;
};

}  // namespace tiltyard
