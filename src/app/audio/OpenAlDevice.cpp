/*
 * Plays the game's cues and music through OpenAL, and lets the game run on silently when it
 * cannot. Open makes one buffer per effect, a fixed set of voices and one looping music source.
 * Update, meant for once a frame, moves the listener, starts the pending cues on chosen voices and
 * switches the music. In a web page effects and music may arrive after Open; pending flags mark
 * them until AddEffects or AddMusic brings them. live_ rises only once the voices and buffers
 * stand, and Close takes everything down again.
 */
#include "app/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/audio/VoiceChoice.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/audio/AudioCues.h"

#ifdef __EMSCRIPTEN__
// emscripten's OpenAL pauses and resumes the page's audio context through these.
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

namespace tiltyard::app {
namespace {
// The handles are kept as untyped pointers; these two give them their OpenAL types back.
ALCdevice* AsDevice(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* AsContext(void* c) { return static_cast<ALCcontext*>(c); }

// The world has +x right, +y up and +z forward; OpenAL's space has -z forward.
void ToAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// The same curve as AL_INVERSE_DISTANCE_CLAMPED with the constants the sources get, so voices are
// ranked by what is heard. It is 1 up to kNearDistance and, if the far limit allows, a half where
// kRolloff times the extra distance equals kNearDistance.
float FallOff(float distance) {
    const float d = std::clamp(distance, OpenAlDevice::kNearDistance, OpenAlDevice::kFarDistance);
    return OpenAlDevice::kNearDistance / (OpenAlDevice::kNearDistance + OpenAlDevice::kRolloff * (d - OpenAlDevice::kNearDistance));
}

#ifndef ALC_CONNECTED
// For OpenAL headers that lack the disconnect extension's token.
constexpr ALCenum ALC_CONNECTED = 0x313;
#endif
}  // namespace

OpenAlDevice::~OpenAlDevice() { Close(); }

bool OpenAlDevice::Open() {
    if (live_) return true;
#ifndef __EMSCRIPTEN__
    // Our one log line says what went wrong; the library speaks only when its log level is set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
#endif
    const auto index = Resources::Text("sounds_index");
    const auto vorbis = Resources::Text("sounds");
    std::string error;
    bool fetched = false;
#ifdef __EMSCRIPTEN__
    // The page fetches the effects' Ogg after its first frame; the device opens now all the same,
    // so a first tap can start the page's audio.
    fetched = index && !vorbis;
#endif
    if (!index || (!vorbis && !fetched)) {
        LogLine("Audio: the sounds are not packed into this build; the game plays on silently");
        return false;
    }
    if (!fetched && !LoadSoundSheet(*index, *vorbis, sheet_, error)) {
        LogLine("Audio: " + error + "; the game plays on silently");
        return false;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        LogLine("Audio: no sound device; the game plays on silently");
        sheet_ = {};
        return false;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // A context can be created and still fail to become current, so it is destroyed only if it
    // exists, and before its device is closed.
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        LogLine("Audio: the sound device cannot be started; the game plays on silently");
        sheet_ = {};
        return false;
    }
    // Stored before anything is built on them: Close returns at once without device_, and could
    // not undo a failure further down.
    device_ = device;
    context_ = context;
    canTellLost_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    // Drops any older error, so the checks below speak of this setup alone.
    alGetError();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Headroom for a knock-out, a hit and the music at once.
    alListenerf(AL_GAIN, kMasterGain);

    // Kept in a variable because reading the AL error also clears it; the check after the sources
    // would miss a failure here.
    const bool buffered = MakeEffectBuffers();
    for (Voice& v : voices_) {
        alGenSources(1, &v.source);
        alSourcef(v.source, AL_REFERENCE_DISTANCE, kNearDistance);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, kRolloff);
        alSourcef(v.source, AL_MAX_DISTANCE, kFarDistance);
    }
    alGenSources(1, &musicSource_);
    // Relative to the listener and left at the default position, the origin, so the music does not
    // fade as the listener moves.
    alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(musicSource_, AL_LOOPING, AL_TRUE);
    if (!buffered || alGetError() != AL_NO_ERROR) {
        LogLine("Audio: the sound device refused the sounds; the game plays on silently");
        Close();
        return false;
    }
    // Must come before AddMusic, which refuses while live_ is false.
    live_ = true;
    effectsPending_ = fetched;
    const auto musicIndex = Resources::Text("music_index");
    const auto music = Resources::Text("music");
    if (musicIndex && music) {
        AddMusic(*musicIndex, *music);
    } else {
#ifdef __EMSCRIPTEN__
        // The page fetches it after its first frame.
        musicPending_ = true;
#endif
    }
    return true;
}

// Fills buffers_ in step with sheet_.cues, so an index means the same cue in both. Cue lengths
// count samples while AL wants bytes: 22050 samples of 16 bits make 44100.
bool OpenAlDevice::MakeEffectBuffers() {
    buffers_.resize(sheet_.cues.size());
    for (std::size_t i = 0; i < sheet_.cues.size(); ++i) {
        const SoundSheet::Cue& cue = sheet_.cues[i];
        alGenBuffers(1, &buffers_[i]);
        alBufferData(buffers_[i], AL_FORMAT_MONO16, sheet_.samples.data() + cue.start,
                     static_cast<ALsizei>(cue.length * sizeof(std::int16_t)), sheet_.sampleRate);
    }
    // The buffers hold their own copies.
    sheet_.samples = {};
    return alGetError() == AL_NO_ERROR;
}

// Works once: the flag falls before loading, so a failed try is not repeated. Decoding goes to a
// local sheet, and if the device refuses it, buffers and sheet are emptied together so that no cue
// is left without its buffer.
bool OpenAlDevice::AddEffects(std::string_view vorbis) {
    if (!EffectsPending()) return false;
    effectsPending_ = false;
    const auto index = Resources::Text("sounds_index");
    std::string error;
    SoundSheet sheet;
    if (!index || !LoadSoundSheet(*index, vorbis, sheet, error)) {
        LogLine("Audio: the effects " + (index ? error : std::string("have no index")) + "; the game plays on without them");
        return false;
    }
    sheet_ = std::move(sheet);
    alGetError();
    if (!MakeEffectBuffers()) {
        for (unsigned& b : buffers_)
            if (b) alDeleteBuffers(1, &b);
        buffers_.clear();
        sheet_ = {};
        LogLine("Audio: the sound device refused the effects; the game plays on without them");
        return false;
    }
    return true;
}

// With the flag down, UpdateMusic no longer waits on the effects for a loop it cannot find.
void OpenAlDevice::EffectsUnavailable() {
    if (!EffectsPending()) return;
    effectsPending_ = false;
    LogLine("Audio: the effects could not be fetched; the game plays on without them");
}

// Builds the sheet and its buffers in locals and moves them in only when all went well, so a
// failure leaves music_ empty. The pending flag falls either way, so the player stops waiting for
// music that will not come. A call after success is refused, which keeps buffers in use from being
// replaced.
bool OpenAlDevice::AddMusic(std::string_view index, std::string_view vorbis) {
    if (!live_ || !music_.cues.empty()) return false;
    musicPending_ = false;
    std::string error;
    SoundSheet sheet;
    if (!LoadSoundSheet(index, vorbis, sheet, error)) {
        LogLine("Audio: the music " + error + "; the game plays on without it");
        return false;
    }
    std::vector<unsigned> buffers(sheet.cues.size());
    alGetError();
    for (std::size_t i = 0; i < sheet.cues.size(); ++i) {
        const SoundSheet::Cue& cue = sheet.cues[i];
        alGenBuffers(1, &buffers[i]);
        alBufferData(buffers[i], AL_FORMAT_MONO16, sheet.samples.data() + cue.start,
                     static_cast<ALsizei>(cue.length * sizeof(std::int16_t)), sheet.sampleRate);
    }
    if (alGetError() != AL_NO_ERROR) {
        for (unsigned& b : buffers)
            if (b) alDeleteBuffers(1, &b);
        LogLine("Audio: the sound device refused the music; the game plays on without it");
        return false;
    }
    sheet.samples = {};
    music_ = std::move(sheet);
    musicBuffers_ = std::move(buffers);
    // The loop asked for before it came starts now.
    musicPlaying_.clear();
    return true;
}

// The order matters. Deleting needs the context current; sources go before buffers, because AL
// will not delete a buffer still attached to a source; the context is released before it is
// destroyed, and the device closes last. It also cleans up after a half-finished Open, where names
// still 0 are skipped.
void OpenAlDevice::Close() {
    if (!device_) return;
    alcMakeContextCurrent(AsContext(context_));
    for (Voice& v : voices_)
        if (v.source) alDeleteSources(1, &v.source);
    voices_ = {};
    if (musicSource_) alDeleteSources(1, &musicSource_);
    musicSource_ = 0;
    for (unsigned& b : musicBuffers_)
        if (b) alDeleteBuffers(1, &b);
    musicBuffers_.clear();
    music_ = {};
    musicPending_ = false;
    effectsPending_ = false;
    for (unsigned& b : buffers_)
        if (b) alDeleteBuffers(1, &b);
    buffers_.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(AsContext(context_));
    alcCloseDevice(AsDevice(device_));
    device_ = context_ = nullptr;
    live_ = false;
    musicPlaying_.clear();
}

// Without the extension a loss cannot be seen, and the device counts as connected. After false
// everything is closed, so the caller must make no further AL calls.
bool OpenAlDevice::CheckConnected() {
    if (!canTellLost_) return true;
    ALCint connected = 1;
    alcGetIntegerv(AsDevice(device_), ALC_CONNECTED, 1, &connected);
    if (connected) return true;
    LogLine("Audio: the sound device was lost; the game plays on silently");
    Close();
    return false;
}

// Acts only in a web page; in other builds this and Resume do nothing.
void OpenAlDevice::Pause() {
#ifdef __EMSCRIPTEN__
    if (live_) emscripten_alcDevicePauseSOFT(AsDevice(device_));
#endif
}

void OpenAlDevice::Resume() {
#ifdef __EMSCRIPTEN__
    if (live_) emscripten_alcDeviceResumeSOFT(AsDevice(device_));
#endif
}

void OpenAlDevice::Unknown(const std::string& name) {
    // The cue log reports names the sheet lacks itself, device or none.
    if (Audio().HasCueList()) return;
    // A name is logged once, or a loop or cue asked for again and again would fill the log. The
    // list outlives Close, so reopening does not repeat it.
    if (std::find(unknownReported_.begin(), unknownReported_.end(), name) != unknownReported_.end()) return;
    unknownReported_.push_back(name);
    LogLine("Audio: no sound for the cue '" + name + "'");
}

// Null when ChooseVoice offers no voice, and the new cue is then dropped. A voice's loudness is
// the one it started with; it does not follow the listener.
OpenAlDevice::Voice* OpenAlDevice::PickVoice(int priority, float loudness) {
    std::array<VoiceState, kVoices> states;
    for (std::size_t i = 0; i < voices_.size(); ++i) {
        ALint state = AL_STOPPED;
        alGetSourcei(voices_[i].source, AL_SOURCE_STATE, &state);
        states[i] = {state == AL_PLAYING, voices_[i].priority, voices_[i].loudness, voices_[i].started};
    }
    const int pick = ChooseVoice(states, priority, loudness);
    return pick < 0 ? nullptr : &voices_[static_cast<std::size_t>(pick)];
}

void OpenAlDevice::Start(const SoundSheet::Cue& cue, const CueRequest& request, const AudioCues& cues) {
    const float distance = request.positioned ? Distance(request.position, cues.listener.position) : 0;
    const float loudness = cue.volume * FallOff(distance);
    Voice* voice = PickVoice(cue.priority, loudness);
    if (!voice) return;
    // AL refuses a new buffer on a playing source, so the voice stops first. The settings below
    // are all written again, since the source still carries those of its last cue.
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(BufferOf(cue)));
    alSourcei(voice->source, AL_LOOPING, cue.loop ? AL_TRUE : AL_FALSE);
    // The cue's volume alone: AL applies the distance itself, and using `loudness` would count it
    // twice.
    alSourcef(voice->source, AL_GAIN, cue.volume);
    ALfloat position[3] = {0, 0, 0};
    if (request.positioned) ToAl(request.position, position);
    // A cue without a position sits at the listener, where the fall-off is 1.
    alSourcei(voice->source, AL_SOURCE_RELATIVE, request.positioned ? AL_FALSE : AL_TRUE);
    alSourcefv(voice->source, AL_POSITION, position);
    alSourcePlay(voice->source);
    *voice = {voice->source, cue.priority, loudness, ++counter_};
}

