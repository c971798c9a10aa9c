#pragma once
#include <cstdint>
#include <span>

namespace tiltyard::app {

// What the voice picker needs to know of one voice.
struct VoiceState {
    bool playing = false;
    int priority = 0;
    float loudness = 0;  // volume times distance fall-off when it started
    std::uint64_t started = 0;
};

// The voice a new cue of `priority` and `loudness` plays on, or -1 to let it go unheard: a free
// voice first; else a playing voice gives way only to a cue at least as important, the least
// important first, then the quietest, then the oldest. A cue never cuts off an equally important
// one that is louder than itself.
int ChooseVoice(std::span<const VoiceState> voices, int priority, float loudness);

}  // namespace tiltyard::app
