#pragma once
#include <memory>
#include <string>

#include "arena/Match.h"
#include "engine/Behaviour.h"

namespace tiltyard {

// Tells a screen reader what the picture shows (through the engine's announcements): the
// scene's opening line, and in a match the countdown at 30 and 10 seconds, the player's own
// knock-outs, being knocked off and the final place and points. Reads the match only.
class SceneAnnouncer : public Cloneable<SceneAnnouncer, Behaviour> {
public:
    std::string openingText;  // a text id; empty says nothing on opening

    void BeforeFirstFrame() override;
    void FixedUpdate() override { Listen(); }
    void Update() override;

private:
    void Listen();
    std::shared_ptr<MatchListening> listening_;
    int lastTimer_ = -1;
    bool resultSaid_ = false;
};

}  // namespace tiltyard
