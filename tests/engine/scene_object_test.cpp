/*
 * Checks the change stamp that a transform carries, which lets others tell whether a placement
 * they have cached is out of date. The first test runs one kind of change at a time and expects a
 * stamp later than the clock reading taken just before. The second makes sure that reading a
 * placement, or moving the parent, leaves the object's own stamp as it was.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Scene.h"
#include "engine/SceneObject.h"

using namespace tiltyard;

namespace {

struct ChangeCase {
    const char* name;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
    void (*change)(Transform& t, SceneObject& other);
};

class TransformChange : public ::testing::TestWithParam<ChangeCase> {};

// Whoever caches a world placement relies on every change stamping the transform.
TEST_P(TransformChange, StampsTheTransformLaterThanAnyEarlierReading) {
    Scene scene{"Stamps", 0};
    SceneObject& other = scene.CreateObject("Other");
    other.transform().SetLocalPosition({1, 2, 3});
    SceneObject& object = scene.CreateObject("Object", &other);
    const std::uint64_t before = Transform::PlacementClock();
    // The setup's own changes must not be later than the reading, or the check after the change
    // would prove nothing.
    ASSERT_LE(object.transform().ChangedAt(), before);
    GetParam().change(object.transform(), other);
    // Strictly greater: with an equal stamp, a cache filled at the moment of the reading could not
    // tell that it is stale.
    EXPECT_GT(object.transform().ChangedAt(), before);
}

// The last case leaves the local values alone, but without its parent the object goes from (1, 2,
// 3) in the world to the origin, so it has to be stamped too.
INSTANTIATE_TEST_SUITE_P(
    Transform, TransformChange,
    ::testing::Values(ChangeCase{"LocalPosition", [](Transform& t, SceneObject&) { t.SetLocalPosition({1, 0, 0}); }},
                      ChangeCase{"LocalRotation",
                                 [](Transform& t, SceneObject&) { t.SetLocalRotation(Quat::AxisAngle(Vec3::Up(), 30)); }},
                      ChangeCase{"LocalScale", [](Transform& t, SceneObject&) { t.SetLocalScale({2, 2, 2}); }},
                      ChangeCase{"LocalPositionAndRotation",
                                 [](Transform& t, SceneObject&) { t.SetLocalPositionAndRotation({1, 0, 0}, Quat::Identity()); }},
                      ChangeCase{"WorldPosition", [](Transform& t, SceneObject&) { t.SetPosition({4, 0, 0}); }},
                      ChangeCase{"WorldRotation",
                                 [](Transform& t, SceneObject&) { t.SetRotation(Quat::AxisAngle(Vec3::Up(), 30)); }},
                      ChangeCase{"WorldPositionAndRotation",
                                 [](Transform& t, SceneObject&) { t.SetPositionAndRotation({4, 0, 0}, Quat::Identity()); }},
                      ChangeCase{"DetachedKeepingItsWorldPlacement", [](Transform& t, SceneObject&) { t.SetParent(nullptr); }},
                      ChangeCase{"DetachedKeepingItsLocalPlacement",
                                 [](Transform& t, SceneObject&) { t.SetParent(nullptr, false); }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(TransformStamp, ReadingThePlacementLeavesTheStampAlone) {
    Scene scene{"Stamps", 0};
    SceneObject& parent = scene.CreateObject("Parent");
    SceneObject& object = scene.CreateObject("Object", &parent);
    object.transform().SetLocalPosition({1, 0, 0});
    const std::uint64_t stamp = object.transform().ChangedAt();
    // Reads go through a const reference, in world space and through the parent.
    const Transform& t = object.transform();
    (void)t.Position();
    (void)t.Rotation();
    (void)t.LossyScale();
    (void)t.TransformPoint({1, 1, 1});
    (void)t.InverseTransformPoint({1, 1, 1});
    EXPECT_EQ(object.transform().ChangedAt(), stamp);
    // A move of the parent stamps the parent only: the child's own values are as they were.
    parent.transform().SetLocalPosition({0, 5, 0});
    // Although the child's world position has just changed, its stamp has not. Whoever caches a
    // world placement must therefore look at the stamps of all ancestors as well as the object's
    // own.
    EXPECT_EQ(object.transform().ChangedAt(), stamp);
    EXPECT_GT(parent.transform().ChangedAt(), stamp);
}

}  // namespace
