/*
 * Checks both halves of the fortune wheel: reading a sector from its tag and spinning to a given
 * upgrade. The codes agree between the two, with MoveSpeed 1, AttackRange 2 and WeaponSize 3.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "arena/FortuneWheel.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider2D.h"

using namespace tiltyard;

TEST(WheelSensor, RemembersTheLastTaggedSector) {
    Runtime runtime;
    SceneObject* wheel = nullptr;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        wheel = &s.CreateObject("Wheel");
        wheel->AddComponent<FortuneWheel>();
        for (const char* tag : {"MoveSpeed", "AttackRange", "WeaponSize", "Untagged"}) {
            // The object's name equals its tag, which lets the loop below find a sector by its tag
            // text.
            SceneObject& sector = s.CreateObject(tag);
            sector.tag = tag;
            sector.AddComponent<Collider2D>();
        }
    });
    runtime.LoadSceneNow(0);
    FortuneWheel& sensor = *FortuneWheel::Instance();
    ASSERT_EQ(&sensor.Object(), wheel);
    EXPECT_EQ(sensor.lastValue, 0);
    const struct {
        const char* sector;
        // "Untagged" comes right after AttackRange and still expects 2, so an unknown tag must
        // leave the last value alone.
        int value;
    } contacts[] = {{"AttackRange", 2}, {"Untagged", 2}, {"WeaponSize", 3}, {"MoveSpeed", 1}};
    for (const auto& c : contacts) {
        // Called directly, so the result does not depend on physics producing a contact.
        sensor.OnTriggerEnter2D(*runtime.ActiveScene()->Find(c.sector)->GetComponent<Collider2D>());
        EXPECT_EQ(sensor.lastValue, c.value) << c.sector;
    }
}

// The wheel turns a few times and comes to rest with the upgrade's own sector straight above
// its centre, under the sensor, whichever upgrade it is and however often it has spun before.
TEST(WheelSensor, TheWheelRestsOnTheSectorOfTheUpgradeApplied) {
    Runtime runtime;
    runtime.RegisterScene(0, "T", [&](Scene& s) {
        SceneObject& wheel = s.CreateObject("Wheel");
        const struct {
            const char* tag;
            float degrees;
        } sectors[] = {{"MoveSpeed", 90}, {"AttackRange", 210}, {"WeaponSize", 330}};
        // The sectors sit 120 degrees apart at a radius of 140. MoveSpeed starts at the top, so
        // AttackRange at 210 has to come round to 90.
        for (const auto& sector : sectors) {
            SceneObject& o = s.CreateObject(sector.tag, &wheel);
            o.tag = sector.tag;
            const float radians = sector.degrees * 3.14159265f / 180;
            o.transform().SetLocalPosition({140 * std::cos(radians), 140 * std::sin(radians), 0});
        }
        FortuneWheel& sensor = s.CreateObject("Pointer").AddComponent<FortuneWheel>();
        sensor.wheel = &wheel;
    });
    runtime.LoadSceneNow(0);
    FortuneWheel& sensor = *FortuneWheel::Instance();
    SceneObject& wheel = *runtime.ActiveScene()->Find("Wheel");
    const struct {
        int code;
        const char* tag;
    } upgrades[] = {{2, "AttackRange"}, {3, "WeaponSize"}, {1, "MoveSpeed"}, {3, "WeaponSize"}, {2, "AttackRange"}};
    // WeaponSize and AttackRange come up twice, from different resting angles, so a spin that
    // ignored the wheel's current angle would miss.
    for (const auto& u : upgrades) {
        sensor.SpinTo(u.code);
        // Ninety frames are 1.5 seconds, within which the spin has to be over.
        for (int frame = 0; frame < 90; ++frame) runtime.Frame(1.0f / 60);
        // World positions are needed, because a sector's local position stays the same while its
        // parent turns. The tolerance of 0.5 at radius 140 allows about 0.2 degrees.
        const Vec3 sector = runtime.ActiveScene()->Find(u.tag)->transform().Position() - wheel.transform().Position();
        EXPECT_NEAR(sector.x, 0, 0.5f) << u.tag;
        EXPECT_NEAR(sector.y, 140, 0.5f) << u.tag;
    }
}
