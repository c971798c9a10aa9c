// The keyboard's way to the buttons: Tab steps through them in reading order and past the last
// to none, Enter clicks the one it holds, the pointer and a pause panel keep to their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

using namespace tiltyard;

namespace {
constexpr float kDt = 1.0f / 60;

struct KeyFocus : ::testing::Test {
    Runtime runtime;
    std::vector<std::string> clicks;
    bool reach = true;

    void Load() {
        runtime.screen = {1080, 1920};
        runtime.RegisterScene(0, "Fixture", [this](Scene& s) {
            s.keysReachButtons = reach;
            // Listed out of reading order: the bottom one first, a hidden one, one with no handler.
            const struct {
                const char* name;
                Vec3 at;
            } buttons[] = {{"Bottom", {540, 200, 0}}, {"TopRight", {900, 1700, 0}}, {"TopLeft", {200, 1700, 0}}, {"Middle", {540, 960, 0}}};
            for (const auto& b : buttons) {
                SceneObject& o = s.CreateObject(b.name);
                o.transform().SetLocalPosition(b.at);
                o.AddComponent<Button>().onClick = [this, name = std::string(b.name)] { clicks.push_back(name); };
            }
            s.CreateObject("Hidden").AddComponent<Button>().onClick = [this] { clicks.push_back("Hidden"); };
            s.Find("Hidden")->SetActive(false);
            s.CreateObject("Label").AddComponent<Button>();
        });
        runtime.LoadSceneNow(0);
        runtime.Frame(kDt);
    }
    void Press(Key key) {
        Input().QueueKey(key, true);
        runtime.Frame(kDt);
        Input().QueueKey(key, false);
        runtime.Frame(kDt);
    }
    std::string Focused() {
        for (const char* name : {"Bottom", "TopRight", "TopLeft", "Middle", "Hidden", "Label"})
            if (SceneObject* o = runtime.ActiveScene()->Find(name, true); o && o->GetComponent<Button>()->keyFocused) return name;
        return "none";
    }
};
}  // namespace

TEST_F(KeyFocus, TabStepsThroughTheButtonsInReadingOrderAndEnterClicks) {
    Load();
    EXPECT_EQ(Focused(), "none");
    Press(Key::Enter);
    EXPECT_TRUE(clicks.empty()) << "Enter with no focus clicks nothing";
    std::vector<std::string> order;
    for (int i = 0; i < 5; ++i) {
        Press(Key::Tab);
        order.push_back(Focused());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"TopLeft", "TopRight", "Middle", "Bottom", "none"}));
    Press(Key::Tab);
    Press(Key::Tab);
    Press(Key::Enter);
    EXPECT_EQ(clicks, std::vector<std::string>{"TopRight"});

    // The pointer puts the focus away; a hidden button loses it.
    Input().QueuePointer(0, 10, 10);
    runtime.Frame(kDt);
    Input().QueuePointer(2, 10, 10);
    runtime.Frame(kDt);
    EXPECT_EQ(Focused(), "none");
    Press(Key::Tab);
    runtime.ActiveScene()->Find("TopLeft")->SetActive(false);
    runtime.Frame(kDt);
    EXPECT_EQ(Focused(), "none");
    Press(Key::Tab);
    EXPECT_EQ(Focused(), "TopRight");
}

TEST_F(KeyFocus, ASceneThatOwnsTabAndEnterKeepsThem) {
    reach = false;
    Load();
    Press(Key::Tab);
    Press(Key::Enter);
    EXPECT_EQ(Focused(), "none");
    EXPECT_TRUE(clicks.empty());
}