void OpenAlDevice::UpdateMusic(const AudioCues& cues) {
    static const std::string none;
    const std::string& wanted = AudioCues::MusicOn() && !cues.muted ? cues.Music() : none;
    // An unchanged name leaves the loop running instead of starting it over in each frame.
    if (wanted == musicPlaying_) return;
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    // Remembered before the lookup, so a name without a sound is not searched for again in the
    // next frame.
    musicPlaying_ = wanted;
    if (wanted.empty()) return;
    unsigned buffer = 0;
    const SoundSheet::Cue* cue = music_.Find(wanted);
    if (cue) {
        // Find points into music_.cues, so the distance from its start is the index of the
        // matching buffer.
        buffer = musicBuffers_[static_cast<std::size_t>(cue - music_.cues.data())];
    } else if ((cue = sheet_.Find(wanted))) {
        buffer = BufferOf(*cue);
    } else if (musicPending_ || effectsPending_) {
        // Still on its way: asked again next frame.
        musicPlaying_.clear();
        return;
    } else {
        Unknown(wanted);
        return;
    }
    alSourcei(musicSource_, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(musicSource_, AL_GAIN, cue->volume);
    alSourcePlay(musicSource_);
}

void OpenAlDevice::Update(const AudioCues& cues) {
    if (!live_ || !CheckConnected()) return;
    ALfloat position[3];
    ToAl(cues.listener.position, position);
    ALfloat orientation[6];
    ToAl(cues.listener.forward, orientation);
    // AL takes forward and up as one row of six numbers, up in the last three.
    ToAl(cues.listener.up, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);

    const bool effectsOn = AudioCues::SoundOn() && !cues.muted;
    // Stops the voices once, in the frame the effects go off. Looping cues cut here stay silent
    // until they are asked for again.
    if (!effectsOn && effectsWereOn_)
        for (Voice& v : voices_) alSourceStop(v.source);
    effectsWereOn_ = effectsOn;
    // Until the page's effects come, the frame's cues pass unheard.
    if (effectsOn && !effectsPending_) {
        for (const CueRequest& request : cues.Pending()) {
            const SoundSheet::Cue* cue = sheet_.Find(request.name);
            if (!cue) {
                Unknown(request.name);
                continue;
            }
            Start(*cue, request, cues);
        }
    }
    UpdateMusic(cues);
}

}  // namespace tiltyard::app
