#pragma once
#include <functional>
#include <string>

#include "core/Rgba.h"
#include "engine/Component.h"
#include "engine/audio/AudioCues.h"
#include "engine/ui/Widget.h"

namespace tiltyard {

// A screen button. The handler is bound where the scene is built; clicks come from the pointer
// (press and release over it) or from a scripted click by object name.
class Button : public Cloneable<Button> {
protected:
    void OnLiveChanged(bool live) override;

public:
    std::function<void()> onClick;
    std::string label;
    Rgba color{0.98f, 0.75f, 0.2f, 1};
    Rgba labelColor = Rgba::White();
    WidgetRect rect{400, 140};
    bool pressed = false;  // held down by the pointer right now
    // Chosen with Tab: Enter clicks it, and it is drawn with a ring. The pointer clears it.
    bool keyFocused = false;
    // A press that starts on it is its own: the game under it never sees that press (a tap on
    // the pause button must not steer, strike or fire).
    bool claimsPointer = false;
    std::string pressCue = "button";  // heard on every click; empty for a silent button

    void Click() {
        if (!onClick || !IsActiveAndEnabled()) return;
        if (!pressCue.empty()) Audio().Play2D(pressCue);
        onClick();
    }
};

}  // namespace tiltyard
