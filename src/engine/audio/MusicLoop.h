#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/audio/AudioCues.h"

namespace tiltyard {

// The loop a scene plays under everything while this component is live.
class MusicLoop : public Cloneable<MusicLoop> {
public:
    std::string loop;

protected:
    void OnLiveChanged(bool live) override {
        if (live)
            Audio().SetMusic(loop);
        else if (Audio().Music() == loop)
            Audio().SetMusic("");
    }
};

}  // namespace tiltyard
