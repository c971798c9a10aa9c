#include "engine/Runtime.h"

#include "engine/RunContext.h"
#include "core/Random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Misuse.h"
#include "engine/Haptics.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/audio/AudioCues.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Overlay.h"

namespace tiltyard {
namespace {
Runtime* current = nullptr;
}

TimeState& Time() {
    static TimeState state;
    static const bool kept = (RunState::Keep(state), true);
    (void)kept;
    return state;
}

std::string ClockText(double seconds) {
    // Rounded once, in tenths, so a carry reaches the seconds and minutes: 75.26 becomes 753
    // tenths, and 753 / 600 = 1, 75 % 60 = 15 and 753 % 10 = 3 print "01:15.3". Negative times
    // show as zero.
    const long tenths = std::lround(std::max(0.0, seconds) * 10);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
    return buffer;
}

Runtime::Runtime() {
    // A run's own: which runtime is current and the random source.
    RunState::Keep(current);
    RunState::Keep(Random::Shared(), Random::State{});
    current = this;
    Time().Reset();
    Input().Reset();
    Audio().Reset();
    Haptics().Reset();
}

Runtime::~Runtime() {
    // The scene goes while Current() still answers, since its teardown may run code that asks for
    // the runtime.
    scene_.reset();
    // A runtime constructed later has already taken the pointer and keeps it.
    if (current == this) current = nullptr;
}

Runtime& Runtime::Current() { return *current; }
bool Runtime::Exists() { return current != nullptr; }
bool Runtime::PresentationWatched() { return !current || current->presentationWatched; }

void Runtime::RegisterScene(int buildIndex, std::string name, SceneBuilder builder, SceneAccount account) {
    Entry entry{buildIndex, std::move(name), std::move(builder), std::move(account)};
    for (auto& e : scenes_)
        if (e.buildIndex == buildIndex) {
            // Registering a build index again replaces its entry, so an index is listed once and
            // Lookup has a single answer.
            e = std::move(entry);
            return;
        }
    scenes_.push_back(std::move(entry));
}

const SceneAccount& Runtime::Account(int buildIndex) const {
    static const SceneAccount none;
    const Entry* e = Lookup(buildIndex);
    return e ? e->account : none;
}

const SceneAccount& Runtime::ActiveAccount() const {
    static const SceneAccount none;
    return scene_ ? Account(scene_->BuildIndex()) : none;
}

const Runtime::Entry* Runtime::Lookup(int buildIndex) const {
    for (auto& e : scenes_)
        if (e.buildIndex == buildIndex) return &e;
    return nullptr;
}

int Runtime::FindScene(std::string_view name) const {
    for (auto& e : scenes_)
        if (e.name == name) return e.buildIndex;
    return -1;
}

bool Runtime::HasScene(int buildIndex) const {
    const Entry* e = Lookup(buildIndex);
    return e && e->builder;
}

const std::string& Runtime::SceneName(int buildIndex) const {
    static const std::string none;
    const Entry* e = Lookup(buildIndex);
    return e ? e->name : none;
}

bool Runtime::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        ReportMisuse("Scene load: no scene with build index " + std::to_string(buildIndex) + " in this build");
        return false;
    }
    // A second request before the next frame overwrites the first; the last one wins.
    pending_ = buildIndex;
    return true;
}

bool Runtime::LoadScene(std::string_view name) {
    const int index = FindScene(name);
    if (index < 0) {
        ReportMisuse("Scene load: no scene named \"" + std::string(name) + "\" in this build");
        return false;
    }
    return LoadScene(index);
}

bool Runtime::LoadSceneNow(int buildIndex) {
    if (!LoadScene(buildIndex)) return false;
    // The old scene is gone when this returns, so it must not be called from code that the old
    // scene is still running.
    ApplyPendingLoad();
    return true;
}

void Runtime::ApplyPendingLoad() {
    if (!pending_) return;
    const Entry* e = Lookup(*pending_);
    // Cleared before the builder runs, so a load requested by the builder or by sceneLoaded
    // survives until the next frame.
    pending_.reset();
    // What the old scene changed is stored before it goes, and it goes entirely before the
    // new one is built.
    GameSettings().Flush();
    scene_.reset();
    paused_ = false;
    pausePending_.reset();
    // Time left over from the old scene would otherwise count towards the new scene's first
    // physics step.
    Time().fixedAccumulator = 0;
    // Only a scene that plays a loop of its own is heard with one.
    Audio().SetMusic("");
    scene_ = std::make_unique<Scene>(e->name, e->buildIndex);
    e->builder(*scene_);
    // Creation steps wait until the builder has finished, so they find the whole scene in place.
    scene_->Activate();
    if (sceneLoaded) sceneLoaded(*scene_);
}

