/*
 * Checks camera projection and world-matrix composition on plain numbers, with no window or GL
 * context. World positions go in and viewport points come back: (0.5, 0.5) is the centre, y grows
 * upwards, 1 is the top or right edge, and depth is measured along the camera's forward axis. A
 * parameterised test repeats the same expectations for several rotations, and the plain tests
 * after it pin single cases.
 */
#include "render/Projection.h"

#include <gtest/gtest.h>

namespace tiltyard::render {
namespace {

struct ProjectionCase {
    const char* name;
    // Test names and values show the case by its name.
    friend void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }
    Quat rotation;
};

class ProjectionTest : public testing::TestWithParam<ProjectionCase> {};

// Left-handed world: whatever the camera's rotation, its own right, up and forward axes must
// land right of centre, above centre and in front.
TEST_P(ProjectionTest, CameraAxesLandOnTheMatchingSideOfTheScreen) {
    Camera camera;
    // Away from the origin, so the camera's translation is tested along with its rotation.
    camera.position = {3, 2, -5};
    camera.rotation = GetParam().rotation;
    const Vec3 forward = camera.rotation * Vec3::Forward();
    const Vec3 right = camera.rotation * Vec3::Right();
    const Vec3 up = camera.rotation * Vec3::Up();
    const Vec3 ahead = camera.position + forward * 10.0f;

    const ViewportPoint centre = WorldToViewport(camera, 9.0f / 16.0f, ahead);
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.depth, 10.0f, 1e-3f);

    const ViewportPoint toRight = WorldToViewport(camera, 9.0f / 16.0f, ahead + right * 2.0f);
    EXPECT_GT(toRight.x, 0.5f);
    EXPECT_LT(toRight.x, 1.0f);
    EXPECT_NEAR(toRight.y, 0.5f, 1e-4f);

    const ViewportPoint above = WorldToViewport(camera, 9.0f / 16.0f, ahead + up * 2.0f);
    EXPECT_GT(above.y, 0.5f);
    EXPECT_NEAR(above.x, 0.5f, 1e-4f);

    // Three units behind the camera the depth is negative, so its sign tells a point behind from
    // one ahead.
    EXPECT_LT(WorldToViewport(camera, 9.0f / 16.0f, camera.position - forward * 3.0f).depth, 0.0f);
}

// The last argument turns each case's name into the test's suffix; gtest accepts letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Rotations, ProjectionTest,
                         testing::Values(ProjectionCase{"identity", Quat::Identity()},
                                         ProjectionCase{"yaw90", Quat::Euler(0, 90, 0)},
                                         ProjectionCase{"pitchedDown", Quat::Euler(35, 0, 0)},
                                         ProjectionCase{"yawPitchRoll", Quat::Euler(20, -130, 10)}),
                         [](const testing::TestParamInfo<ProjectionCase>& info) { return info.param.name; });

TEST(Projection, IdentityCameraShowsWorldPlusXOnTheRight) {
    Camera camera;  // at the origin, looking along +z
    const ViewportPoint p = WorldToViewport(camera, 1.0f, {1, 0, 5});
    EXPECT_GT(p.x, 0.5f);
    EXPECT_NEAR(p.y, 0.5f, 1e-5f);
    const ViewportPoint q = WorldToViewport(camera, 1.0f, {0, 1, 5});
    EXPECT_GT(q.y, 0.5f);
}

TEST(Projection, FieldOfViewEdgeMapsToTheTopEdge) {
    Camera camera;
    camera.verticalFovDegrees = 90;  // tan(45) = 1: y = z is the top edge
    EXPECT_NEAR(WorldToViewport(camera, 0.5f, {0, 4, 4}).y, 1.0f, 1e-4f);
    // Aspect 0.5: the right edge is at x = z * 0.5.
    EXPECT_NEAR(WorldToViewport(camera, 0.5f, {2, 0, 4}).x, 1.0f, 1e-4f);
}

TEST(Projection, BadCameraValuesStillGiveAFiniteProjection) {
    // A zero field of view and a zero aspect would each divide by zero in the usual perspective
    // formula, and the clip planes are negative and in reverse order.
    Camera camera;
    camera.verticalFovDegrees = 0;
    camera.nearClip = -1;
    camera.farClip = -5;
    const glm::mat4 m = ProjectionMatrix(camera, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_TRUE(std::isfinite(m[c][r]));
}

TEST(WorldMatrix, ComposeScalesThenRotatesThenTranslates) {
    // Scaling first stretches (1, 0, 0) to length 2 before the quarter turn lays it along z.
    // Turning first would leave it at length 1, because the z scale is 1.
    const WorldMatrix m = WorldMatrix::Compose({1, 2, 3}, Quat::AxisAngle(Vec3::Up(), 90), {2, 1, 1});
    const Vec3 p = m.TransformPoint({1, 0, 0});
    const Vec3 expected = Vec3(1, 2, 3) + Quat::AxisAngle(Vec3::Up(), 90) * Vec3(2, 0, 0);
    EXPECT_NEAR(p.x, expected.x, 1e-5f);
    EXPECT_NEAR(p.y, expected.y, 1e-5f);
    EXPECT_NEAR(p.z, expected.z, 1e-5f);
    EXPECT_EQ(m.Translation(), Vec3(1, 2, 3));
}

}  // namespace
}  // namespace tiltyard::render
