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
ALCdevice* AsDevice(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* AsContext(void* c) { return static_cast<ALCcontext*>(c); }

// The world has +x right, +y up and +z forward; OpenAL's space has -z forward.
void ToAl(Vec3 v, ALfloat out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

float FallOff(float distance) {
    const float d = std::clamp(distance, OpenAlDevice::kNearDistance, OpenAlDevice::kFarDistance);
    return OpenAlDevice::kNearDistance / (OpenAlDevice::kNearDistance + OpenAlDevice::kRolloff * (d - OpenAlDevice::kNearDistance));
}

#ifndef ALC_CONNECTED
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
    if (!index || !vorbis) {
        LogLine("Audio: the sounds are not packed into this build; the game plays on silently");
        return false;
    }
    if (!LoadSoundSheet(*index, *vorbis, sheet_, error)) {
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
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        LogLine("Audio: the sound device cannot be started; the game plays on silently");
        sheet_ = {};
        return false;
    }
    device_ = device;
    context_ = context;
    canTellLost_ = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
    alGetError();
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // Headroom for a knock-out, a hit and the music at once.
    alListenerf(AL_GAIN, kMasterGain);

    buffers_.resize(sheet_.cues.size());
    for (std::size_t i = 0; i < sheet_.cues.size(); ++i) {
        const SoundSheet::Cue& cue = sheet_.cues[i];
        alGenBuffers(1, &buffers_[i]);
        alBufferData(buffers_[i], AL_FORMAT_MONO16, sheet_.samples.data() + cue.start,
                     static_cast<ALsizei>(cue.length * sizeof(std::int16_t)), sheet_.sampleRate);
    }
    // The buffers hold their own copies.
    sheet_.samples = {};
    for (Voice& v : voices_) {
        alGenSources(1, &v.source);
        alSourcef(v.source, AL_REFERENCE_DISTANCE, kNearDistance);
        alSourcef(v.source, AL_ROLLOFF_FACTOR, kRolloff);
        alSourcef(v.source, AL_MAX_DISTANCE, kFarDistance);
    }
    alGenSources(1, &musicSource_);
    alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcei(musicSource_, AL_LOOPING, AL_TRUE);
    if (alGetError() != AL_NO_ERROR) {
        LogLine("Audio: the sound device refused the sounds; the game plays on silently");
        Close();
        return false;
    }
    live_ = true;
    return true;
}

void OpenAlDevice::Close() {
    if (!device_) return;
    alcMakeContextCurrent(AsContext(context_));
    for (Voice& v : voices_)
        if (v.source) alDeleteSources(1, &v.source);
    voices_ = {};
    if (musicSource_) alDeleteSources(1, &musicSource_);
    musicSource_ = 0;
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

bool OpenAlDevice::CheckConnected() {
    if (!canTellLost_) return true;
    ALCint connected = 1;
    alcGetIntegerv(AsDevice(device_), ALC_CONNECTED, 1, &connected);
    if (connected) return true;
    LogLine("Audio: the sound device was lost; the game plays on silently");
    Close();
    return false;
}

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
    if (std::find(unknownReported_.begin(), unknownReported_.end(), name) != unknownReported_.end()) return;
    unknownReported_.push_back(name);
    LogLine("Audio: no sound for the cue '" + name + "'");
}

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
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(BufferOf(cue)));
    alSourcei(voice->source, AL_LOOPING, cue.loop ? AL_TRUE : AL_FALSE);
    alSourcef(voice->source, AL_GAIN, cue.volume);
    ALfloat position[3] = {0, 0, 0};
    if (request.positioned) ToAl(request.position, position);
    alSourcei(voice->source, AL_SOURCE_RELATIVE, request.positioned ? AL_FALSE : AL_TRUE);
    alSourcefv(voice->source, AL_POSITION, position);
    alSourcePlay(voice->source);
    *voice = {voice->source, cue.priority, loudness, ++counter_};
}

void OpenAlDevice::UpdateMusic(const AudioCues& cues) {
    static const std::string none;
    const std::string& wanted = AudioCues::MusicOn() && !cues.muted ? cues.Music() : none;
    if (wanted == musicPlaying_) return;
    alSourceStop(musicSource_);
    alSourcei(musicSource_, AL_BUFFER, 0);
    musicPlaying_ = wanted;
    if (wanted.empty()) return;
    const SoundSheet::Cue* cue = sheet_.Find(wanted);
    if (!cue) {
        Unknown(wanted);
        return;
    }
    alSourcei(musicSource_, AL_BUFFER, static_cast<ALint>(BufferOf(*cue)));
    alSourcef(musicSource_, AL_GAIN, cue->volume);
    alSourcePlay(musicSource_);
}

void OpenAlDevice::Update(const AudioCues& cues) {
    if (!live_ || !CheckConnected()) return;
    ALfloat position[3];
    ToAl(cues.listener.position, position);
    ALfloat orientation[6];
    ToAl(cues.listener.forward, orientation);
    ToAl(cues.listener.up, orientation + 3);
    alListenerfv(AL_POSITION, position);
    alListenerfv(AL_ORIENTATION, orientation);

    const bool effectsOn = AudioCues::SoundOn() && !cues.muted;
    if (!effectsOn && effectsWereOn_)
        for (Voice& v : voices_) alSourceStop(v.source);
    effectsWereOn_ = effectsOn;
    if (effectsOn) {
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