void Runtime::ApplyPendingPause() {
    if (!pausePending_) return;
    const bool paused = *pausePending_;
    pausePending_.reset();
    // Two toggles within one frame cancel out here, and the panel is left alone.
    if (paused == paused_) return;
    paused_ = paused;
    if (SceneObject* panel = scene_->PausePanel()) panel->SetActive(paused);
}

namespace {
bool PauseAsked() { return Input().KeyPressed(Key::Escape) || Input().PadPressed(PadButton::Start); }

// M mutes in every front end, paused or not; an M typed into a name is part of the name.
bool MuteAsked(const Scene& scene) {
    if (!Input().KeyPressed(Key::M)) return false;
    for (Component* c : scene.InputWidgets())
        if (auto* field = dynamic_cast<InputField*>(c); field && field->IsActiveAndEnabled() && field->focused) return false;
    return true;
}
}  // namespace

void Runtime::ToggleMute(Scene& scene) {
    Audio().muted = !Audio().muted;
    // The panel reads the switches each time it is shown: shown again, it tells of the mute.
    if (SceneObject* panel = scene.PausePanel(); panel && paused_) {
        panel->SetActive(false);
        panel->SetActive(true);
    }
}

void Runtime::PausedFrame(Scene& scene, float dt) {
    TimeState& t = Time();
    t.unscaledDelta = dt;
    t.runTime += dt;
    t.frameDelta = 0;
    Input().SetScreen(static_cast<float>(screen.width), static_cast<float>(screen.height));
    Input().BeginFrame();
    if (PauseAsked()) TogglePause();
    if (MuteAsked(scene)) ToggleMute(scene);
    ProcessOverlayInput(scene, screen.width, screen.height, scene.PausePanel());
    if (afterInput) afterInput(scene);
    if (draw) draw(scene);
    scene.FlushDestroyed();
}

void Runtime::Frame(float dt) {
    TimeState& t = Time();
    Audio().BeginFrame();
    Haptics().BeginFrame();
    // 1. a pending scene load, a pending pause
    ApplyPendingLoad();
    if (!scene_) return;
    Scene& scene = *scene_;
    ApplyPendingPause();
    if (paused_) {
        PausedFrame(scene, dt);
        return;
    }

    t.unscaledDelta = dt;
    t.runTime += dt;
    t.frameDelta = dt * t.timeScale;
    t.time += t.frameDelta;
    ++t.frameCount;

    // 2. input
    Input().SetScreen(static_cast<float>(screen.width), static_cast<float>(screen.height));
    Input().BeginFrame();
    if (PauseAsked()) TogglePause();
    if (MuteAsked(scene)) ToggleMute(scene);
    ProcessOverlayInput(scene, screen.width, screen.height);
    if (afterInput) afterInput(scene);

    // 3. before-first-frame calls
    scene.RunBeforeFirstFrame();

    // 4. physics steps at the fixed rate, trigger contacts delivered inside each
    t.fixedAccumulator += t.frameDelta;
    constexpr double kStepTolerance = 1e-6;
    while (t.fixedAccumulator + kStepTolerance >= TimeState::kFixedStep) {
        t.fixedAccumulator -= TimeState::kFixedStep;
        t.inFixedStep = true;
        scene.RunFixedUpdate();
        if (scene.HasPhysics()) scene.Physics().Step(TimeState::kFixedStep);
        t.inFixedStep = false;
    }

    // 5. every-frame calls, then routines whose waits are due, then animation
    scene.RunUpdate();
    scene.Routines().ResumeDue(t.time);
    scene.RunTickers(t.frameDelta);

    // 6. after every frame's updates
    scene.RunLateUpdate(presentationWatched);
    Audio().FollowMainCamera();

    // 7. draw, then end-of-frame routines
    if (draw) draw(scene);
    scene.Routines().ResumeEndOfFrame();

    // 8. what was destroyed during the frame
    scene.FlushDestroyed();

    // 9. settings changed during the frame: one write, however many changes, at most once a
    // second (typing a name is many frames of changes)
    GameSettings().FlushIfDue();
}

}  // namespace tiltyard
