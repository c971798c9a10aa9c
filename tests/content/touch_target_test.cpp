// Every button and text field of every scene, pop-ups and the pause panel included, is at
// least 44 x 44 CSS pixels on a 360 x 640 phone (and turned, 640 x 360): a fingertip's size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameContent.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Widget.h"
#include "support/temp_data_dir.h"

using namespace tiltyard;

namespace {
constexpr float kFingertip = 44;

// "Scene: Object 40x23" for each target too small on a screen of w x h CSS pixels.
std::vector<std::string> SmallTargets(int sceneIndex, int w, int h) {
    test::TempDataDir dir;
    Log().quiet = true;
    Runtime runtime;
    content::InstallGame(runtime);
    runtime.screen = {w, h};
    runtime.LoadSceneNow(sceneIndex);
    runtime.Frame(1.0f / 60);
    Log().quiet = false;
    const float scale = OverlayScale(w, h);
    std::vector<std::string> small;
    auto check = [&](const SceneObject& o, const WidgetRect& rect) {
        const float cw = rect.width * scale, ch = rect.height * scale;
        if (cw + 0.01f < kFingertip || ch + 0.01f < kFingertip)
            small.push_back(runtime.ActiveScene()->Name() + ": " + o.name + " " + std::to_string(static_cast<int>(cw)) + "x" +
                            std::to_string(static_cast<int>(ch)));
    };
    // Hidden ones too: pop-ups, panels and buttons that come later.
    for (const auto& o : runtime.ActiveScene()->Objects()) {
        if (o->IsTemplate() || o->IsDestroyed()) continue;
        if (const Button* b = o->GetComponent<Button>()) check(*o, b->rect);
        if (const InputField* f = o->GetComponent<InputField>()) check(*o, f->rect);
    }
    return small;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + l;
    return out;
}

void ExpectFingerSized(int sceneIndex) {
    for (const auto& [w, h] : {std::pair{360, 640}, std::pair{640, 360}}) {
        const auto small = SmallTargets(sceneIndex, w, h);
        EXPECT_TRUE(small.empty()) << w << "x" << h << ", too small:" << Lines(small);
    }
}
}  // namespace

TEST(TouchTargets, ThePlayScenesAreFingerSized) {
    for (int scene : {content::kTutorialScene, content::kArenaScene, 3, 4}) ExpectFingerSized(scene);
}

TEST(TouchTargets, TheStartSceneIsFingerSized) { ExpectFingerSized(content::kStartScene); }
