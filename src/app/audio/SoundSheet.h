#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tiltyard::app {

// The game's sounds: one mono sheet of 16-bit samples and where each cue lies in it, with the
// cue's priority (a higher one may take a voice from a lower one), its volume and whether it
// loops.
struct SoundSheet {
    struct Cue {
        std::string name;
        std::size_t start = 0;
        std::size_t length = 0;
        int priority = 1;
        float volume = 1;
        bool loop = false;
    };
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
    std::vector<Cue> cues;  // sorted by name

    const Cue* Find(std::string_view name) const;
};

// Reads the index (JSON) and decodes the Ogg Vorbis sheet. False and a one-line reason when
// either is unreadable or a cue lies outside the sheet.
bool LoadSoundSheet(std::string_view index, std::string_view vorbis, SoundSheet& out, std::string& error);

}  // namespace tiltyard::app
