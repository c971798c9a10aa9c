#pragma once
#include <functional>
#include <string>

#include "core/Rgba.h"
#include "engine/Component.h"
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

    void Click() {
        if (onClick && IsActiveAndEnabled()) onClick();
    }
};

}  // namespace tiltyard
