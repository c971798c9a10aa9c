#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/audio/SoundSheet.h"
#include "engine/audio/AudioCues.h"

namespace tiltyard::app {

// Plays the game's cues on OpenAL: OpenAL Soft on the desktop, the browser's Web Audio through
// emscripten's OpenAL. A fixed set of voices, one more for the music loop; everything is made
// when the device opens, so playing allocates nothing. Without a device, or with a sheet that
// cannot be read, it says so in one log line and stays silent.
class OpenAlDevice {
public:
    static constexpr int kVoices = 16;
    // Distances in world units: full volume within kNearDistance of the camera, then falling off.
    static constexpr float kNearDistance = 25;
    static constexpr float kRolloff = 1.5f;
    static constexpr float kFarDistance = 150;
    static constexpr float kMasterGain = 0.7f;

    OpenAlDevice() = default;
    ~OpenAlDevice();
    OpenAlDevice(const OpenAlDevice&) = delete;
    OpenAlDevice& operator=(const OpenAlDevice&) = delete;

    // Opens the default device and loads the packed sounds, and the music when it is packed too.
    // False when the game goes silent.
    bool Open();
    // The music loops' sheet (its index and its Ogg Vorbis), packed or fetched after the page's
    // first frame; until it comes, the music waits silently. False, with the reason logged, when
    // it cannot be read: the effects play on.
    bool AddMusic(std::string_view index, std::string_view vorbis);
    // The fetch of the music failed: the music stops waiting for it.
    void MusicUnavailable() { musicPending_ = false; }
    // The page's effects (the Ogg of the packed index), fetched after its first frame; until they
    // come, cues pass silently. False, with the reason logged, when they cannot be read.
    bool AddEffects(std::string_view vorbis);
    // Whether the device waits for the page's effects (AddEffects is then due).
    bool EffectsPending() const { return live_ && effectsPending_; }
    void EffectsUnavailable();
    // After every frame: starts the frame's cues, follows the listener, keeps the music going.
    void Update(const AudioCues& cues);
    void Close();
    bool IsOpen() const { return live_; }
    // The browser's tab hidden and shown again.
    void Pause();
    void Resume();

private:
    struct Voice {
        unsigned source = 0;
        int priority = 0;
        float loudness = 0;  // volume times distance fall-off when it started
        std::uint64_t started = 0;
    };
    void Start(const SoundSheet::Cue& cue, const CueRequest& request, const AudioCues& cues);
    unsigned BufferOf(const SoundSheet::Cue& cue) const { return buffers_[static_cast<std::size_t>(&cue - sheet_.cues.data())]; }
    Voice* PickVoice(int priority, float loudness);
    void UpdateMusic(const AudioCues& cues);
    bool MakeEffectBuffers();
    bool CheckConnected();
    void Unknown(const std::string& name);

    void* device_ = nullptr;
    void* context_ = nullptr;
    bool live_ = false;
    bool canTellLost_ = false;
    SoundSheet sheet_;
    std::vector<unsigned> buffers_;  // one per cue, in the sheet's order
    SoundSheet music_;
    std::vector<unsigned> musicBuffers_;  // one per loop, in the music sheet's order
    bool musicPending_ = false;  // the page's music is on its way
    bool effectsPending_ = false;  // the page's effects are on their way
    std::array<Voice, kVoices> voices_{};
    unsigned musicSource_ = 0;
    std::string musicPlaying_;
    std::uint64_t counter_ = 0;
    bool effectsWereOn_ = true;
    std::vector<std::string> unknownReported_;
};

}  // namespace tiltyard::app
