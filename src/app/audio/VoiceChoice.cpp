/*
 * Picks the voice for a new cue in one pass, keeping the best candidate so far and stopping at the
 * first idle voice.
 */
#include "app/audio/VoiceChoice.h"

namespace tiltyard::app {

int ChooseVoice(std::span<const VoiceState> voices, int priority, float loudness) {
    int pick = -1;
    for (int i = 0; i < static_cast<int>(voices.size()); ++i) {
        const VoiceState& v = voices[static_cast<std::size_t>(i)];
        if (!v.playing) return i;
        if (v.priority > priority) continue;
        if (pick < 0) {
            pick = i;
            continue;
        }
        const VoiceState& p = voices[static_cast<std::size_t>(pick)];
        if (v.priority != p.priority) {
            if (v.priority < p.priority) pick = i;
        } else if (v.loudness != p.loudness) {
            if (v.loudness < p.loudness) pick = i;
        } else if (v.started < p.started) {
            pick = i;
        }
    }
    if (pick >= 0) {
        const VoiceState& p = voices[static_cast<std::size_t>(pick)];
        // At equal priority a candidate at 0.4 refuses a cue at 0.3, while one at exactly 0.3
        // gives way. A less important voice gives way however loud it is.
        if (p.priority == priority && p.loudness > loudness) return -1;
    }
    return pick;
}

}  // namespace tiltyard::app
