#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tiltyard {

// The social network's app-events SDK as the game sees it. No such SDK exists on our
// platforms; the built-in adapter initialises at once and only notes the call in debug builds.
class AppEventsSdk {
public:
    virtual ~AppEventsSdk() = default;
    // onHide is told true when the SDK's own screen hides the game and false when it is back.
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHide,
                      std::optional<std::string> authResponse);

    static AppEventsSdk& Current();
    // Replaces the adapter (tests); nullptr restores the built-in one.
    static void Install(AppEventsSdk* sdk);
};

}  // namespace tiltyard
