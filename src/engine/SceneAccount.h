#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>

namespace tiltyard {

class Scene;

// The readable account of a run (`--summary`) while one scene is shown: told after every
// frame, and finished when the run ends in that scene.
class SceneNarrator {
public:
    virtual ~SceneNarrator() = default;
    virtual void AfterFrame() = 0;
    virtual void Finish() = 0;
};

// A match's results as plain data, for a study of many matches: follows the scene after every
// frame and says when the match is decided.
class SceneResults {
public:
    virtual ~SceneResults() = default;
    virtual void AfterFrame() = 0;
    virtual bool Finished() const = 0;
    virtual nlohmann::json Results() const = 0;
};

// What a scene tells the front ends about itself, registered next to the scene: its fields in
// the run's report, its part of the readable account, and the operations a run may ask of it.
// Every part is optional; a front end calls only what is there.
struct SceneAccount {
    // Adds this scene's fields to the report of a run that ends in it.
    std::function<void(nlohmann::json& report, const Scene& scene)> report;
    // Starts the readable account of this scene, written to `out`.
    std::function<std::unique_ptr<SceneNarrator>(std::FILE* out)> narrator;
    // Turns the player's rider over to a bot (`--bots-only`); false when the scene has none.
    std::function<bool(Scene& scene)> handPlayerToBot;
    // Starts collecting this scene's match results (`tiltyard simulate`).
    std::function<std::unique_ptr<SceneResults>()> results;
};

}  // namespace tiltyard
