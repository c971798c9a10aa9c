#pragma once
#include <cstdint>
#include <string>

namespace tiltyard {

// Game time of the running frame loop. One instance per process; a new Runtime resets it.
struct TimeState {
    static constexpr float kFixedStep = 0.02f;

    double time = 0;             // game seconds at the start of this frame
    double runTime = 0;          // seconds of frames run, paused ones too (the input script's clock)
    float frameDelta = 1.0f / 60;  // scaled seconds since the previous frame; never 0 before a frame
    float unscaledDelta = 0;     // real seconds since the previous frame
    float timeScale = 1;
    int targetFrameRate = -1;    // -1: uncapped
    std::uint64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;

    // Inside a physics step this is the fixed step, as behaviours expect.
    float Delta() const { return inFixedStep ? kFixedStep : frameDelta; }
    void Reset() { *this = TimeState{}; }
};

TimeState& Time();
inline float FrameDelta() { return Time().Delta(); }
inline float UnscaledDelta() { return Time().unscaledDelta; }
inline double GameTime() { return Time().time; }

// "mm:ss.t" of game time, as the readable account of a run stamps its lines.
std::string ClockText(double seconds);

}  // namespace tiltyard
