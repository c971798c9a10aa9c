#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneAccount.h"

namespace tiltyard {

using SceneBuilder = std::function<void(Scene&)>;

struct ScreenSize {
    int width = 1080;
    int height = 1920;
};

// The engine instance: the scene registry, the active scene and the frame loop. One at a time;
// behaviours reach it through Runtime::Current().
class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool Exists();
    // Whether anyone sees what only shows (true without a runtime): behaviours skip the work
    // whose result nothing but the picture and the full report read.
    static bool PresentationWatched();

    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder, SceneAccount account = {});
    // What the scene of that build index tells about itself; an empty account when unknown.
    const SceneAccount& Account(int buildIndex) const;
    // The account of the active scene (empty without one).
    const SceneAccount& ActiveAccount() const;
    // -1 when unknown.
    int FindScene(std::string_view name) const;
    bool HasScene(int buildIndex) const;
    const std::string& SceneName(int buildIndex) const;

    // The load happens at the start of the next frame and replaces every object.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Loads at once (start-up, tests).
    bool LoadSceneNow(int buildIndex);
    Scene* ActiveScene() const { return scene_.get(); }

    // One frame of dt seconds, in the order written down in Frame().
    void Frame(float dt);

    // The pause. A paused frame reads input, lets the scene's pause panel take it, and draws;
    // game time stands still and no behaviour, physics step, routine or animation runs, so
    // nothing jumps when play goes on. A change takes effect at the start of the next frame;
    // Escape or a pad's Start asks for one each time it is pressed. A scene load ends a pause.
    void SetPaused(bool paused) { pausePending_ = paused; }
    void TogglePause() { pausePending_ = !(pausePending_ ? *pausePending_ : paused_); }
    bool Paused() const { return paused_; }
    // A pause or resume asked for and not yet applied (it applies as the next frame starts).
    std::optional<bool> PendingPause() const { return pausePending_; }

    ScreenSize screen;
    // False when nothing draws and no full report is asked for: thrown riders, debris and the
    // HUD's placement are left out then, and nothing the match counts changes.
    bool presentationWatched = true;
    // Drawing (step 7); empty when headless.
    std::function<void(Scene&)> draw;
    // Called after a scene has been built and activated.
    std::function<void(Scene&)> sceneLoaded;
    // Called between input and the first behaviours (the overlay's hit tests).
    std::function<void(Scene&)> afterInput;

private:
    struct Entry {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
        SceneAccount account;
    };
    const Entry* Lookup(int buildIndex) const;
    void ApplyPendingLoad();
    void ApplyPendingPause();
    void ToggleMute(Scene& scene);
    void PausedFrame(Scene& scene, float dt);

    std::vector<Entry> scenes_;
    std::unique_ptr<Scene> scene_;
    std::optional<int> pending_;
    bool paused_ = false;
    std::optional<bool> pausePending_;
};

}  // namespace tiltyard
