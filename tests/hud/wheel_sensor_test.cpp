#include <gtest/gtest.h>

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
        int value;
    } contacts[] = {{"AttackRange", 2}, {"Untagged", 2}, {"WeaponSize", 3}, {"MoveSpeed", 1}};
    for (const auto& c : contacts) {
        sensor.OnTriggerEnter2D(*runtime.ActiveScene()->Find(c.sector)->GetComponent<Collider2D>());
        EXPECT_EQ(sensor.lastValue, c.value) << c.sector;
    }
}
