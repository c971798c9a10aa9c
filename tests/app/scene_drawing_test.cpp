// What the window draws of a scene's screen widgets: stacking order, clear widgets, markers.
#include <gtest/gtest.h>

#if TILTYARD_HAS_WINDOW
#include <string>
#include <vector>

#include "app/SceneDrawing.h"
#include "engine/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace tiltyard {
namespace {

// The shape defaults to a rounded rectangle, so a test about order or alpha names a colour alone.
// The colour also serves as the image's identity in the drawn list.
Image& AddImage(SceneObject& o, Rgba colour, ImageShape shape = ImageShape::RoundedRect) {
    Image& image = o.AddComponent<Image>();
    image.color = colour;
    image.shape = shape;
    return image;
}

// Uses one fixed size, 1080 by 1920, for both the transform and the list. The positions in the
// tests depend on it, so change all of them together.
render::DrawList Draw(Scene& scene) {
    const render::OverlayTransform overlay = render::ComputeOverlayTransform({}, 1080, 1920);
    render::DrawList list;
    app::BuildDrawList(scene, 1080, 1920, overlay, list);
    return list;
}

// Reads the red channel of each overlay image in list order and skips text items, so distinct reds
// spell out the stacking order from bottom to top.
std::vector<float> Reds(const render::DrawList& list) {
    std::vector<float> reds;
    for (const auto& item : list.overlay)
        if (const auto* image = std::get_if<render::OverlayImage>(&item)) reds.push_back(image->colour.r);
    return reds;
}

TEST(SceneDrawing, OverlayStacksInHierarchyOrderNotCreationOrder) {
    Runtime runtime;
    runtime.RegisterScene(0, "T", [](Scene& scene) {
        SceneObject& markers = scene.CreateObject("Markers");
        AddImage(markers, {0.1f, 0, 0});
        SceneObject& board = scene.CreateObject("Board");
        // Creation order would give 0.1, 0.2, 0.15; walking the hierarchy gives 0.1, 0.15, 0.2,
        // because a child comes straight after its parent and before the parent's next sibling.
        AddImage(board, {0.2f, 0, 0});
        // Made after the board, but placed under the first parent: drawn under the board.
        AddImage(scene.CreateObject("Marker", &markers), {0.15f, 0, 0});
    });
    runtime.LoadSceneNow(0);
    EXPECT_EQ(Reds(Draw(*runtime.ActiveScene())), (std::vector<float>{0.1f, 0.15f, 0.2f}));
}

TEST(SceneDrawing, ClearWidgetsAreLeftOutAndMarkersPointAtTheirEdge) {
    Runtime runtime;
    runtime.RegisterScene(0, "T", [](Scene& scene) {
        AddImage(scene.CreateObject("Clear"), {1, 1, 1, 0});
        TextLabel& clearText = scene.CreateObject("ClearText").AddComponent<TextLabel>();
        clearText.text = "hidden";
        clearText.color = {1, 1, 1, 0};
        // On a width of 1080 these are 60 from the left edge, the exact middle and 60 from the
        // right edge.
        const float xs[] = {60, 540, 1020};
        for (float x : xs) {
            SceneObject& marker = scene.CreateObject("Marker");
            marker.transform().SetLocalPosition({x, 960, 0});
            AddImage(marker, {0.9f, 0.2f, 0.2f}, ImageShape::Marker);
        }
    });
    runtime.LoadSceneNow(0);
    const render::DrawList list = Draw(*runtime.ActiveScene());
    std::vector<float> points;
    for (const auto& item : list.overlay) {
        EXPECT_FALSE(std::holds_alternative<render::OverlayText>(item)) << "a clear label is not drawn";
        if (const auto* image = std::get_if<render::OverlayImage>(&item)) {
            EXPECT_GT(image->colour.a, 0) << "a clear image is not drawn";
            EXPECT_EQ(image->shape, render::ImageShape::Marker);
            points.push_back(image->rotationDegrees);
        }
    }
    // Left edge: points left; middle (the wheel's pointer): points down; right edge: right.
    EXPECT_EQ(points, (std::vector<float>{270, 180, 90}));
}

}  // namespace
}  // namespace tiltyard
#endif
